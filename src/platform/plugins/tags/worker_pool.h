// The tag plugin's workers: processes of quorvane-tag-reader, where TagLib runs, started when
// first needed and reused, one file at a time each. The program never sees them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tag_reader/tag_text.h"

namespace rt::tag_workers {

// The tag of the regular file open for reading as fd, length bytes long, named name (its
// last component), read by a worker; nothing when it has no readable tag, or when the worker
// died, went over one of its limits or stopped answering (it is then ended, and the next read
// gets a new one), or cannot start at all (said once, on stderr and in a message box).
// Meanwhile the window lives by the rules of a background turn; when the run ends during the
// wait, the read is abandoned and the action left as a turn leaves it (LeaveProgram). fd stays
// the caller's. Main thread only.
std::optional<tag_reader::TagText> Read(int fd, const std::string& name, int64_t length);

}  // namespace rt::tag_workers
