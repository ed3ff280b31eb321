// The scan's background turns in the real program: the window stays in step with what the
// scan did, and no new user action starts inside the running one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/runtime_state.h"
#include "platform/ui/window_peer.h"
#include "support/audio_fixtures.h"
#include "support/harness.h"
#include "support/scan_support.h"
#include "window/window1.h"

namespace {

namespace W1 = quorvane::Window1;
using qtest::AudioFormat;
using qtest::ScratchFolder;
using Lines = std::vector<std::string>;

QPushButton* ButtonPeer(rt::Window* w) {
  return qobject_cast<QPushButton*>(W1::BevelButton1(w)->Peer());
}
QPlainTextEdit* TextPeer(rt::Window* w) {
  return qobject_cast<QPlainTextEdit*>(W1::TextArea1(w)->Peer());
}

TEST(BackgroundTurn, APressOrKeyDuringAScanIsDroppedNotDoneLater) {
  ScratchFolder dir;
  qtest::WriteText(dir / "a.txt", "words");
  qtest::WriteText(dir / "b.txt", "words");
  qtest::WriteTaggedAudio(dir / "c.wav", AudioFormat::Wav, "C", "c");
  qtest::ScriptedPrompter prompter;
  prompter.folderAnswers.push_back({dir.Path()});
  // Each message box outlasts the turn's pause, so the pass it ends in gives a turn.
  prompter.onMessage = [](const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
  };
  bool pressedInTurn = false;
  size_t choosersDuringScan = 0;
  std::vector<std::string> rows;
  QObject presses;  // a press still pending goes with the test
  qtest::RunResult run = qtest::RunProgram([&] {
    rt::Ref<rt::Window> w = qtest::MainWindow();
    ASSERT_TRUE(w);
    QPushButton* button = ButtonPeer(w.get());
    ASSERT_TRUE(button);
    QTimer::singleShot(0, &presses, [&, button = QPointer<QPushButton>(button)] {
      pressedInTurn = rt::State().backgroundTurns > 0;  // the scan's first, after a message
      if (!button) return;
      button->click();
      QTest::mouseClick(button, Qt::LeftButton);
      QTest::keyClick(button, Qt::Key_Space);
      choosersDuringScan = prompter.folderRequests.size();
    });
    button->click();  // the user's press that starts the scan
    EXPECT_EQ(prompter.folderRequests.size(), 1u);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(prompter.folderRequests.size(), 1u) << "a press made during the scan came later";
    rows = qtest::Rows(w.get());

    // Once the scan is over, a press starts the next one.
    prompter.onMessage = nullptr;
    prompter.folderAnswers.push_back({dir.Path()});
    button->click();
    EXPECT_EQ(prompter.folderRequests.size(), 2u);
  });
  ASSERT_TRUE(pressedInTurn) << "the presses did not come in a background turn";
  EXPECT_EQ(choosersDuringScan, 1u);
  EXPECT_EQ(rows, (Lines{"a.txt", "b.txt", "c.wav"}));
  EXPECT_EQ(qtest::LinesStartingWith(run.log, "user action dropped: BevelButton.Action").size(),
            3u);
  EXPECT_EQ(qtest::LinesStartingWith(run.log, "event BevelButton.Action").size(), 2u);
  EXPECT_EQ(run.status, 0);
}

TEST(BackgroundTurn, AMessageBoxFindsEveryLineReadSoFarShown) {
  ScratchFolder dir;
  qtest::WriteTaggedAudio(dir / "a.wav", AudioFormat::Wav, "A", "first");
  qtest::WriteTaggedAudio(dir / "b.mp3", AudioFormat::Mp3, "B", "second");
  qtest::WriteText(dir / "c.txt", "words");
  qtest::WriteTaggedAudio(dir / "d.wav", AudioFormat::Wav, "D", "third");
  qtest::WriteText(dir / "e.txt", "words");
  qtest::ScriptedPrompter prompter;
  prompter.folderAnswers.push_back({dir.Path()});
  std::vector<QString> shown;
  qtest::RunResult run = qtest::RunProgram([&] {
    rt::Ref<rt::Window> w = qtest::MainWindow();
    ASSERT_TRUE(w);
    QPlainTextEdit* text = TextPeer(w.get());
    ASSERT_TRUE(text);
    prompter.onMessage = [&](const std::string&) { shown.push_back(text->toPlainText()); };
    ButtonPeer(w.get())->click();
  });
  EXPECT_EQ(shown, (std::vector<QString>{"A - first\nB - second\n",
                                         "A - first\nB - second\nD - third\n"}));
}

// Lets the shown window finish its own layouts and paints: rounds of the loop until one
// brings the window nothing. A paint later comes from what changed after this.
bool Settled(QWidget* window) {
  struct Events : QObject {
    QWidget* window = nullptr;
    int seen = 0;
    bool eventFilter(QObject* watched, QEvent*) override {
      if (auto* w = qobject_cast<QWidget*>(watched); w && (w == window || window->isAncestorOf(w)))
        ++seen;
      return false;
    }
  } events;
  events.window = window;
  qApp->installEventFilter(&events);
  bool quiet = false;
  for (int round = 0; round < 100 && !quiet; ++round) {
    events.seen = 0;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    quiet = events.seen == 0;
  }
  qApp->removeEventFilter(&events);
  return quiet;
}

// What a turn catches up is painted in that turn, not one turn later: the window would
// otherwise show the scan a whole period late, and nothing at all of a short one.
TEST(BackgroundTurn, ATurnPaintsTheRowsAndLinesItCaughtUp) {
  ScratchFolder dir;
  qtest::WriteTaggedAudio(dir / "a.wav", AudioFormat::Wav, "A", "first");
  qtest::WriteTaggedAudio(dir / "b.wav", AudioFormat::Wav, "B", "second");
  qtest::ScriptedPrompter prompter;
  prompter.folderAnswers.push_back({dir.Path()});

  // Each paint in a turn, with what the scan had done by then: the entries' passes give
  // turns as the clock allows, so a paint is told apart by the rows the list held.
  struct PaintsInTurns : QObject {
    rt::Window* window = nullptr;
    QWidget* list = nullptr;
    QWidget* text = nullptr;
    std::vector<std::pair<int, int>> rows;                   // painted, held by the list
    std::vector<std::pair<std::string, std::string>> texts;  // painted, held by the text area
    bool eventFilter(QObject* watched, QEvent* e) override {
      if (e->type() != QEvent::Paint || rt::State().backgroundTurns == 0) return false;
      if (watched == list)
        rows.emplace_back(static_cast<QTreeView*>(list->parentWidget())->model()->rowCount(),
                          static_cast<int>(qtest::Rows(window).size()));
      if (watched == text)
        texts.emplace_back(
            static_cast<QPlainTextEdit*>(text->parentWidget())->toPlainText().toStdString(),
            qtest::Text(window));
      return false;
    }
  } paints;
  qtest::RunProgram([&] {
    rt::Ref<rt::Window> w = qtest::ShownMainWindow() ? qtest::MainWindow() : nullptr;
    ASSERT_TRUE(w);
    auto* view = qobject_cast<QTreeView*>(W1::Listbox1(w.get())->Peer());
    ASSERT_TRUE(view);
    paints.window = w.get();
    paints.list = view->viewport();
    paints.text = TextPeer(w.get())->viewport();
    // The first read starts the tag reader's worker: done here, so that the scan's reads are
    // as short as they come, and no read lasts long enough to give a turn of its own.
    ASSERT_EQ(qtest::TagLine(dir / "b.wav"), "B - second");
    ASSERT_TRUE(Settled(w->Peer())) << "the window was still busy after 100 rounds";
    // Longer than the turns' longest period (35 ms): the first entry's pass then gives a turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    qApp->installEventFilter(&paints);
    ButtonPeer(w.get())->click();
    qApp->removeEventFilter(&paints);
  });
  // The first entry's turn painted its row and line; a later turn, which comes when the
  // first ran past the period, painted all it had caught up too.
  ASSERT_FALSE(paints.rows.empty()) << "no turn painted the list";
  ASSERT_FALSE(paints.texts.empty()) << "no turn painted the text area";
  EXPECT_EQ(paints.rows.front(), std::make_pair(1, 1));
  EXPECT_EQ(paints.texts.front(),
            std::make_pair(std::string("A - first\n"), std::string("A - first\n")));
  for (const auto& [painted, held] : paints.rows) EXPECT_EQ(painted, held) << "rows";
  for (const auto& [painted, held] : paints.texts) EXPECT_EQ(painted, held) << "text";
}

}  // namespace
