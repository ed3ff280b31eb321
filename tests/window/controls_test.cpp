// The main window's controls and layout, in the running program and in windows made here.
#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "app/delegates.h"
#include "fixture.h"
#include "platform/core/delegate.h"
#include "platform/plugins/appearance/bevel_button.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/listbox.h"
#include "platform/ui/text_area.h"
#include "platform/ui/window_peer.h"
#include "window/add_handler.h"
#include "window/window1.h"

namespace {

using rt::Ref;
using rt::Window;
namespace W1 = quorvane::Window1;

// Tests the main window in two ways. The ProgramWindow tests run the whole program through
// RunProgram with a scripted prompter and inspect the Window1 it builds. The Controls fixture
// builds bare windows and controls to check handlers, tab order and locks in isolation. Geometry
// goes through ExpectPlaces, which compares both the Qt peer's geometry and the runtime's
// Left/Top/Width/Height. Resizes go through ResizeContent and ContentGets, which let the event
// loop run before judging. kControlNames gives the order in which the window's controls are
// expected to be registered.
const char* const kControlNames[] = {"BevelButton1", "Listbox1", "Label4", "TextArea1"};

// A control's name and the rectangle that both its peer and its runtime bounds must report.
struct Place {
  const char* name;
  QRect rect;
};

// ASSERT_TRUE returns from this helper only, so a control missing from the window ends the
// remaining places but not the calling test.
void ExpectPlaces(Window* w, std::initializer_list<Place> places) {
  for (const Place& p : places) {
    Ref<rt::Object> c = Window::_ControlByName(w, p.name);
    ASSERT_TRUE(c) << p.name;
    auto* rc = static_cast<rt::RectControl*>(c.get());
    EXPECT_EQ(rc->Peer()->geometry(), p.rect) << p.name;
    EXPECT_EQ(QRect(rt::RectControl::GetLeft(rc), rt::RectControl::GetTop(rc),
                    rt::RectControl::GetWidth(rc), rt::RectControl::GetHeight(rc)),
              p.rect)
        << p.name;
  }
}

// These are the places at the designed 600 x 400 content. In kStretched, at 800 x 600, the button
// and label stay put. The list grows by 200 in height only, and the text area grows by 200 in both
// width and height.
const std::initializer_list<Place> kDesigned = {{"BevelButton1", {40, 34, 178, 22}},
                                                {"Label4", {40, 64, 100, 20}},
                                                {"Listbox1", {40, 84, 178, 282}},
                                                {"TextArea1", {246, 34, 326, 332}}};
const std::initializer_list<Place> kStretched = {{"BevelButton1", {40, 34, 178, 22}},
                                                 {"Label4", {40, 64, 100, 20}},
                                                 {"Listbox1", {40, 84, 178, 482}},
                                                 {"TextArea1", {246, 34, 526, 532}}};

// A state the test waits for: the limit only bounds a failure, however slow the machine.
constexpr int kStateLimitMs = 30000;

// Whether w's content area gets that size, once the loop has run.
bool ContentGets(Window* w, QSize size) {
  // qWaitFor processes events until the predicate holds or the limit passes, and returns whether
  // it held.
  return QTest::qWaitFor([&] { return w->Peer()->Content()->size() == size; }, kStateLimitMs);
}

// Resizes the window as the user would; false when its content area never gets that size.
bool ResizeContent(Window* w, int width, int height) {
  rt::WindowPeer* peer = w->Peer();
  // resize sets the whole peer, so the height outside the content area is added back. For example,
  // with 20 pixels above the content, asking for 800 x 600 resizes the peer to 800 x 620.
  peer->resize(width, height + (peer->height() - peer->Content()->height()));
  return ContentGets(w, QSize(width, height));
}

// ---- the running program ----

TEST(ProgramWindow, EachAccessorGivesItsControlEveryTime) {
  qtest::ScriptedPrompter prompter;
  qtest::RunProgram([] {
    Ref<Window> w = qtest::MainWindow();
    ASSERT_TRUE(w);
    std::vector<std::string> registered;
    // Names are collected in the order the Controls map yields them, and that order is compared as
    // a whole.
    for (const auto& [name, control] : w->Controls()) registered.push_back(name.Std());
    EXPECT_EQ(registered,
              std::vector<std::string>(std::begin(kControlNames), std::end(kControlNames)));

    const Ref<rt::Object> got[] = {
        rt::Invoke(W1::slot::BevelButton1, w), rt::Invoke(W1::slot::Listbox1, w),
        rt::Invoke(W1::slot::Label4, w), rt::Invoke(W1::slot::TextArea1, w)};
    // Every accessor is invoked a second time so that the test can require the very same object
    // back, not a fresh one.
    const Ref<rt::Object> again[] = {
        rt::Invoke(W1::slot::BevelButton1, w), rt::Invoke(W1::slot::Listbox1, w),
        rt::Invoke(W1::slot::Label4, w), rt::Invoke(W1::slot::TextArea1, w)};
    rt::ClassTable* const classes[] = {rt::BevelButton::__Lookup(), rt::Listbox::__Lookup(),
                                       rt::Label::__Lookup(), rt::TextArea::__Lookup()};
    // For each control the test checks its class, that lookup by name finds the same object, that
    // the second call matched, and that Name holds the registered name.
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(kControlNames[i]);
      ASSERT_TRUE(got[i]);
      EXPECT_EQ(got[i]->Class(), classes[i]);
      EXPECT_EQ(got[i], Window::_ControlByName(w.get(), kControlNames[i]));
      EXPECT_EQ(got[i], again[i]);
      EXPECT_EQ(static_cast<rt::Control*>(got[i].get())->Name, rt::String(kControlNames[i]));
    }

    // The button's Action handler: the window's own member, with the window as target.
    rt::Delegate* d = rt::RuntimeEventHandlerDelegate(got[0].get(), rt::BevelButton::Action);
    ASSERT_NE(d, nullptr);
    // The program's registration must use the IM_Invoke invoker and the window's
    // BevelButton1_Action member.
    EXPECT_EQ(d->Invoker(), rt::EraseFn(&quorvane::Delegate::IM_Invoke));
    EXPECT_EQ(d->Function(), rt::EraseFn(&W1::BevelButton1_Action));
    EXPECT_EQ(d->Target(), w.get());
    EXPECT_EQ(d->Signature(), rt::String("( BevelButton )"));
    EXPECT_EQ(d->Flag(), 1);
  });
}

