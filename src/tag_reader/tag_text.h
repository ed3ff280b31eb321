// What the tag reader gives for a file that has a readable tag.
#pragma once

#include <string>

namespace tag_reader {

struct TagText {
  std::string title, artist;  // UTF-8; empty when the tag has none
};

}  // namespace tag_reader
