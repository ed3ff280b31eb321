/*
 * Carries requests and answers between the program and a tag-reader worker over a stream socket. A
 * request goes out in one non-blocking sendmsg with the file's descriptor attached. The worker
 * takes it with one recvmsg: it keeps the first descriptor, closes any others, and then reads
 * whatever part of the header and name is still to come. Answers go back as a header followed by
 * the title and artist bytes. AnswerReader puts those bytes back into messages on the program's
 * side, however they are split.
 */
#include "tag_reader/protocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tag_reader::protocol {

namespace {

// Sends every byte of iov, blocking; false when the peer is gone.
bool SendAll(int socket, iovec* iov, int count) {
  // A short send can stop anywhere. Each pass sends what is left, then moves iov past what went
  // out. Example: lengths 24, 5 and 3 with 27 bytes sent skips the first entry and leaves the
  // second at 2 bytes, starting 3 bytes in.
  while (count > 0) {
    msghdr msg{};
    msg.msg_iov = iov;
    msg.msg_iovlen = static_cast<size_t>(count);
    const ssize_t sent = ::sendmsg(socket, &msg, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    // A send of zero bytes is taken as a peer that is gone, the same as an error other than EINTR.
    if (sent <= 0) return false;
    size_t left = static_cast<size_t>(sent);
    // The >= also steps over entries of length zero, such as an empty title, so the loop ends once
    // count reaches zero.
    while (count > 0 && left >= iov->iov_len) {
      left -= iov->iov_len;
      ++iov;
      --count;
    }
    if (count > 0) {
      iov->iov_base = static_cast<char*>(iov->iov_base) + left;
      iov->iov_len -= left;
    }
  }
  return true;
}

// Reads exactly n bytes, blocking; false at the end of the stream or on an error. recvmsg
// only: it is what the worker's filter lets through.
bool ReceiveAll(int socket, char* to, size_t n) {
  while (n > 0) {
    iovec iov{to, n};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    const ssize_t got = ::recvmsg(socket, &msg, 0);
    if (got < 0 && errno == EINTR) continue;
    // Zero bytes means the peer closed its end before n bytes came.
    if (got <= 0) return false;
    to += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool SendMessage(int socket, Kind kind, std::string_view title, std::string_view artist) {
  AnswerHeader header{kMagic, static_cast<uint32_t>(kind), title.size(), artist.size()};
  iovec iov[3] = {{&header, sizeof header},
                  {const_cast<char*>(title.data()), title.size()},
                  {const_cast<char*>(artist.data()), artist.size()}};
  return SendAll(socket, iov, 3);
}

}  // namespace

// Keeps the name's last kMaxName bytes, so the extension survives: a 5000-byte name is sent from
// its byte 905 on.
bool SendRequest(int socket, int fd, std::string_view name, int64_t length) {
  if (name.size() > kMaxName) name = name.substr(name.size() - kMaxName);
  RequestHeader header{kMagic, static_cast<uint32_t>(name.size()), length};
  iovec iov[2] = {{&header, sizeof header}, {const_cast<char*>(name.data()), name.size()}};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr msg{};
  msg.msg_iov = iov;
  msg.msg_iovlen = 2;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
  ssize_t sent;
  do {
    // MSG_DONTWAIT: the caller never blocks here. A send that is cut short counts as a failure
    // because the return compares the whole byte count.
    sent = ::sendmsg(socket, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (sent < 0 && errno == EINTR);
  // A request is small and goes alone, so the socket's buffer always has room for it.
  return sent == static_cast<ssize_t>(sizeof header + name.size());
}

Received ReceiveRequest(int socket, Request& request) {
  // Starts from a default Request, so fd is -1 on every path that takes no descriptor.
  request = Request{};
  // The whole request in one call, as a rule: the descriptor comes with its first byte, and
  // a read never goes on into bytes that came with other descriptors, the next request's.
  struct {
    RequestHeader header;
    char name[kMaxName];
  } in;
  // Room for four descriptors, so extra ones arrive and can be closed here. When even more come,
  // MSG_CTRUNC is set and the request is refused below.
  alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
  iovec iov{&in, sizeof in};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  ssize_t got;
  do {
    // MSG_CMSG_CLOEXEC makes each received descriptor close-on-exec, as Request promises.
    got = ::recvmsg(socket, &msg, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return Received::kEnd;
  if (got < 0) return Received::kBroken;
  int fds = 0;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    // The number of ints in this message comes from its length minus the bare header.
    const size_t n = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < n; ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
      // fds counts every descriptor that arrived, so the check below refuses a request carrying
      // more than one. Every descriptor after the first is closed at once.
      if (fds++ == 0)
        request.fd = fd;
      else
        ::close(fd);
    }
  }
  // A first read shorter than the header is finished with blocking reads. A request cut off before
  // its header ends is broken.
  const size_t have = static_cast<size_t>(got);
  const bool header =
      have >= sizeof in.header ||
      ReceiveAll(socket, reinterpret_cast<char*>(&in.header) + have, sizeof in.header - have);
  if (header && in.header.magic == kMagic && in.header.nameLength <= kMaxName &&
      in.header.fileLength >= 0 && fds == 1 && !(msg.msg_flags & MSG_CTRUNC)) {
    // The name bytes that came with the first read. Example: have 30 with a 16-byte header gives
    // 14. More than nameLength would mean the read took the next request's bytes.
    const size_t named = std::max(have, sizeof in.header) - sizeof in.header;
    if (named <= in.header.nameLength) {
      request.name.assign(in.name, named);
      // The name is sized to its full length, and the rest of it is then read straight into place.
      request.name.resize(in.header.nameLength);
      request.length = in.header.fileLength;
      if (ReceiveAll(socket, request.name.data() + named, in.header.nameLength - named))
        return Received::kRequest;
    }
  }
  // Every refused request closes the descriptor it brought.
  if (request.fd >= 0) ::close(request.fd);
  request.fd = -1;
  return Received::kBroken;
}

bool SendReady(int socket) { return SendMessage(socket, Kind::kReady, {}, {}); }

bool SendSpent(int socket) { return SendMessage(socket, Kind::kSpent, {}, {}); }

bool SendAnswer(int socket, const std::optional<TagText>& text) {
  // An empty optional is sent as kNoTag with empty fields.
  return text ? SendMessage(socket, Kind::kTag, text->title, text->artist)
              : SendMessage(socket, Kind::kNoTag, {}, {});
}

// A header is built up across calls, then its body. A Ready message is consumed and the loop goes
// on, so one call can take Ready and the answer after it.
AnswerReader::State AnswerReader::Feed(const char* data, size_t n) {
  for (;;) {
    if (!inBody_) {
      if (n == 0) return state_;
      // Once the state is kAnswer or kBroken, any further byte breaks the reader. kBroken
      // therefore stays for good.
      if (state_ != State::kNeedMore) return Broken();  // nothing may follow the answer
      const size_t take = std::min(n, sizeof header_ - headerHave_);
      std::memcpy(reinterpret_cast<char*>(&header_) + headerHave_, data, take);
      headerHave_ += take;
      data += take;
      n -= take;
      if (headerHave_ < sizeof header_) return state_;
      // Reset before checking the header, so the next header, after Ready, starts at byte zero.
      headerHave_ = 0;
      const auto kind = static_cast<Kind>(header_.kind);
      if (header_.magic != kMagic) return Broken();
      if (kind == Kind::kReady) {
        // Ready is accepted only while it is expected, and only with empty fields.
        if (!expectReady_ || header_.titleLength || header_.artistLength) return Broken();
        expectReady_ = false;
        continue;
      }
      if (expectReady_ || (kind != Kind::kTag && kind != Kind::kNoTag && kind != Kind::kSpent))
        return Broken();
      if (kind != Kind::kTag && (header_.titleLength || header_.artistLength)) return Broken();
      // The lengths are capped before anything is appended, so a worker cannot make this side hold
      // more than kMaxField per field.
      if (header_.titleLength > kMaxField || header_.artistLength > kMaxField) return Broken();
      inBody_ = true;
    }
    // The title bytes come first, then the artist's. How much is still owed is worked out from
    // what text_ already holds. Example: lengths 5 and 3, fed 6 bytes: title 5, artist 1, and
    // kNeedMore comes back.
    const size_t title = std::min<size_t>(n, header_.titleLength - text_.title.size());
    text_.title.append(data, title);
    const size_t artist = std::min<size_t>(n - title, header_.artistLength - text_.artist.size());
    text_.artist.append(data + title, artist);
    data += title + artist;
    n -= title + artist;
    if (text_.title.size() < header_.titleLength || text_.artist.size() < header_.artistLength)
      return state_;  // every byte fed is taken
    // Only kTag keeps the text; for kNoTag and kSpent, answer_ stays empty.
    if (static_cast<Kind>(header_.kind) == Kind::kTag) answer_ = std::move(text_);
    inBody_ = false;
    // Looping again returns kAnswer when nothing is left, and kBroken when bytes remain.
    state_ = State::kAnswer;
  }
}

}  // namespace tag_reader::protocol
