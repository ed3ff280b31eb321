// The tag reader's workers in the real program: a worker that fails costs only its own entry,
// a read that takes long keeps the window alive, Quit during it ends the scan at once, and
// hostile files cost the program nothing.
// The workers obey the test triggers (QUORVANE-TEST: files) in this test program only.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/runtime_state.h"
#include "platform/plugins/appearance/bevel_button.h"
#include "platform/ui/window_peer.h"
#include "support/audio_fixtures.h"
#include "support/harness.h"
#include "support/mp3_bytes.h"
#include "support/scan_support.h"
#include "tag_reader/sandbox.h"
#include "window/window1.h"

namespace {

namespace W1 = quorvane::Window1;
using Lines = std::vector<std::string>;
using Pids = std::vector<int>;

// Before any worker starts: they take the environment as it is then.
const bool kTriggersOn = [] { return setenv("QUORVANE_TAG_READER_TEST_TRIGGERS", "1", 1) == 0; }();

void Trigger(const std::string& path, const std::string& what) {
  qtest::WriteText(path, "QUORVANE-TEST:" + what + "\n");
}

// What a scan through the real program left.
struct Scan {
  qtest::RunResult run;
  Lines rows;
  std::string text;
};

// Runs the program, presses its button with the chooser answering folder, and, while the
// action runs, calls during() from every timer tick of the event loop.
Scan RunScan(qtest::ScriptedPrompter& prompter, const std::string& folder,
             const std::function<void(rt::WindowPeer*)>& during = {}) {
  EXPECT_TRUE(kTriggersOn);
  qtest::EnsureQtApplication();
  prompter.folderAnswers.push_back({folder});
  Scan scan;
  scan.run = qtest::RunProgram([&] {
    rt::Ref<rt::Window> w = qtest::MainWindow();
    rt::WindowPeer* peer = qtest::ShownMainWindow();
    ASSERT_TRUE(w && peer);
    QTimer ticker;
    ticker.setInterval(1);
    if (during) QObject::connect(&ticker, &QTimer::timeout, peer, [&, peer] { during(peer); });
    ticker.start();
    rt::RaiseEvent(W1::BevelButton1(w.get()).get(), rt::BevelButton::Action);
    scan.rows = qtest::Rows(w.get());
    scan.text = qtest::Text(w.get());
  });
  return scan;
}

class MisbehavingWorker : public ::testing::TestWithParam<const char*> {};

TEST_P(MisbehavingWorker, CostsOnlyItsEntryAndIsReplaced) {
  const std::string what = GetParam();
  if (what == "alloc" && !tag_reader::kCanCapAddressSpace)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: this build's workers "
                    "run without a cap on it, and nothing would stop the allocation";
  qtest::ScratchFolder dir;
  qtest::WriteText(dir / "a.txt", "words");
  Trigger(dir / "b.mp3", what);
  qtest::WriteTaggedAudio(dir / "c.mp3", qtest::AudioFormat::Mp3, "C", "c");
  qtest::WriteText(dir / "d.txt", "words");
  qtest::ScriptedPrompter prompter;
  std::vector<Pids> workersAtMessages;
  prompter.onMessage = [&](const std::string&) {
    workersAtMessages.push_back(qtest::ChildProcesses());
  };
  const Scan scan = RunScan(prompter, dir.Path());
  EXPECT_EQ(scan.run.status, 0);
  EXPECT_EQ(scan.rows, (Lines{"a.txt", "b.mp3", "c.mp3", "d.txt"}));
  EXPECT_EQ(scan.text, "C - c\n");
  EXPECT_EQ(prompter.messages, Lines(3, "Failed to read file."));
  ASSERT_EQ(workersAtMessages.size(), 3u);
  EXPECT_EQ(workersAtMessages[0].size(), 1u) << "one worker read a.txt";
  EXPECT_EQ(workersAtMessages[1], Pids{}) << "the worker that read b.mp3 is still there";
  ASSERT_EQ(workersAtMessages[2].size(), 1u) << "no new worker read c.mp3 and d.txt";
  EXPECT_NE(workersAtMessages[2], workersAtMessages[0]);
  EXPECT_EQ(qtest::ChildProcesses(), Pids{}) << "left after the run";
}

INSTANTIATE_TEST_SUITE_P(Triggers, MisbehavingWorker,
                         ::testing::Values("crash", "loop", "alloc", "open"),
                         [](const auto& info) { return std::string(info.param); });

// Counts the paints of the main window that happen inside background turns.
struct TurnPaints : QObject {
  explicit TurnPaints(QWidget* window) : window(window) { qApp->installEventFilter(this); }
  ~TurnPaints() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint && rt::State().backgroundTurns > 0 && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window)
      ++count;
    return false;
  }
  QWidget* window;
  int count = 0;
};

