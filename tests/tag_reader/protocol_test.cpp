// What the program and a worker say to each other: a request carries the file's descriptor,
// an answer of megabytes arrives in pieces of any size, and what does not hold together is
// refused, not guessed at.
#include "tag_reader/protocol.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "support/audio_fixtures.h"

namespace {

namespace proto = tag_reader::protocol;
using State = proto::AnswerReader::State;

struct SocketPair {
  // EXPECT is used rather than ASSERT because a constructor cannot return early.
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, end), 0); }
  ~SocketPair() {
    close(end[0]);
    close(end[1]);
  }
  int end[2] = {-1, -1};
};

// Reads until end of stream, so the peer must shut down its write side, or this blocks.
std::string ReadAll(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  return out;
}

std::string Header(proto::Kind kind, uint64_t title, uint64_t artist,
                   uint32_t magic = proto::kMagic) {
  // The header is sent as the raw bytes of the struct. The magic parameter lets a case send a
  // wrong one.
  const proto::AnswerHeader h{magic, static_cast<uint32_t>(kind), title, artist};
  return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

TEST(WorkerProtocol, ARequestCarriesTheFilesDescriptorNameAndLength) {
  qtest::ScratchFolder dir;
  qtest::WriteText(dir / "song.mp3", "bytes");
  const int fd = open((dir / "song.mp3").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  SocketPair pair;
  // The name is not plain ASCII; it must arrive byte for byte.
  ASSERT_TRUE(proto::SendRequest(pair.end[0], fd, "Grüße.mp3", 5));
  proto::Request request;
  ASSERT_EQ(proto::ReceiveRequest(pair.end[1], request), proto::Received::kRequest);
  EXPECT_EQ(request.name, "Grüße.mp3");
  EXPECT_EQ(request.length, 5);
  struct stat sent, got;
  ASSERT_EQ(fstat(fd, &sent), 0);
  ASSERT_EQ(fstat(request.fd, &got), 0);
  EXPECT_EQ(got.st_ino, sent.st_ino);
  // The received descriptor is a new one for the same file, as the matching inode shows, with
  // close-on-exec set.
  EXPECT_TRUE(fcntl(request.fd, F_GETFD) & FD_CLOEXEC);
  close(request.fd);
  close(fd);

  // No descriptor, or no more requests.
  const proto::RequestHeader bare{proto::kMagic, 0, 5};
  // A header sent by plain write carries no descriptor, so the request is refused and request.fd
  // is left at -1.
  ASSERT_EQ(write(pair.end[0], &bare, sizeof bare), static_cast<ssize_t>(sizeof bare));
  EXPECT_EQ(proto::ReceiveRequest(pair.end[1], request), proto::Received::kBroken);
  EXPECT_EQ(request.fd, -1);
  // Once the write side is shut, the next receive reports the end instead of an error.
  shutdown(pair.end[0], SHUT_WR);
  EXPECT_EQ(proto::ReceiveRequest(pair.end[1], request), proto::Received::kEnd);
}

TEST(WorkerProtocol, AnAnswerOfMegabytesReadsTheSameInPiecesOfAnySize) {
  // The title is 3 MiB plus "é", which takes two bytes. That is more than the socket holds, so a
  // thread sends while this thread reads.
  tag_reader::TagText sent{std::string(3 << 20, 'x') + "é", "Émile & 日本"};
  SocketPair pair;
  std::thread worker([&] {  // more than the socket holds: sent while the other end reads
    proto::SendReady(pair.end[1]);
    proto::SendAnswer(pair.end[1], sent);
    proto::SendAnswer(pair.end[1], std::nullopt);
    proto::SendSpent(pair.end[1]);
    shutdown(pair.end[1], SHUT_WR);
  });
  const std::string bytes = ReadAll(pair.end[0]);
  worker.join();
  // The tag answer spans the Ready header, the tag header, and the title and artist bytes. A
  // header with no text follows for no tag, and then one more for spent, which is four headers in
  // all.
  const size_t tagEnd = 2 * sizeof(proto::AnswerHeader) + sent.title.size() + sent.artist.size();
  const size_t noTagEnd = tagEnd + sizeof(proto::AnswerHeader);
  ASSERT_EQ(bytes.size(), noTagEnd + sizeof(proto::AnswerHeader));

  // A piece of 1 or 7 bytes splits headers across calls to Feed. The last size feeds the whole
  // answer at once.
  for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}, bytes.size()}) {
    SCOPED_TRACE(piece);
    proto::AnswerReader reader(true);
    State state = State::kNeedMore;
    // Every piece before the last must still report kNeedMore, so no answer may come early.
    for (size_t at = 0; at < tagEnd; at += piece) {
      ASSERT_EQ(state, State::kNeedMore) << "an answer before its last byte, at " << at;
      state = reader.Feed(bytes.data() + at, std::min(piece, tagEnd - at));
    }
    ASSERT_EQ(state, State::kAnswer);
    EXPECT_TRUE(reader.Ready());
    EXPECT_FALSE(reader.Ending());
    const std::optional<tag_reader::TagText> got = reader.TakeAnswer();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->title == sent.title);  // not printed: megabytes
    EXPECT_EQ(got->artist, sent.artist);
  }
  // These readers are built not to expect Ready, because the stream already gave it before the tag
  // answer.
  proto::AnswerReader noTag(false);
  EXPECT_EQ(noTag.Feed(bytes.data() + tagEnd, noTagEnd - tagEnd), State::kAnswer);
  EXPECT_FALSE(noTag.TakeAnswer());
  proto::AnswerReader spent(false);
  EXPECT_EQ(spent.Feed(bytes.data() + noTagEnd, bytes.size() - noTagEnd), State::kAnswer);
  // The spent header is also reported as kAnswer, and only Ending tells it apart.
  EXPECT_TRUE(spent.Ending());
}

TEST(WorkerProtocol, WhatDoesNotHoldTogetherIsRefused) {
  using proto::Kind;
  const std::string ready = Header(Kind::kReady, 0, 0);
  const struct {
    const char* what;
    bool expectReady;
    std::string bytes;
  } cases[] = {
      {"a wrong magic number", false, Header(Kind::kNoTag, 0, 0, 0x12345678)},
      {"an answer before Ready", true, Header(Kind::kNoTag, 0, 0)},
      {"Ready twice", true, ready + ready},
      {"Ready with text", true, Header(Kind::kReady, 1, 0) + "x"},
      {"no tag, with text", false, Header(Kind::kNoTag, 0, 1) + "x"},
      {"an unknown kind", false, Header(static_cast<Kind>(9), 0, 0)},
      {"a title longer than any tag holds", false, Header(Kind::kTag, proto::kMaxField + 1, 0)},
      {"bytes after the answer", false, Header(Kind::kTag, 1, 1) + "ab" + "c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // expectReady decides whether Ready must come first. "An answer before Ready" is refused only
    // when it does; "Ready twice" is refused on the second Ready.
    proto::AnswerReader reader(c.expectReady);
    EXPECT_EQ(reader.Feed(c.bytes.data(), c.bytes.size()), State::kBroken);
  }
}

}  // namespace
