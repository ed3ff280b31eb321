// What the program and a tag-reader worker say to each other over their socket pair (stream
// sockets: a title can be megabytes long). No Qt, no TagLib: both sides link it.
//
// Worker to program, first: Ready, once it is sandboxed. Then, for each request, one answer.
// Program to worker: a request, the file's open descriptor attached (SCM_RIGHTS) to its first
// byte. Every message starts with a fixed header in the machine's own byte order: both ends
// are built together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tag_reader/tag_text.h"

namespace tag_reader::protocol {

// The worker's end of its socket pair, where the program that starts it puts it.
inline constexpr int kWorkerSocket = 3;

inline constexpr uint32_t kMagic = 0x31525451;  // "QTR1"
inline constexpr size_t kMaxName = 4096;
// Far more than any tag holds; a longer field means a confused worker.
inline constexpr uint64_t kMaxField = uint64_t{256} << 20;

struct RequestHeader {
  uint32_t magic;
  uint32_t nameLength;  // the name's bytes follow
  int64_t fileLength;
};

// kSpent: no tag, and the worker ends now (its heap ran out and is not to be trusted).
enum class Kind : uint32_t { kReady = 1, kNoTag = 2, kTag = 3, kSpent = 4 };

struct AnswerHeader {
  uint32_t magic;
  uint32_t kind;                       // a Kind
  uint64_t titleLength, artistLength;  // the title's bytes follow, then the artist's
};

// Program: asks the worker for the tag of the file open as fd, which is length bytes long;
// name is its last component (its extension picks TagLib's reader). The worker gets a copy
// of fd; fd stays the caller's. False when the request could not be sent whole (the worker
// is gone). Never raises SIGPIPE.
bool SendRequest(int socket, int fd, std::string_view name, int64_t length);

// Worker: the next request, blocking. kEnd when the program closed its end.
struct Request {
  int fd = -1;  // close-on-exec; the receiver closes it
  std::string name;
  int64_t length = 0;
};
enum class Received { kRequest, kEnd, kBroken };
Received ReceiveRequest(int socket, Request& request);

// Worker: blocking sends of the messages above; false when the program is gone.
bool SendReady(int socket);
bool SendAnswer(int socket, const std::optional<TagText>& text);
bool SendSpent(int socket);

// Program: the worker's messages, fed as their bytes arrive, in pieces of any size.
class AnswerReader {
 public:
  enum class State { kNeedMore, kAnswer, kBroken };
  // expectReady: the worker has not said Ready yet, and must before its answer.
  explicit AnswerReader(bool expectReady) : expectReady_(expectReady) {}
  State Feed(const char* data, size_t n);
  // Whether the worker has said Ready (before this reader, or in what it was fed).
  bool Ready() const noexcept { return !expectReady_; }
  // Once Feed gave kAnswer: the tag, nothing for "no tag".
  std::optional<TagText> TakeAnswer() { return std::move(answer_); }
  // Once Feed gave kAnswer: the worker said it ends.
  bool Ending() const noexcept { return static_cast<Kind>(header_.kind) == Kind::kSpent; }

 private:
  State Broken() {
    state_ = State::kBroken;
    return state_;
  }
  bool expectReady_;
  State state_ = State::kNeedMore;
  AnswerHeader header_{};
  size_t headerHave_ = 0;
  bool inBody_ = false;
  TagText text_;
  std::optional<TagText> answer_;
};

}  // namespace tag_reader::protocol