// A read of at least two seconds: the worker spins until its CPU time runs out.
TEST(LongRead, TheWindowPaintsWhileAWorkerReads) {
  qtest::ScratchFolder dir;
  Trigger(dir / "a.mp3", "loop");
  qtest::WriteTaggedAudio(dir / "b.mp3", qtest::AudioFormat::Mp3, "B", "b");
  qtest::ScriptedPrompter prompter;
  std::unique_ptr<TurnPaints> paints;
  int paintsDuringRead = -1;
  prompter.onMessage = [&](const std::string&) {
    if (paintsDuringRead < 0 && paints) paintsDuringRead = paints->count;
  };
  const Scan scan = RunScan(prompter, dir.Path(), [&](rt::WindowPeer* peer) {
    if (!paints) paints = std::make_unique<TurnPaints>(peer);
    peer->update();  // something to paint in every turn
  });
  EXPECT_EQ(scan.run.status, 0);
  EXPECT_EQ(scan.rows, (Lines{"a.mp3", "b.mp3"}));
  EXPECT_EQ(scan.text, "B - b\n");
  EXPECT_EQ(prompter.messages, Lines{"Failed to read file."});
  // Turns come every few dozen milliseconds; two seconds and more hold dozens of them.
  EXPECT_GE(paintsDuringRead, 3);
  // The waits' turns are the framework's own: the program gave one per entry.
  EXPECT_EQ(qtest::LinesStartingWith(scan.run.log, "RuntimeBackgroundTask").size(), 2u);
  EXPECT_EQ(qtest::ChildProcesses(), Pids{});
}

TEST(LongRead, QuitDuringTheReadEndsTheScanThere) {
  qtest::ScratchFolder dir;
  Trigger(dir / "a.mp3", "loop");
  qtest::WriteTaggedAudio(dir / "b.mp3", qtest::AudioFormat::Mp3, "B", "b");
  qtest::ScriptedPrompter prompter;
  std::unique_ptr<TurnPaints> paints;
  bool quitPressed = false;
  const Scan scan = RunScan(prompter, dir.Path(), [&](rt::WindowPeer* peer) {
    if (!paints) paints = std::make_unique<TurnPaints>(peer);
    peer->update();
    // The read has gone on for a few turns, and no message has come: it is still going.
    if (!quitPressed && paints->count >= 3 && prompter.messages.empty()) {
      quitPressed = true;
      QTest::keyClick(peer, Qt::Key_Q, Qt::ControlModifier);
    }
  });
  ASSERT_TRUE(quitPressed);
  EXPECT_EQ(scan.run.status, 0);
  EXPECT_EQ(scan.rows, Lines{"a.mp3"});
  EXPECT_EQ(scan.text, "");
  EXPECT_EQ(prompter.messages, Lines{}) << "the read went on after the quit";
  EXPECT_EQ(qtest::LinesStartingWith(scan.run.log, "Quit "), Lines{"Quit 0"});
  EXPECT_EQ(qtest::ChildProcesses(), Pids{});
}

