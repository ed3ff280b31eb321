#include "support/scratch_folder.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace qtest {

namespace {

constexpr std::string_view kPrefix = "quorvane-test-";

// The process's own folder, holding all its scratch folders. Plain storage, so that a signal
// handler may read it.
char gRoot[PATH_MAX];
pid_t gOwner = 0;

// Safe in a signal handler: system calls only. The child is made by the bare system call, as
// fork's own handlers may wait on a lock the crash left taken, and a sanitizer's vfork does
// not come back inside a handler. A forked child of a test that exits leaves the folder to
// its parent.
void RemoveRoot() noexcept {
  if (gOwner != getpid() || !gRoot[0]) return;
  if (const auto child = static_cast<pid_t>(syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0)); child == 0) {
    char rm[] = "rm", rf[] = "-rf", end[] = "--";
    char* argv[] = {rm, rf, end, gRoot, nullptr};
    char* envp[] = {nullptr};
    execve("/bin/rm", argv, envp);
    _exit(127);
  } else if (child > 0) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  gRoot[0] = '\0';
}

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT, SIGHUP};
struct sigaction gPrevious[NSIG];

// Cleans up, then lets the signal do what it did before: a sanitizer's report, or the default.
void OnFatalSignal(int sig, siginfo_t* info, void* context) {
  RemoveRoot();
  const struct sigaction& prev = gPrevious[sig];
  if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
    prev.sa_sigaction(sig, info, context);
  } else if (!(prev.sa_flags & SA_SIGINFO) && prev.sa_handler != SIG_DFL &&
             prev.sa_handler != SIG_IGN) {
    prev.sa_handler(sig);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// A run killed outright (SIGKILL, as by a test's time limit) cannot clean up: the next test
// process removes the folders of processes that are gone.
void RemoveFoldersOfEndedProcesses(const std::string& tmp) {
  DIR* d = opendir(tmp.c_str());
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name.substr(0, kPrefix.size()) != kPrefix) continue;
    char* end = nullptr;
    const long pid = std::strtol(e->d_name + kPrefix.size(), &end, 10);
    if (*end != '-') continue;  // not a process's folder
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      std::filesystem::remove_all(tmp + "/" + std::string(name), ignored);
    }
  }
  closedir(d);
}

const char* Root() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* env = getenv("TMPDIR");
    const std::string tmp = env && *env ? env : "/tmp";
    RemoveFoldersOfEndedProcesses(tmp);
    std::string pattern = tmp + "/" + std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX";
    if (pattern.size() >= sizeof gRoot || !mkdtemp(pattern.data())) return;
    // Open to others as the temporary folder itself is: a test may read its files as another
    // user would.
    chmod(pattern.c_str(), 0755);
    std::memcpy(gRoot, pattern.c_str(), pattern.size() + 1);
    gOwner = getpid();
    std::atexit([] { RemoveRoot(); });
    for (int sig : kFatalSignals) {
      struct sigaction action {};
      action.sa_sigaction = OnFatalSignal;
      action.sa_flags = SA_SIGINFO | SA_ONSTACK;
      sigemptyset(&action.sa_mask);
      sigaction(sig, &action, &gPrevious[sig]);
    }
  });
  return gRoot[0] ? gRoot : nullptr;
}

}  // namespace

ScratchFolder::ScratchFolder() {
  if (const char* root = Root()) {
    std::string pattern = std::string(root) + "/XXXXXX";
    if (char* made = mkdtemp(pattern.data())) path_ = made;
  }
  EXPECT_FALSE(path_.empty()) << "cannot make a scratch folder";
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace qtest
