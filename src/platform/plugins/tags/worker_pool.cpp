#include "platform/plugins/tags/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/runtime_state.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/msgbox.h"
#include "tag_reader/protocol.h"

extern char** environ;

namespace rt::tag_workers {

namespace {

namespace proto = tag_reader::protocol;
using Clock = std::chrono::steady_clock;
using tag_reader::TagText;

// Workers kept between reads. The program reads one file at a time; a second one is there
// for a read asked for while another waits (a turn's nested work).
constexpr size_t kIdleWorkers = 2;
// A worker that has neither said anything nor used any CPU time for this long is ended: it
// is stuck on a read (a dead network share). One that computes has its CPU time capped
// instead, however long a busy machine makes that take.
constexpr auto kSilence = std::chrono::seconds(20);
// How long ending a worker may hold the window: a worker stuck in the kernel (that same
// share) dies only once its read returns, and is reaped later.
constexpr auto kReapWait = std::chrono::milliseconds(100);
// A read that takes less gives no turn of its own: the scan's turn after it comes soon
// enough, and the window shows rows and lines as each entry's pass ends.
constexpr auto kGrace = std::chrono::milliseconds(25);

struct Worker {
  pid_t pid = -1;
  int socket = -1;     // the program's end, non-blocking
  bool ready = false;  // it has said it is sandboxed and listening
  int cpu = -1;        // the processor it reads on, once given one
};

struct Pool {
  std::vector<Worker> idle;
  std::vector<pid_t> dying;  // killed, not reaped yet
  bool unavailable = false;  // cannot start: said once; no more attempts in this run
};

Pool& ThePool() {
  static auto* pool = new Pool;  // outlives static destruction, as the shutdown hooks do
  return *pool;
}

// Reaps the process if it has ended within wait; false when it has not.
bool Reap(pid_t pid, Clock::duration wait, int* status = nullptr) {
  const Clock::time_point until = Clock::now() + wait;
  for (;;) {
    const pid_t done = ::waitpid(pid, status, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    if (Clock::now() >= until) return false;
    ::usleep(500);
  }
}

// Ends the worker at once and gives its wait status once reaped (0 when not yet).
int End(Worker& w) {
  int status = 0;
  if (w.pid > 0) {
    ::kill(w.pid, SIGKILL);
    if (!Reap(w.pid, kReapWait, &status)) ThePool().dying.push_back(w.pid);
  }
  if (w.socket >= 0) ::close(w.socket);
  w = Worker{};
  return status;
}

void ReapDying(Clock::duration wait) {
  std::vector<pid_t>& dying = ThePool().dying;
  std::erase_if(dying, [&](pid_t pid) { return Reap(pid, wait); });
}

// At the end of a run nothing of it is left running.
void EndAll() {
  Pool& pool = ThePool();
  for (Worker& w : pool.idle) End(w);
  pool.idle.clear();
  ReapDying(std::chrono::seconds(1));
  pool.unavailable = false;
}

// The CPU time the worker has used so far; -1 when it cannot be told.
Clock::duration::rep CpuTime(pid_t pid) {
  clockid_t clock;
  timespec t{};
  if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &t) != 0) return -1;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(t.tv_sec) +
                                                     std::chrono::nanoseconds(t.tv_nsec))
      .count();
}

// Beside the program's executable, as the build and the install both place it.
const std::string& WorkerPath() {
  static const std::string path = [] {
    std::string self(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    self.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return self.substr(0, self.rfind('/') + 1) + "../libexec/quorvane/quorvane-tag-reader";
  }();
  return path;
}

std::string Describe(int status) {
  if (WIFEXITED(status)) return "it ended with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("it ended by ") + ::strsignal(WTERMSIG(status));
  return "it ended";
}

void Unavailable(const std::string& why) {
  ThePool().unavailable = true;
  const std::string text = "Tags cannot be read: the tag reader " + WorkerPath() +
                           " could not start (" + why +
                           "). Every file will show \"Failed to read file.\"";
  std::fprintf(stderr, "quorvane: %s\n", text.c_str());
  if (State().initialized) MsgBox(String(text));  // a tool reading tags has no window
}

// A new worker with one end of a socket pair as its descriptor 3, or nothing (error says why).
std::optional<Worker> Spawn(std::string& error) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    error = std::string("socketpair: ") + std::strerror(errno);
    return std::nullopt;
  }
  int child = ends[1];
  if (child == proto::kWorkerSocket) {  // dup2 onto itself would keep it close-on-exec
    child = ::fcntl(ends[1], F_DUPFD_CLOEXEC, proto::kWorkerSocket + 1);
    ::close(ends[1]);
    if (child < 0) {
      error = std::string("fcntl: ") + std::strerror(errno);
      ::close(ends[0]);
      return std::nullopt;
    }
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, child, proto::kWorkerSocket);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &all);  // an ignored SIGPROF would stay so
  const std::string& path = WorkerPath();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(child);
  if (rc != 0) {
    ::close(ends[0]);
    error = std::strerror(rc);
    return std::nullopt;
  }
  ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
  RegisterShutdownHook(&EndAll);
  return Worker{pid, ends[0], false, -1};
}