TEST(ProgramWindow, LayoutSetsTheSharedMenuBarBeforeTheWindowsRecord) {
  qtest::ScriptedPrompter prompter;
  bool same = false;
  qtest::RunResult run = qtest::RunProgram([&] {
    Ref<Window> w = qtest::MainWindow();
    ASSERT_TRUE(w);
    same = Window::GetMenuBar(w.get()) == rt::Application::GetMenuBar(rt::RegisteredApplication());
  });
  EXPECT_TRUE(same);
  // IndexOf gives -1 for a missing entry. Requiring layout to be found first makes the two
  // orderings below meaningful.
  const int created = qtest::IndexOf(run.log, "event Window1.Window1.CreateControls");
  const int layout = qtest::IndexOf(run.log, "event Window1.Window1.Layout");
  const int barSet = qtest::IndexOf(run.log, "Window.MenuBar set");
  const int record = qtest::IndexOf(run.log, "_SetProperties Window1.Window1");
  ASSERT_GE(layout, 0);
  EXPECT_LT(layout, barSet);
  EXPECT_LT(barSet, record);
  // Each control got its record inside CreateControls, in creation order.
  int last = created;
  // last starts at CreateControls, so the first record must follow it. Each later record must then
  // follow the one before, and the last one must come before Layout.
  for (const char* cls : {"BevelButton", "Listbox", "Label", "TextArea"}) {
    const int at = qtest::IndexOf(run.log, std::string("_SetProperties ") + cls);
    EXPECT_GT(at, last) << cls;
    last = at;
  }
  EXPECT_LT(last, layout);
}

