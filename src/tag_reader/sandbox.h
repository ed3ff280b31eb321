// The worker's limits, taken on before it reads its first file and never given up.
#pragma once

#include <string>

namespace tag_reader {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Every file may take this much of the worker's CPU time; past it SIGPROF ends the worker.
// The sanitizers' build runs the worker's own code several times slower.
inline constexpr int kCpuSecondsPerFile = kAddressSanitizer ? 4 : 2;
// The worker's address space, where the build can cap it: AddressSanitizer reserves
// terabytes of it for itself.
inline constexpr bool kCanCapAddressSpace = !kAddressSanitizer;
inline constexpr unsigned long kAddressSpace = 512ul << 20;

// Caps the address space (where it can), turns off core dumps, and installs the system-call
// filter: from then on the process may read from descriptors it holds (pread), receive
// requests and send answers on socket, write to stderr, close descriptors, map and unmap
// memory that is never executable, arm its timer and exit; any other call ends it (SIGSYS).
// False, with the reason, when a step fails.
bool EnterSandbox(int socket, std::string& error);

// Gives the next file its CPU time, from now.
void LimitCpuForOneFile();

}  // namespace tag_reader
