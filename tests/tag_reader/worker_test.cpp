// The tag reader's workers in the real program: a worker that fails costs only its own entry,
// a read that takes long keeps the window alive, and Quit during it ends the scan at once.
// The workers obey the test triggers (QUORVANE-TEST: files) in this test program only.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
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

}  // namespace
