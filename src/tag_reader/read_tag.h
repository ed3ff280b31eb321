// The tag reader's one parsing function: the worker runs it, the fuzz target and the tests call
// it in their own process, so what is fuzzed is what runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tag_reader/tag_text.h"

namespace tag_reader {

// The title and artist of the regular file open for reading as fd, length bytes long, or
// nothing when it has no readable tag. fileName is its name (a path works too): the
// extension picks TagLib's reader first. fd stays the caller's, and is read with pread only.
// TagLib's own std::bad_alloc travels on: what is left of its heap is then not to be trusted.
std::optional<TagText> ReadTagText(int fd, const std::string& fileName, int64_t length);

}  // namespace tag_reader
