// The worker's limits, taken on before it reads its first file and never given up.
#pragma once

#include <string>

namespace tag_reader {

// Every file may take this much of the worker's CPU time; past it SIGPROF ends the worker.
inline constexpr int kCpuSecondsPerFile = 2;
// The worker's address space, where a sanitizer does not reserve its own terabytes.
inline constexpr unsigned long kAddressSpace = 512ul << 20;

// Whether this build can cap the address space: AddressSanitizer reserves terabytes of it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCanCapAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kCanCapAddressSpace = false;
#else
inline constexpr bool kCanCapAddressSpace = true;
#endif
#else
inline constexpr bool kCanCapAddressSpace = true;
#endif

// Caps the address space (where it can), turns off core dumps, and installs the system-call
// filter: from then on the process may read from descriptors it holds (pread), receive
// requests and send answers on socket, write to stderr, close descriptors, map and unmap
// memory that is never executable, arm its timer and exit; any other call ends it (SIGSYS).
// False, with the reason, when a step fails.
bool EnterSandbox(int socket, std::string& error);

// Arms (or, with false, disarms) the CPU-time cap of one file.
void LimitCpuForOneFile(bool on);

}  // namespace tag_reader
