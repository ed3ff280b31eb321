// Reads the input as a file with the tag reader's parsing function, the very one its workers
// run: the name's extension comes from the first byte, the file's bytes are the rest. No bytes
// may crash, hang or leak.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_inputs.h"
#include "tag_reader/read_tag.h"

namespace {

int gFile = -1;  // a file in memory, rewritten for each input

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFile = memfd_create("quorvane-fuzz", MFD_CLOEXEC);
  if (gFile < 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string name =
      std::string("input") + fuzz::kExtensions[data[0] % fuzz::kExtensions.size()];
  if (ftruncate(gFile, 0) != 0 ||
      pwrite(gFile, data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1))
    std::abort();
  if (std::optional<tag_reader::TagText> text =
          tag_reader::ReadTagText(gFile, name, static_cast<int64_t>(size - 1))) {
    // Every byte of both fields is there to be read.
    volatile size_t sum = 0;
    for (char c : text->title + text->artist) sum = sum + static_cast<unsigned char>(c);
  }
  return 0;
}
