// The whole scan over a folder that changes under it: renamed, removed, replaced by a file,
// or with entries coming and going all the time. The scan must end normally, never with an
// unhandled error, and list and read what stayed.
// QUORVANE_STRESS_RUNS and QUORVANE_STRESS_FILES make the threaded cases a stress run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "support/audio_fixtures.h"
#include "support/harness.h"
#include "support/scan_support.h"

namespace {

using qtest::ScratchFolder;
using Lines = std::vector<std::string>;

int FromEnvironment(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

size_t LineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

class ChangingFolderScan : public qtest::ScanWindowTest {
 protected:
  void SetUp() override {
    ScanWindowTest::SetUp();
    qtest::WriteTaggedAudio(source / "song.mp3", qtest::AudioFormat::Mp3, "Song", "Band");
  }

  // n tagged files t00000.mp3 ... in folder; gives their names.
  Lines Fill(const std::string& folder, int n) {
    Lines names;
    for (int i = 0; i < n; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "t%05d.mp3", i);
      std::filesystem::copy_file(source / "song.mp3", folder + "/" + name);
      names.push_back(name);
    }
    return names;
  }
  // Presses the button with the chooser answering folder; gives the class of an error that
  // escaped the scan, or "".
  std::string Scan(const std::string& folder) {
    return qtest::RaisedClass([&] { Press(folder); });
  }

  ScratchFolder source, parent;
};

// The change comes at a known point: while the message of an unreadable entry in the middle
// of the folder is up.
TEST_F(ChangingFolderScan, TheFolderRenamedRemovedOrReplacedMidScan) {
  const struct {
    const char* what;
    std::function<void(const std::string&, const std::string&)> change;
    bool restSeen;  // the folder stays the one opened, wherever it went
  } cases[] = {
      {"renamed",
       [](const std::string& p, const std::string& aside) { rename(p.c_str(), aside.c_str()); },
       true},
      {"removed",
       [](const std::string& p, const std::string&) {
         std::error_code ignored;
         std::filesystem::remove_all(p, ignored);
       },
       false},
      {"replaced by a file",
       [](const std::string& p, const std::string& aside) {
         rename(p.c_str(), aside.c_str());
         qtest::WriteText(p, "a file now");
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = parent / "music", aside = parent / "moved";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    Lines names = Fill(folder, 40);
    qtest::WriteText(folder + "/t00019.txt", "unreadable");
    // Dated an hour back, the listing is current at once and the change shows at the next
    // Count; a folder just written is read again for a few ms, within a bounded budget.
    const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), anHourAgo, 0), 0);
    prompter.messages.clear();
    prompter.onMessage = [&](const std::string&) { c.change(folder, aside); };
    EXPECT_EQ(Scan(folder), "");
    // Up to the message: t00000.mp3 ... t00019.mp3, t00019.txt.
    Lines listed(names.begin(), names.begin() + 20);
    listed.push_back("t00019.txt");
    if (c.restSeen) listed.insert(listed.end(), names.begin() + 20, names.end());
    EXPECT_EQ(Rows(), listed);
    EXPECT_EQ(LineCount(qtest::Text(window.get())), listed.size() - 1);
    EXPECT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.openFileRequests.empty());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::remove_all(aside, ignored);
  }
}

// The folder renamed back and forth by another process's worth of activity for the whole
// scan: it goes on through the folder it opened, so every entry is listed and read.
TEST_F(ChangingFolderScan, TheFolderRenamedOverAndOverDuringTheScan) {
  const int runs = FromEnvironment("QUORVANE_STRESS_RUNS", 3);
  const int files = FromEnvironment("QUORVANE_STRESS_FILES", 300);
  const std::string folder = parent / "music", aside = parent / "moved";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  Lines names = Fill(folder, files);
  qtest::WriteText(folder + "/0-start.txt", "unreadable: its message starts the renaming");
  names.insert(names.begin(), "0-start.txt");
  int failures = 0;
  for (int run = 0; run < runs; ++run) {
    std::atomic<bool> stop{false};
    std::atomic<int> renames{0};
    std::thread renamer;
    prompter.onMessage = [&](const std::string&) {
      if (renamer.joinable()) return;  // one renamer a run
      // The first move is made here, so the scan goes on with the folder away however busy
      // the machine is; the thread then moves it back and forth.
      const bool away = rename(folder.c_str(), aside.c_str()) == 0;
      renames += away;
      renamer = std::thread([&, away = away]() mutable {
        while (!stop) {
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          if (rename((away ? aside : folder).c_str(), (away ? folder : aside).c_str()) == 0)
            away = !away, ++renames;
        }
        if (away) rename(aside.c_str(), folder.c_str());
      });
    };
    const std::string raised = Scan(folder);
    stop = true;
    if (renamer.joinable()) renamer.join();
    prompter.onMessage = nullptr;
    EXPECT_EQ(raised, "") << "run " << run;
    EXPECT_GT(renames, 0);
    EXPECT_EQ(Rows(), names) << "run " << run;
    EXPECT_EQ(LineCount(qtest::Text(window.get())), static_cast<size_t>(files)) << "run " << run;
    failures += raised != "" || Rows() != names;
  }
  if (runs > 3) std::printf("rename runs: %d, failed: %d\n", runs, failures);
}

// A temporary file made and deleted every millisecond among the entries, and a hidden one
// toggled. Each pass counts anew, so an entry may shift by one between passes and be met
// twice or not at all; but every entry met is one that was there, in order, and gets its
// outcome: a line for a lasting file; for the passing one the message or, gone by then, the
// open-file dialog (cancelled).
TEST_F(ChangingFolderScan, EntriesComingAndGoingAllTheTime) {
  const int runs = FromEnvironment("QUORVANE_STRESS_RUNS", 3);
  const int files = FromEnvironment("QUORVANE_STRESS_FILES", 300);
  const std::string folder = parent / "music";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const Lines names = Fill(folder, files);
  int failures = 0, churnSeen = 0;
  for (int run = 0; run < runs; ++run) {
    std::atomic<bool> stop{false};
    std::thread churn([&] {
      char temp[64];
      std::snprintf(temp, sizeof temp, "/t%05d.part", files / 2);
      for (int i = 0; !stop; ++i) {
        const std::string path = folder + (i % 2 ? "/.hidden.tmp" : temp);
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        unlink(path.c_str());
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    });
    prompter.messages.clear();
    prompter.openFileRequests.clear();
    const std::string raised = Scan(folder);
    stop = true;
    churn.join();
    const Lines rows = Rows();
    size_t lasting = 0;
    for (const std::string& row : rows)
      lasting += std::binary_search(names.begin(), names.end(), row);
    const size_t passing = rows.size() - lasting;
    churnSeen += passing > 0;
    EXPECT_EQ(raised, "") << "run " << run;
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end())) << "run " << run;
    EXPECT_GT(lasting, 0u) << "run " << run;
    EXPECT_EQ(LineCount(qtest::Text(window.get())), lasting) << "run " << run;
    EXPECT_EQ(prompter.messages.size() + prompter.openFileRequests.size(), passing);
    failures += raised != "" || LineCount(qtest::Text(window.get())) != lasting;
  }
  if (runs > 3)
    std::printf("churn runs: %d, failed: %d, the passing file listed in %d\n", runs, failures,
                churnSeen);
}

}  // namespace