// Whether an idle worker is still there: it says nothing unasked, so anything to read is
// its end.
bool StillThere(const Worker& w) {
  pollfd p{w.socket, POLLIN, 0};
  return ::poll(&p, 1, 0) == 0;
}

// An idle worker, or a new one; nothing when none can start.
std::optional<Worker> Take() {
  Pool& pool = ThePool();
  ReapDying(Clock::duration::zero());
  while (!pool.idle.empty()) {
    Worker w = pool.idle.back();
    pool.idle.pop_back();
    if (StillThere(w)) return w;
    End(w);
  }
  std::string error;
  std::optional<Worker> w = Spawn(error);
  if (!w) Unavailable(error);
  return w;
}

void Keep(Worker& w) {
  Pool& pool = ThePool();
  if (pool.idle.size() < kIdleWorkers)
    pool.idle.push_back(w), w = Worker{};
  else
    End(w);
}

// The worker's answer to the request just sent, waiting by the rules of a background turn.
std::optional<TagText> Await(Worker& w) {
  // Left by LeaveProgram (or anything else): the worker's answer is no one's; it goes.
  struct Abandon {
    Worker& w;
    ~Abandon() {
      if (w.pid > 0) End(w);
    }
  } abandon{w};
  proto::AnswerReader reader(!w.ready);
  const Clock::time_point start = Clock::now();
  Clock::time_point progress = start;  // when it last said something or was seen computing
  Clock::duration::rep cpu = CpuTime(w.pid);
  char buffer[64 * 1024];
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now - progress >= kSilence) {
      const Clock::duration::rep used = CpuTime(w.pid);
      if (used == cpu) return std::nullopt;  // stuck: Abandon ends it
      cpu = used;
      progress = now;
    }
    using std::chrono::ceil;
    using std::chrono::milliseconds;
    const auto untilSilence = ceil<milliseconds>(progress + kSilence - now).count();
    const auto wait = now - start < kGrace ? ceil<milliseconds>(start + kGrace - now).count()
                                           : RuntimeTurnWhileWaiting();
    pollfd readable{w.socket, POLLIN, 0};
    if (::poll(&readable, 1, static_cast<int>(std::min<long long>(wait, untilSilence))) <= 0)
      continue;
    for (;;) {  // what has arrived
      const ssize_t got = ::recv(w.socket, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) break;
      if (got <= 0) {
        // Gone: crashed, over a limit, or killed by its filter. Before saying Ready it could
        // not start at all.
        const bool started = reader.Ready();
        const int status = End(w);
        if (!started) Unavailable(Describe(status));
        return std::nullopt;
      }
      progress = Clock::now();
      switch (reader.Feed(buffer, static_cast<size_t>(got))) {
        case proto::AnswerReader::State::kNeedMore:
          continue;
        case proto::AnswerReader::State::kAnswer:
          w.ready = true;
          if (reader.Ending())
            End(w);
          else
            Keep(w);
          return reader.TakeAnswer();
        case proto::AnswerReader::State::kBroken:
          std::fprintf(stderr, "quorvane: the tag reader %d answered nonsense; ended\n", w.pid);
          return std::nullopt;  // Abandon ends it
      }
    }
  }
}

// The program waits while its worker reads: the two take turns. Woken on another processor,
// each would find it idle, and waking an idle processor costs more than most files take to
// read (several times over on a virtual machine). So for the length of a read both keep to
// the processor the program is on.
class SameProcessor {
 public:
  explicit SameProcessor(Worker& w) {
    const int cpu = ::sched_getcpu();
    if (cpu < 0 || ::sched_getaffinity(0, sizeof mask_, &mask_) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pinned_ = ::sched_setaffinity(0, sizeof one, &one) == 0;
    if (pinned_ && cpu != w.cpu && ::sched_setaffinity(w.pid, sizeof one, &one) == 0) w.cpu = cpu;
  }
  ~SameProcessor() {
    if (pinned_) ::sched_setaffinity(0, sizeof mask_, &mask_);
  }
  SameProcessor(const SameProcessor&) = delete;
  SameProcessor& operator=(const SameProcessor&) = delete;

 private:
  cpu_set_t mask_;  // the program's own, given back after the read
  bool pinned_ = false;
};

}  // namespace

std::optional<TagText> Read(int fd, const std::string& name, int64_t length) {
  if (ThePool().unavailable) return std::nullopt;
  // An idle worker may have gone meanwhile (ended from outside): a fresh one gets the request.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::optional<Worker> w = Take();
    if (!w) return std::nullopt;
    const SameProcessor beside(*w);
    if (!proto::SendRequest(w->socket, fd, name, length)) {
      End(*w);
      continue;
    }
    return Await(*w);
  }
  return std::nullopt;
}

}  // namespace rt::tag_workers