TEST(ProgramWindow, TheWindowTakesItsRecord) {
  qtest::ScriptedPrompter prompter;
  qtest::RunProgram([] {
    Ref<Window> w = qtest::MainWindow();
    ASSERT_TRUE(w);
    rt::WindowPeer* peer = w->Peer();
    EXPECT_TRUE(peer->isVisible());
    EXPECT_EQ(peer->windowTitle(), "Quorvane");
    EXPECT_EQ(peer->Content()->size(), QSize(600, 400));
    // The menu bar, when the window shows one, sits above the content, not over it.
    const int menu = peer->MenuSpace(600);
    EXPECT_EQ(peer->Content()->y(), menu);
    if (QWidget* bar = peer->menuWidget(); bar && bar->isVisible()) {
      EXPECT_LE(bar->geometry().bottom(), peer->Content()->geometry().top());
    }
    EXPECT_EQ(peer->minimumSize(), QSize(64, 64 + menu));
    EXPECT_EQ(peer->maximumSize(), QSize(32000, 32000 + menu));
    const Qt::WindowFlags flags = peer->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(peer->Content()->autoFillBackground());  // HasBackColor is False
    EXPECT_TRUE(Window::GetMenuBarVisible(w.get()));
    // Kept as given.
    EXPECT_EQ(w->MacProcId, 0);
    EXPECT_TRUE(w->LiveResize);
  });
}

TEST(ProgramWindow, ControlsStandWhereTheirRecordsPutThemAndFollowTheirLocks) {
  qtest::ScriptedPrompter prompter;
  qtest::RunProgram([] {
    Ref<Window> w = qtest::MainWindow();
    ASSERT_TRUE(w);
    ExpectPlaces(w.get(), kDesigned);

    // Growing by 200 each way must give kStretched, and the window's Width must report the content
    // width.
    ASSERT_TRUE(ResizeContent(w.get(), 800, 600)) << "the content area kept its size";
    EXPECT_EQ(Window::GetWidth(w.get()), 800);
    ExpectPlaces(w.get(), kStretched);

    // Smaller than designed and back: the controls get their own sizes again.
    ASSERT_TRUE(ResizeContent(w.get(), 300, 200)) << "the content area kept its size";
    ASSERT_TRUE(ResizeContent(w.get(), 600, 400)) << "the content area kept its size";
    ExpectPlaces(w.get(), kDesigned);

    // Setting the window's size by its properties moves the controls the same way.
    Window::SetWidth(w.get(), 800);
    Window::SetHeight(w.get(), 600);
    // The peer's new size settles only after events are processed, so the test waits for it before
    // measuring.
    ASSERT_TRUE(ContentGets(w.get(), QSize(800, 600))) << "the content area kept its size";
    ExpectPlaces(w.get(), kStretched);
  });
}