std::string Le(uint32_t v, int n) {
  std::string b;
  for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  return b;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Hostile files of the kinds that froze or exhausted the program when TagLib ran in it, made
// small or sparse, through the real program: each costs only its worker, and the program
// stays within 40 MB of what a folder of small files takes.
TEST(HostileReads, EachCostsOnlyItsWorker) {
  if (!tag_reader::kCanCapAddressSpace)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: this build's workers "
                    "run without a cap on it, and would take gigabytes";
  qtest::ScratchFolder small, dir;
  qtest::WriteTaggedAudio(small / "a.mp3", qtest::AudioFormat::Mp3, "A", "a");
  qtest::WriteTaggedAudio(small / "b.wav", qtest::AudioFormat::Wav, "B", "b");
  // A module of 100 instruments declaring 65,535 samples each, in 3 KB: TagLib keeps a name
  // for every sample.
  std::string xm = "Extended Module: " + std::string(20, 'x') + "\x1a" + std::string(20, 't') +
                   Le(0x104, 2) + Le(20, 4) + Le(1, 2) + Le(0, 2) + Le(2, 2) + Le(0, 2) +
                   Le(100, 2) + Le(0, 2) + Le(6, 2) + Le(125, 2);
  for (int i = 0; i < 100; ++i)
    xm += Le(33, 4) + std::string(22, 'i') + std::string(1, '\0') + Le(65535, 2) + Le(0, 4);
  qtest::WriteText(dir / "a-module.xm", xm);
  // A million APEv2 items after a few MPEG frames.
  {
    std::string items;
    for (int i = 0; i < 1'000'000; ++i)
      items += Le(1, 4) + Le(0, 4) + "K" + std::to_string(i) + std::string(1, '\0') + "v";
    auto ape = [&](uint32_t flags) {
      return "APETAGEX" + Le(2000, 4) + Le(static_cast<uint32_t>(items.size()) + 32, 4) +
             Le(1'000'000, 4) + Le(flags, 4) + std::string(8, '\0');
    };
    std::ofstream(dir / "b-items.mp3", std::ios::binary)
        << qtest::MpegSilence(20000) << ape(0xA0000000) << items << ape(0x80000000);
  }
  // A WAV of 1 GiB of silence (a hole), its RIFF INFO after the data, named .mp3.
  const uint32_t data = 1u << 30;
  const std::string info = "INFO" + std::string("INAM") + Le(6, 4) + std::string("Wave.\0", 6) +
                           "IART" + Le(6, 4) + std::string("Named\0", 6);
  const std::string list = "LIST" + Le(static_cast<uint32_t>(info.size()), 4) + info;
  const std::string fmt = Le(1, 2) + Le(1, 2) + Le(8000, 4) + Le(16000, 4) + Le(2, 2) + Le(16, 2);
  {
    std::ofstream out(dir / "c-wave.mp3", std::ios::binary);
    out << "RIFF" << Le(static_cast<uint32_t>(4 + 24 + 8 + data + list.size()), 4) << "WAVE"
        << "fmt " << Le(16, 4) << fmt << "data" << Le(data, 4);
    out.seekp(data, std::ios::cur);
    out << list;
  }
  // 3 GiB of nothing (a hole), named .mp3.
  qtest::WriteText(dir / "d-zeros.mp3", "");
  ASSERT_EQ(truncate((dir / "d-zeros.mp3").c_str(), off_t{3} << 30), 0);
  qtest::WriteTaggedAudio(dir / "e-after.mp3", qtest::AudioFormat::Mp3, "After", "Them");

  qtest::ScriptedPrompter first;
  ASSERT_EQ(RunScan(first, small.Path()).text, "A - a\nB - b\n");
  const long smallPeak = PeakKilobytes();
  qtest::ScriptedPrompter prompter;
  std::unique_ptr<TurnPaints> paints;
  const Scan scan = RunScan(prompter, dir.Path(), [&](rt::WindowPeer* peer) {
    if (!paints) paints = std::make_unique<TurnPaints>(peer);
    peer->update();
  });
  EXPECT_EQ(scan.run.status, 0);
  EXPECT_EQ(scan.rows,
            (Lines{"a-module.xm", "b-items.mp3", "c-wave.mp3", "d-zeros.mp3", "e-after.mp3"}));
  EXPECT_EQ(scan.text, "Wave. - Named\nAfter - Them\n");
  EXPECT_EQ(prompter.messages, Lines(3, "Failed to read file."));
  EXPECT_LT(PeakKilobytes() - smallPeak, 40 << 10) << "the program's own memory grew";
  RecordProperty("paints_in_turns", paints ? paints->count : 0);
  EXPECT_EQ(qtest::ChildProcesses(), Pids{});
}

}  // namespace
