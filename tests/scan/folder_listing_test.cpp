// FolderItem's listing while the folder changes: one pass's Item calls answer from the
// listing its Count read, and what re-reading costs stays bounded whatever the folder's
// times say and however often it changes, and is not run up by a busy machine.
#include "platform/files/folder_listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/files/folder_item.h"
#include "support/audio_fixtures.h"
#include "support/harness.h"

namespace {

using qtest::ScratchFolder;
using rt::FolderItem;
using rt::Ref;

std::string NameOf(FolderItem* folder, int32_t index) {
  Ref<FolderItem> e = FolderItem::Item(folder, index);
  return e ? FolderItem::Name(e.get()).Std() : "<nil>";
}

void Fill(const ScratchFolder& dir, int n) {
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05d.txt", i);
    const int fd = open((dir / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
}

void SetModified(const std::string& path, time_t when, long nsec = 0) {
  const timespec times[2] = {{when, nsec}, {when, nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The calls one scan makes per entry: Count, Item for visibility, name and reading, Exists.
// Every Item within the count must be there. beforeCount, if any, runs before every Count.
int ScanLikeTheProgram(FolderItem* folder, const std::function<void()>& beforeCount = {}) {
  int nils = 0;
  for (int32_t i = 1;; ++i) {
    if (beforeCount) beforeCount();
    if (i > FolderItem::Count(folder)) break;
    for (int k = 0; k < 3; ++k) {
      Ref<FolderItem> e = FolderItem::Item(folder, i);
      if (!e) {
        ++nils;
        continue;
      }
      if (k == 2) FolderItem::Exists(e.get());
    }
  }
  return nils;
}

TEST(FolderListing, ItemAnswersFromTheListingOfTheLastCount) {
  ScratchFolder dir;
  for (const char* n : {"a", "b", "c"}) qtest::WriteText(dir / n, n);
  Ref<FolderItem> folder = FolderItem::FromPath(dir.Path());
  ASSERT_EQ(FolderItem::Count(folder.get()), 3);
  ASSERT_EQ(unlink((dir / "b").c_str()), 0);
  ASSERT_EQ(unlink((dir / "c").c_str()), 0);
  qtest::WriteText(dir / "0", "new");
  // The pass goes on with the entries it counted; the one that went is a question for Exists.
  EXPECT_EQ(NameOf(folder.get(), 3), "c");
  Ref<FolderItem> gone = FolderItem::Item(folder.get(), 2);
  ASSERT_TRUE(gone);
  EXPECT_FALSE(FolderItem::Exists(gone.get()));
  EXPECT_TRUE(FolderItem::Exists(FolderItem::Item(folder.get(), 1).get()));
  // The next pass sees the change.
  ASSERT_EQ(FolderItem::Count(folder.get()), 2);
  EXPECT_EQ(NameOf(folder.get(), 1), "0");
  EXPECT_EQ(NameOf(folder.get(), 3), "<nil>");
}

TEST(FolderListing, TheChosenFolderRenamedRemovedOrReplacedKeepsItsListingForThePass) {
  struct Case {
    const char* what;
    void (*change)(const std::string& path, const std::string& aside);
    int countAfter;  // the folder keeps being the one opened, wherever it went
    bool entriesThere;
  };
  const Case cases[] = {
      {"renamed",
       [](const std::string& p, const std::string& aside) {
         ASSERT_EQ(rename(p.c_str(), aside.c_str()), 0);
       },
       4, true},
      {"removed",
       [](const std::string& p, const std::string&) {
         std::error_code ignored;
         std::filesystem::remove_all(p, ignored);
       },
       0, false},
      {"replaced by a file",
       [](const std::string& p, const std::string& aside) {
         ASSERT_EQ(rename(p.c_str(), aside.c_str()), 0);
         qtest::WriteText(p, "a file now");
       },
       4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder parent;
    const std::string path = parent / "music", aside = parent / "moved";
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    for (const char* n : {"a", "b", "c", "d"}) qtest::WriteText(path + "/" + n, n);
    Ref<FolderItem> folder = FolderItem::FromPath(path);
    ASSERT_EQ(FolderItem::Count(folder.get()), 4);
    EXPECT_EQ(NameOf(folder.get(), 1), "a");
    c.change(path, aside);
    for (int32_t i = 1; i <= 4; ++i) {
      Ref<FolderItem> e = FolderItem::Item(folder.get(), i);
      ASSERT_TRUE(e) << i;
      EXPECT_EQ(FolderItem::Exists(e.get()), c.entriesThere) << i;
    }
    EXPECT_EQ(FolderItem::Count(folder.get()), c.countAfter);
  }
}

TEST(FolderListing, AScanReadsTheListingABoundedNumberOfTimesWhateverTheFoldersTime) {
  constexpr int kEntries = 2000;
  const time_t now = time(nullptr);
  const struct {
    const char* what;
    time_t when;  // -1: now, to the nanosecond
    long nsec;
    int64_t atMost;
  } cases[] = {
      {"an hour ago", now - 3600, 123456789, 1},
      {"a day ahead", now + 86400, 987654321, 1},
      {"two hours ahead in whole seconds, as FAT keeps it", now + 7200, 0, 1},
      // Changed just now: read again while a change could still share its stamp (two of the
      // clock's ticks, 20 ms at most) and once after, within the budget: 50 reads at the
      // least cost from a full budget, 10 from what fills in those ticks, and the one that
      // overdraws it. So at most 62, however many Counts this machine makes in a tick and
      // whichever side of a tick the read fell; 2,001 if every Count read again.
      {"just now", -1, 0, 62},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    Fill(dir, kEntries);
    timespec stamp{c.when, c.nsec};
    if (c.when < 0) {
      clock_gettime(CLOCK_REALTIME, &stamp);
      stamp.tv_nsec |= 1;  // a stamp kept to the ns, as a change on a local disk gets
    }
    SetModified(dir.Path(), stamp.tv_sec, stamp.tv_nsec);
    Ref<FolderItem> folder = FolderItem::FromPath(dir.Path());
    int64_t before = FolderItem::ListingReads();
    EXPECT_EQ(ScanLikeTheProgram(folder.get()), 0);
    EXPECT_LE(FolderItem::ListingReads() - before, c.atMost);
    EXPECT_GE(FolderItem::ListingReads() - before, 1);
    // Once no change could share the stamp any more, the listing is current: a folder
    // stamped just now is read once more at most, then no more. That is a matter of the
    // clock, so the clock is waited for: 50 ms past the stamp, where two ticks of the
    // coarsest kernel clock are 20 ms.
    if (c.when < 0) {
      const int64_t settled = int64_t{stamp.tv_sec} * 1'000'000'000 + stamp.tv_nsec + 50'000'000;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      for (timespec t{}; clock_gettime(CLOCK_REALTIME, &t) == 0 &&
                         int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec < settled &&
                         std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    before = FolderItem::ListingReads();
    for (int round = 0; round < 2; ++round) EXPECT_EQ(ScanLikeTheProgram(folder.get()), 0);
    EXPECT_LE(FolderItem::ListingReads() - before, c.when < 0 ? 1 : 0);
  }
}

// The folder changes before every Count of three scans, so that each Count has a change to
// read; the test makes the changes itself, so there are as many as there are Counts however
// the machine schedules its threads.
TEST(FolderListing, AFolderThatKeepsChangingIsReadABoundedNumberOfTimesASecond) {
  constexpr int kEntries = 200;
  for (bool hidden : {true, false}) {
    SCOPED_TRACE(hidden ? "a hidden file toggled" : "a visible file created and deleted");
    ScratchFolder dir;
    Fill(dir, kEntries);
    const std::string churn = dir / (hidden ? ".partial" : "zz-temp");
    int changes = 0;
    const auto change = [&] {
      if (unlink(churn.c_str()) != 0) {
        const int fd = open(churn.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
      }
      ++changes;
    };
    Ref<FolderItem> folder = FolderItem::FromPath(dir.Path());
    const auto start = std::chrono::steady_clock::now();
    const int64_t before = FolderItem::ListingReads();
    int nils = 0;
    for (int round = 0; round < 3; ++round) nils += ScanLikeTheProgram(folder.get(), change);
    const int64_t reads = FolderItem::ListingReads() - before;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(nils, 0);
    EXPECT_GE(changes, 3 * kEntries);
    EXPECT_GT(reads, 1) << "the changes were never read";
    // A rate, so the clock is the point: the budget allows a burst of 50 reads at the least
    // cost, then 500 a second. The bound is that arithmetic over the time the scans took, not
    // a guess at this machine's speed: a machine five times slower takes five times as long
    // and may read five times as often. Reading at every Count would be 600 reads in far
    // less than a second.
    EXPECT_LE(reads, 60 + static_cast<int64_t>(600 * seconds))
        << reads << " reads for " << changes << " changes in " << seconds << " s";
  }
}

// How long the calling thread has waited, runnable, for a CPU, in ns; -1 when not known.
int64_t RunQueueWaitSoFar() {
  std::ifstream in("/proc/thread-self/schedstat");
  int64_t onCpu = 0, waiting = -1;
  return in >> onCpu >> waiting ? waiting : -1;
}

bool RunOnlyOn(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  return pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
}

// Takes the CPU it is bound to for 30 ms each time the watched folder is read: a real-time
// thread, so the reader on that CPU waits the whole time, as on a busy machine but at a
// known point.
class CpuTaker {
 public:
  CpuTaker(const std::string& folder, int cpu)
      : events_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), stop_(eventfd(0, EFD_CLOEXEC)) {
    if (events_ < 0 || stop_ < 0 ||
        inotify_add_watch(events_, folder.c_str(), IN_ACCESS | IN_ONLYDIR) < 0) {
      ADD_FAILURE() << "cannot watch " << folder << ": " << std::strerror(errno);
      return;
    }
    thread_ = std::thread([this, cpu] {
      sched_param fifo{};
      fifo.sched_priority = sched_get_priority_min(SCHED_FIFO);
      const bool ok =
          RunOnlyOn(cpu) && pthread_setschedparam(pthread_self(), SCHED_FIFO, &fifo) == 0;
      started_ = ok ? 1 : -1;
      started_.notify_one();
      if (ok) Run();
    });
    started_.wait(0);
  }
  ~CpuTaker() {
    if (thread_.joinable()) {
      const uint64_t one = 1;
      const ssize_t told = write(stop_, &one, sizeof one);  // an eventfd takes it at once
      (void)told;
      thread_.join();
    }
    if (stop_ >= 0) close(stop_);
    if (events_ >= 0) close(events_);
  }
  bool Ready() const { return started_ == 1; }
  int Taken() const { return taken_; }

 private:
  void Run() {
    pollfd wake[2] = {{events_, POLLIN, 0}, {stop_, POLLIN, 0}};
    for (;;) {
      const int n = poll(wake, 2, -1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || (wake[1].revents & POLLIN)) return;
      alignas(inotify_event) char buf[4096];
      bool folderRead = false;  // the entries' own events do not count
      for (ssize_t got; (got = read(events_, buf, sizeof buf)) > 0;)
        for (ssize_t at = 0; at < got;) {
          const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
          folderRead = folderRead || e->len == 0;
          at += static_cast<ssize_t>(sizeof *e + e->len);
        }
      if (!folderRead) continue;
      ++taken_;
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
      while (std::chrono::steady_clock::now() < until) {
      }
    }
  }

  int events_, stop_;
  std::atomic<int> started_{0}, taken_{0};  // started: 1 as a real-time thread, -1 not
  std::thread thread_;
};

// A read kept waiting for the CPU for far longer than the 12.5 ms that, charged eight times,
// would empty the budget: it costs what reading took, so the folder changed after it is read
// again at the next Refresh, each time.
TEST(FolderListing, AReadKeptWaitingForTheCpuCostsOnlyWhatReadingTook) {
  constexpr size_t kEntries = 300;
  ScratchFolder dir;
  Fill(dir, kEntries);
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int cpu = 0;
  while (!CPU_ISSET(cpu, &allowed)) ++cpu;
  CpuTaker taker(dir.Path(), cpu);
  if (!taker.Ready()) GTEST_SKIP() << "no real-time thread allowed here to take the CPU";

  constexpr int kRounds = 3;
  struct {
    bool started = false;
    int takenInFirst = 0;
    int64_t waitedInFirst = -1;
    bool read[kRounds] = {};
    size_t names[kRounds] = {};
  } seen;
  std::thread reader([&] {
    DIR* d = RunOnlyOn(cpu) ? opendir(dir.Path().c_str()) : nullptr;
    if (!d) return;
    seen.started = true;
    rt::FolderListing listing(d);
    const int64_t before = RunQueueWaitSoFar();
    listing.Refresh();
    seen.takenInFirst = taker.Taken();
    seen.waitedInFirst = before < 0 ? -1 : RunQueueWaitSoFar() - before;
    for (int round = 0; round < kRounds; ++round) {
      const int fd = open((dir / ("new" + std::to_string(round))).c_str(),
                          O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd >= 0) close(fd);
      seen.read[round] = listing.Refresh();
      seen.names[round] = listing.Names().size();
    }
  });
  reader.join();

  ASSERT_TRUE(seen.started);
  ASSERT_GE(seen.takenInFirst, 1) << "the first read was never kept waiting";
  if (seen.waitedInFirst < 20'000'000)
    GTEST_SKIP() << "this kernel does not tell how long a thread waited for a CPU";
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("change " + std::to_string(round + 1));
    EXPECT_TRUE(seen.read[round]);
    EXPECT_EQ(seen.names[round], kEntries + static_cast<size_t>(round) + 1);
  }
}

}  // namespace