TEST(ProgramWindow, ControlsShowTheirRecordsProperties) {
  qtest::ScriptedPrompter prompter;
  qtest::RunProgram([] {
    Ref<Window> w = qtest::MainWindow();
    ASSERT_TRUE(w);
    auto* button = wtest::PeerOf<QPushButton>(w.get(), "BevelButton1");
    auto* list = wtest::PeerOf<QTreeView>(w.get(), "Listbox1");
    auto* label = wtest::PeerOf<QLabel>(w.get(), "Label4");
    auto* area = wtest::PeerOf<QPlainTextEdit>(w.get(), "TextArea1");
    // The four peers are fetched as their Qt widget types, and the test stops here if any of them
    // is missing.
    ASSERT_TRUE(button && list && label && area);
    for (QWidget* peer : std::initializer_list<QWidget*>{button, list, label, area}) {
      EXPECT_TRUE(peer->isVisible());
      EXPECT_TRUE(peer->isEnabled());
      // "System" at size 0: the desktop's font, whatever it is.
      EXPECT_EQ(peer->font(), QApplication::font(peer->parentWidget()));
    }

    EXPECT_EQ(button->text(), "Select Music Folder");
    EXPECT_EQ(button->toolTip(), "Required");
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);  // AcceptFocus is False
    EXPECT_FALSE(button->isCheckable());

    EXPECT_EQ(label->text(), "All from this list");
    EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
    EXPECT_FALSE(label->wordWrap());

    EXPECT_EQ(list->toolTip(), "All videos from this list will be used.");
    EXPECT_EQ(list->frameShape(), QFrame::StyledPanel);
    EXPECT_TRUE(list->isHeaderHidden());
    EXPECT_EQ(list->model()->columnCount(), 1);
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    EXPECT_EQ(area->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(area->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_FALSE(area->isReadOnly());
    Ref<rt::Object> areaControl = Window::_ControlByName(w.get(), "TextArea1");
    EXPECT_TRUE(rt::TextArea::GetStyled(static_cast<rt::TextArea*>(areaControl.get())));
    EXPECT_TRUE(area->tabChangesFocus());
    // White, the default background: the desktop's.
    EXPECT_EQ(area->palette().color(QPalette::Base), QApplication::palette(area).color(QPalette::Base));
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(area->toPlainText().isEmpty());

    // Tab goes from the list to the text area; the button and the label take no focus.
    std::vector<QWidget*> order;
    QWidget* at = list;
    // The walk starts at the list, so the list is always the first hit. It stops after two hits or
    // 64 steps. If the chain returns to the list without passing the text area, the second hit is
    // the list and the comparison fails.
    for (int i = 0; i < 64 && order.size() < 2; ++i, at = at->nextInFocusChain())
      if (at == list || at == area) order.push_back(at);
    EXPECT_EQ(order, (std::vector<QWidget*>{list, area}));
  });
}

TEST(ProgramWindow, AClickOnTheButtonRaisesItsActionEvent) {
  qtest::ScriptedPrompter prompter;
  qtest::RunResult run = qtest::RunProgram([] {
    Ref<Window> w = qtest::MainWindow();
    ASSERT_TRUE(w);
    auto* button = wtest::PeerOf<QPushButton>(w.get(), "BevelButton1");
    ASSERT_TRUE(button);
    // click() emits the button's signal at once, so the Action entry is already in the log when
    // the run ends.
    button->click();
  });
  EXPECT_GE(qtest::IndexOf(run.log, "event BevelButton.Action"), 0);
}

// ---- windows made here ----

class Controls : public wtest::Framework {};

// Records the calls of RecordPress. Each test resets it with gPressed = {} before clicking.
struct Pressed {
  int calls = 0;
  Window* window = nullptr;
  rt::BevelButton* button = nullptr;
} gPressed;

// Takes the window as target, then the button, in the order given by the delegate signature "(
// BevelButton )".
void RecordPress(Window* w, rt::BevelButton* b) {
  ++gPressed.calls;
  gPressed.window = w;
  gPressed.button = b;
}

TEST_F(Controls, AClickRunsTheHandlerThroughTheStubAndTheInvoker) {
  Ref<Window> w = NewWindow();
  Ref<rt::BevelButton> button = AddControl<rt::BevelButton>(w.get(), "B");
  // The delegate is built like the program's own, with the same invoker and signature, but calls
  // RecordPress. Stub17 is the handler attached to Action.
  Ref<rt::Delegate> d =
      rt::RuntimeCreateDelegate(rt::EraseFn(&quorvane::Delegate::IM_Invoke),
                                rt::EraseFn(&RecordPress), w.get(), "( BevelButton )", 1);
  rt::RuntimeAddEventHandler(button.get(), rt::BevelButton::Action, &quorvane::AddHandler::Stub17,
                             d.get());
  auto* peer = static_cast<QPushButton*>(button->Peer());
  gPressed = {};
  peer->click();
  EXPECT_EQ(gPressed.calls, 1);
  EXPECT_EQ(gPressed.window, w.get());
  EXPECT_EQ(gPressed.button, button.get());

  // A disabled QPushButton ignores click(), so the count stays at one.
  rt::RectControl::SetEnabled(button.get(), false);
  peer->click();
  EXPECT_EQ(gPressed.calls, 1);
}

TEST_F(Controls, ANilTargetRaisesNilObjectExceptionAndRunsNoHandler) {
  Ref<Window> w = NewWindow();
  Ref<rt::BevelButton> button = AddControl<rt::BevelButton>(w.get(), "B");
  // The target here is nullptr.
  Ref<rt::Delegate> d =
      rt::RuntimeCreateDelegate(rt::EraseFn(&quorvane::Delegate::IM_Invoke),
                                rt::EraseFn(&RecordPress), nullptr, "( BevelButton )", 0);
  rt::RuntimeAddEventHandler(button.get(), rt::BevelButton::Action, &quorvane::AddHandler::Stub17,
                             d.get());
  gPressed = {};
  // Called directly, the stub raises NilObjectException on the nil target. Through a real click
  // the error is left pending for the framework and the handler is never reached.
  EXPECT_EQ(qtest::RaisedClass([&] { quorvane::AddHandler::Stub17(button.get()); }),
            "NilObjectException");
  // Raised by a click, it goes to the framework's dispatch.
  static_cast<QPushButton*>(button->Peer())->click();
  EXPECT_TRUE(rt::ErrorPending());
  EXPECT_EQ(gPressed.calls, 0);
  // An object without a handler has nothing for the stub to call.
  Ref<rt::BevelButton> other = AddControl<rt::BevelButton>(w.get(), "C");
  EXPECT_EQ(qtest::RaisedClass([&] { quorvane::AddHandler::Stub17(other.get()); }),
            "NilObjectException");
}

TEST_F(Controls, AFailureInCreateControlsKeepsWhatWasMadeAndReachesTheFramework) {
  std::vector<std::string> log;
  rt::SetCallLog(&log);
  // The fault lands while Label4, the third control made, is added. BevelButton1 and Listbox1 stay
  // registered, their records stay adjacent in the log, and TextArea1 is never made.
  rt::InjectFault("Window._AddControl", 3);  // while Label4 is made
  Ref<Window> w = W1::Window1();
  // The log vector is local, so it is detached before the checks and nothing writes to it
  // afterwards.
  rt::SetCallLog(nullptr);
  ASSERT_TRUE(w);
  std::vector<std::string> registered;
  for (const auto& [name, control] : w->Controls()) registered.push_back(name.Std());
  EXPECT_EQ(registered, (std::vector<std::string>{"BevelButton1", "Listbox1"}));
  Ref<rt::Object> button = Window::_ControlByName(w.get(), "BevelButton1");
  // The button's Action handler was attached before the failure and is still there.
  EXPECT_NE(rt::RuntimeEventHandlerDelegate(button.get(), rt::BevelButton::Action), nullptr);
  EXPECT_EQ(qtest::IndexOf(log, "_SetProperties Listbox"),
            qtest::IndexOf(log, "_SetProperties BevelButton") + 1);
  EXPECT_EQ(qtest::IndexOf(log, "_SetProperties TextArea"), -1);
  EXPECT_TRUE(rt::ErrorPending());
  // The injected error is routed to the framework instead of escaping from the Window1
  // constructor, which still returns a window.
  EXPECT_GE(
      qtest::IndexOf(log, "error routed: RuntimeException: injected fault in Window._AddControl"),
      0);
}

TEST_F(Controls, AccessorsOfANilWindowRaiseNilObjectException) {
  // Each accessor raises NilObjectException when given a nil window.
  EXPECT_EQ(qtest::RaisedClass([] { W1::BevelButton1(nullptr); }), "NilObjectException");
  EXPECT_EQ(qtest::RaisedClass([] { W1::Listbox1(nullptr); }), "NilObjectException");
  EXPECT_EQ(qtest::RaisedClass([] { W1::Label4(nullptr); }), "NilObjectException");
  EXPECT_EQ(qtest::RaisedClass([] { W1::TextArea1(nullptr); }), "NilObjectException");
  // A window without the controls gives nil, for the callers to test.
  Ref<Window> w = NewWindow();
  EXPECT_FALSE(W1::TextArea1(w.get()));
}

TEST_F(Controls, TabOrderFollowsTabIndex) {
  Ref<Window> w = NewWindow();
  Ref<rt::TextArea> a = AddControl<rt::TextArea>(w.get(), "A");
  Ref<rt::TextArea> b = AddControl<rt::TextArea>(w.get(), "B");
  Ref<rt::TextArea> c = AddControl<rt::TextArea>(w.get(), "C");
  // Tab indexes are set out of creation order, b = 0, c = 1 and a = 2, so the focus chain from b
  // should meet b, c and then a, whatever the order of creation.
  rt::RectControl::SetTabIndex(a.get(), 2);
  rt::RectControl::SetTabIndex(b.get(), 0);
  rt::RectControl::SetTabIndex(c.get(), 1);
  std::vector<QWidget*> order;
  QWidget* at = b->Peer();
  // The walk is bounded at 64 steps and stops after three hits, so a broken chain fails the check
  // instead of looping.
  for (int i = 0; i < 64 && order.size() < 3; ++i, at = at->nextInFocusChain())
    if (at == a->Peer() || at == b->Peer() || at == c->Peer()) order.push_back(at);
  EXPECT_EQ(order, (std::vector<QWidget*>{b->Peer(), c->Peer(), a->Peer()}));
}

TEST_F(Controls, ControlsFollowTheirLocksInBothDirections) {
  Ref<Window> w = NewWindow();
  Window::SetWidth(w.get(), 200);
  Window::SetHeight(w.get(), 100);
  struct Case {
    bool left, top, right, bottom;
    QRect after;  // placed at (10, 10, 50, 20), window grown by 40 x 30
  };
  // The window grows from 200 x 100 to 240 x 130, that is 40 x 30. Left with right gives width 50
  // + 40 = 90. Top with bottom gives height 20 + 30 = 50. Right without left moves left to 10 + 40
  // = 50. Bottom without top moves top to 10 + 30 = 40. Neither lock on an axis leaves that axis
  // unchanged.
  const Case cases[] = {
      {true, true, false, false, {10, 10, 50, 20}}, {false, false, false, false, {10, 10, 50, 20}},
      {true, true, true, false, {10, 10, 90, 20}},  {false, false, true, true, {50, 40, 50, 20}},
      {true, true, true, true, {10, 10, 90, 50}},   {true, false, false, true, {10, 40, 50, 20}},
  };
  std::vector<Ref<rt::TextArea>> made;
  for (const Case& c : cases) {
    Ref<rt::TextArea> t = AddControl<rt::TextArea>(w.get(), "T");
    rt::RectControl::SetLeft(t.get(), 10);
    rt::RectControl::SetTop(t.get(), 10);
    rt::RectControl::SetWidth(t.get(), 50);
    rt::RectControl::SetHeight(t.get(), 20);
    rt::RectControl::SetLockLeft(t.get(), c.left);
    rt::RectControl::SetLockTop(t.get(), c.top);
    rt::RectControl::SetLockRight(t.get(), c.right);
    rt::RectControl::SetLockBottom(t.get(), c.bottom);
    made.push_back(t);
  }
  // The window grows only after every control is placed, so each one follows its locks from the
  // same 200 x 100 start.
  Window::SetWidth(w.get(), 240);
  Window::SetHeight(w.get(), 130);
  for (size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(made[i]->Peer()->geometry(), cases[i].after) << "case " << i;
}

}  // namespace
