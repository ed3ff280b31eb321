// A scratch folder for a test's files, gone when the test ends: also when it fails, crashes
// or is ended by a signal.
#pragma once

#include <string>

namespace qtest {

// A fresh folder under the system's temporary folder, removed with everything in it. All of a
// process's scratch folders lie in one folder of its own, which goes when the process does.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const noexcept { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace qtest
