#include "tag_reader/sandbox.h"

#include <fcntl.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace tag_reader {

namespace {

// A condition on argument arg of a call (libseccomp's SCMP_A* macros are C compound literals).
scmp_arg_cmp Arg(unsigned int arg, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0) {
  return scmp_arg_cmp{arg, op, a, b};
}

bool Fail(std::string& error, const char* what, int code) {
  error = std::string(what) + ": " + std::strerror(code);
  return false;
}

}  // namespace

bool EnterSandbox(int socket, std::string& error) {
  const rlimit noCore{0, 0};
  if (::setrlimit(RLIMIT_CORE, &noCore) != 0) return Fail(error, "RLIMIT_CORE", errno);
  if (kCanCapAddressSpace) {
    const rlimit space{kAddressSpace, kAddressSpace};
    if (::setrlimit(RLIMIT_AS, &space) != 0) return Fail(error, "RLIMIT_AS", errno);
  }

  scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_KILL_PROCESS);
  if (!filter) return Fail(error, "seccomp_init", ENOMEM);
  int rc = 0;
  auto allow = [&](int call, std::initializer_list<scmp_arg_cmp> args = {}) {
    if (rc == 0)
      rc = ::seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, call,
                                    static_cast<unsigned int>(args.size()), args.begin());
  };
  // What reading the files it is handed, answering and ending take, as strace shows them on
  // every test file, in the optimised build and under the sanitizers; nothing more. No open,
  // no exec, no new socket; on a descriptor, nothing but pread and close.
  allow(SCMP_SYS(pread64));  // the stream reads only so
  const scmp_arg_cmp onSocket = Arg(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(socket));
  allow(SCMP_SYS(recvmsg), {onSocket});
  allow(SCMP_SYS(sendmsg), {onSocket});
  allow(SCMP_SYS(write), {Arg(0, SCMP_CMP_EQ, 2)});  // a word on stderr
  allow(SCMP_SYS(close));
  // Memory, never executable.
  allow(SCMP_SYS(mmap), {Arg(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)});
  for (int call : {SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(brk), SCMP_SYS(madvise)})
    allow(call);
  for (int call : {SCMP_SYS(setitimer), SCMP_SYS(exit), SCMP_SYS(exit_group)}) allow(call);
  if (rc == 0) rc = ::seccomp_load(filter);  // sets no_new_privs first
  ::seccomp_release(filter);
  if (rc != 0) return Fail(error, "seccomp", -rc);
  return true;
}

void LimitCpuForOneFile() {
  itimerval timer{};
  timer.it_value.tv_sec = kCpuSecondsPerFile;
  ::setitimer(ITIMER_PROF, &timer, nullptr);
}

}  // namespace tag_reader
