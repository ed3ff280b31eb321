// quorvane-tag-reader: reads the tags of the files the program hands it, one at a time, inside
// a sandbox. The program starts it with one end of a socket pair as descriptor 3 and ends it
// by closing that end. A file that crashes TagLib, loops in it or exhausts its memory ends
// this process, never the program's.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tag_reader/protocol.h"
#include "tag_reader/read_tag.h"
#include "tag_reader/sandbox.h"

namespace {

using namespace tag_reader;
namespace proto = tag_reader::protocol;

// For the tests only: a file whose first bytes are "QUORVANE-TEST:" and a word makes the worker
// misbehave as a broken TagLib might, so that the tests can watch the program survive it
// (crash: dies of a signal; loop: spins until its CPU time runs out; alloc: allocates more
// than its address space holds; open: tries to open a file, which its filter forbids). Inert
// unless the worker's environment has QUORVANE_TAG_READER_TEST_TRIGGERS=1, read before the
// sandbox; no audio file starts with these bytes.
bool gTriggers = false;

// Ends the process as _exit does, but past the sanitizers' interception of it, whose own
// clean-up the filter forbids.
[[noreturn]] void Exit(int status) {
  ::syscall(SYS_exit_group, status);
  __builtin_unreachable();
}

void Misbehave(int fd) {
  if (!gTriggers) return;
  char head[32] = {};
  if (::pread(fd, head, sizeof head - 1, 0) <= 0) return;
  constexpr std::string_view kPrefix = "QUORVANE-TEST:";
  const std::string_view text(head);
  if (text.substr(0, kPrefix.size()) != kPrefix) return;
  const std::string_view what = text.substr(kPrefix.size());
  if (what.starts_with("crash")) __builtin_trap();
  if (what.starts_with("loop")) {
    volatile unsigned long spin = 0;
    for (;;) spin = spin + 1;
  }
  if (what.starts_with("alloc")) {
    // 4 GB of address space, a page of it touched per megabyte: the cap stops it early; past
    // that, it is given back and the file read.
    std::vector<std::unique_ptr<char[]>> held;
    for (int i = 0; i < 4096; ++i) {
      held.push_back(std::make_unique_for_overwrite<char[]>(1 << 20));
      held.back()[0] = 1;
    }
  }
  if (what.starts_with("open")) {
    const int opened = ::open("/etc/hostname", O_RDONLY | O_CLOEXEC);
    std::fprintf(stderr, "quorvane-tag-reader: open was let through (%d)\n", opened);
  }
}

}  // namespace

int main() {
  const char* triggers = std::getenv("QUORVANE_TAG_READER_TEST_TRIGGERS");
  gTriggers = triggers && std::strcmp(triggers, "1") == 0;
  // Gone with the program, whatever it is doing; holding nothing but the socket and the
  // standard streams.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::close_range(proto::kWorkerSocket + 1, UINT_MAX, 0);
  ::signal(SIGPROF, SIG_DFL);  // the per-file cap ends the process
  sigset_t profile;
  sigemptyset(&profile);
  sigaddset(&profile, SIGPROF);
  ::sigprocmask(SIG_UNBLOCK, &profile, nullptr);

  // The first exception sets up the unwinder: done here, where it may, and not when the
  // memory has just run out.
  try {
    throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
  }
  std::string error;
  if (!EnterSandbox(proto::kWorkerSocket, error)) {
    std::fprintf(stderr, "quorvane-tag-reader: cannot enter its sandbox (%s)\n", error.c_str());
    return 1;
  }
  // From here on only Exit: exit would flush stdout, which the filter forbids.
  if (!proto::SendReady(proto::kWorkerSocket)) Exit(0);
  for (;;) {
    proto::Request request;
    switch (proto::ReceiveRequest(proto::kWorkerSocket, request)) {
      case proto::Received::kEnd:
        Exit(0);
      case proto::Received::kBroken:
        std::fputs("quorvane-tag-reader: a broken request\n", stderr);
        Exit(2);
      case proto::Received::kRequest:
        break;
    }
    std::optional<TagText> text;
    bool spent = false;    // TagLib ran out of memory: its heap is not to be trusted any more
    LimitCpuForOneFile();  // left armed: waiting for the next file takes no CPU time
    try {
      Misbehave(request.fd);
      text = ReadTagText(request.fd, request.name, request.length);
    } catch (const std::exception&) {
      spent = true;
    }
    ::close(request.fd);
    if (spent) {
      proto::SendSpent(proto::kWorkerSocket);
      Exit(0);
    }
    if (!proto::SendAnswer(proto::kWorkerSocket, text)) Exit(0);
  }
}
