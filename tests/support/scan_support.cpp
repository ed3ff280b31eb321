/*
 * Gives the folder-scan tests a window, ways to read it, and ways to inspect the process. A
 * runtime subclass of Window1 points its Listbox1 and TextArea1 slots at lookups by control name
 * and makes no controls or layout of its own. MakeScanWindow then adds only the controls a test
 * asks for, and Rows and Text read them back through the same lookups. ScanWindowTest builds such
 * a window in SetUp, and Press queues a chooser answer before it invokes the button's action. The
 * remaining helpers read /proc or use inotify, to show what a scan left open, started or touched.
 */
#include "support/scan_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/startup.h"
#include "platform/core/class_table.h"
#include "platform/core/errors.h"
#include "platform/core/runtime_state.h"
#include "platform/files/folder_item.h"
#include "window/window1.h"

namespace qtest {

namespace {

// Finds the control only by its name among the window's controls. Rows treats an empty result as
// having no list box, so a window made without one gives no rows.
rt::Ref<rt::Listbox> FoundListbox(rt::Window* w) {
  return rt::CheckCast<rt::Listbox>(rt::Window::_ControlByName(w, "Listbox1"),
                                    rt::Listbox::__Lookup());
}
rt::Ref<rt::TextArea> FoundTextArea(rt::Window* w) {
  return rt::CheckCast<rt::TextArea>(rt::Window::_ControlByName(w, "TextArea1"),
                                     rt::TextArea::__Lookup());
}
void NoControls(rt::Window*) {}

rt::ClassTable* ScanWindowClass() {
  // The class is built once per process, by the function-local static. It gets Window1's full slot
  // count, so every inherited slot has room, and only the two control slots are redirected.
  static rt::ClassTable* cls = [] {
    namespace W1 = quorvane::Window1;
    rt::ClassTable* super = W1::__Lookup();
    rt::ClassTable* c = rt::RuntimeNewClass(super, 0, 0, 0);
    c->name = "ScanTestWindow";
    rt::RuntimeNewVtable(c, W1::slot::kCount);
    rt::SetSlot(c, W1::slot::Listbox1, &FoundListbox);
    rt::SetSlot(c, W1::slot::TextArea1, &FoundTextArea);
    // The handlers do nothing, so the controls that MakeScanWindow adds are the only ones the
    // window has.
    c->events[rt::Window::CreateControls] = rt::HandlerOf<&NoControls>();
    c->events[rt::Window::Layout] = rt::HandlerOf<&NoControls>();
    return c;
  }();
  return cls;
}

template <class T>
void AddControl(rt::Window* w, const char* name) {
  // The control is created as an instance of T's class and constructed explicitly before it is
  // added. Adding it under name is what lets FoundListbox and FoundTextArea find it later.
  rt::Ref<rt::Object> made = rt::Window::__New(w, T::__Lookup());
  rt::RectControl::Constructor(static_cast<rt::RectControl*>(made.get()));
  rt::Window::_AddControl(w, name, made.get());
}

}  // namespace

void BindProgramPlugins() { quorvane::_InitPluginEntrypoints(); }

rt::Ref<rt::Window> MakeScanWindow(bool withListbox, bool withTextArea) {
  rt::Ref<rt::Object> made = rt::RuntimeNewObject(ScanWindowClass());
  rt::Ref<rt::Window> w(static_cast<rt::Window*>(made.get()));
  if (withListbox) AddControl<rt::Listbox>(w.get(), "Listbox1");
  if (withTextArea) AddControl<rt::TextArea>(w.get(), "TextArea1");
  return w;
}

std::vector<std::string> Rows(rt::Window* window) {
  std::vector<std::string> rows;
  rt::Ref<rt::Listbox> list = FoundListbox(window);
  for (int32_t i = 0; list && i < list->ListCount(); ++i) rows.push_back(list->Cell(i, 0).Std());
  return rows;
}

std::string Text(rt::Window* window) {
  rt::Ref<rt::TextArea> area = FoundTextArea(window);
  // The marker keeps a window without a text area apart from one whose text is empty.
  return area ? rt::TextEdit::GetText(area.get()).Std() : std::string("<no text area>");
}

void SetText(rt::Window* window, const std::string& text) {
  rt::TextEdit::SetText(FoundTextArea(window).get(), rt::String(text));
}

rt::Ref<rt::TagLibTagExt> ReadTag(const std::string& path) {
  rt::Ref<rt::Object> made = rt::RuntimeNewObject(rt::TagLibFileRefExt::__Lookup());
  rt::Ref<rt::TagLibFileRefExt> ref(static_cast<rt::TagLibFileRefExt*>(made.get()));
  rt::Ref<rt::FolderItem> file = rt::FolderItem::FromPath(path);
  rt::TagLibFileRefExt::Constructor(ref.get(), file.get());
  // This may give an empty reference, and TagLine turns that into "nil".
  return rt::TagLibFileRefExt::tags(ref.get());
}

std::string TagLine(const std::string& path) {
  rt::Ref<rt::TagLibTagExt> tag = ReadTag(path);
  if (!tag) return "nil";
  return rt::TagLibTagExt::Title(tag.get()).Std() + " - " +
         rt::TagLibTagExt::Artist(tag.get()).Std();
}

void ScanWindowTest::SetUp() {
  EnsureQtApplication();
  BindProgramPlugins();
  window = MakeScanWindow();
}

void ScanWindowTest::TearDown() {
  // Clears the log and any quit request the test raised, so that the next test in this process is
  // not ended by it.
  rt::SetCallLog(nullptr);
  ForgetQuitRequest();
}

void ScanWindowTest::Press(std::optional<std::string> folder) {
  // The answer has to be queued before the action runs, because the chooser is asked during
  // Invoke.
  if (folder) prompter.folderAnswers.push_back({*folder});
  rt::Invoke(quorvane::Window1::slot::BevelButton1_Action, window, nullptr);
}

void ForgetQuitRequest() {
  rt::State().quitRequested = false;
  rt::State().quitCode = 0;
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& log,
                                           const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : log)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

int OpenDescriptors() {
  int n = 0;
  // The count includes "." and ".." and the descriptor opendir holds. Two calls made the same way
  // differ only by what really changed.
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

std::vector<int> ChildProcesses() {
  std::vector<int> children;
  DIR* d = opendir("/proc");
  if (!d) return children;
  while (const dirent* e = readdir(d)) {
    // atoi gives 0 for names that are not numbers, such as "self", so those entries are skipped.
    const int pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    // Any process of the machine may end while it is looked at: then it is not ours.
    const int fd =
        open(("/proc/" + std::string(e->d_name) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char stat[512];
    // At most 511 bytes are read, which leaves room for the terminator written below.
    const ssize_t n = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (n <= 0) continue;
    stat[n] = '\0';
    // pid (name) state ppid ...: the name may hold anything, up to the last ')'.
    const char* close = std::strrchr(stat, ')');
    char state = 0;
    int parent = 0;
    if (close && std::sscanf(close + 1, " %c %d", &state, &parent) == 2 && parent == getpid())
      children.push_back(pid);
  }
  closedir(d);
  return children;
}

FifoWatch::FifoWatch(std::string path)
    : events_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), thread_([this, path] {
        // Every few milliseconds: a stuck reader waits no longer than that.
        while (!stop_) {
          // On a FIFO, a non-blocking write open fails while no reader has it open. A success
          // therefore means a reader was there, and that open now lets the reader go on.
          if (const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
            freed_ = true;
            close(fd);
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      }) {
  // ADD_FAILURE marks the test failed but lets construction finish, so the destructor still stops
  // the thread.
  if (events_ < 0 || inotify_add_watch(events_, path.c_str(), IN_OPEN) < 0)
    ADD_FAILURE() << "cannot watch " << path << ": " << std::strerror(errno);
}

FifoWatch::~FifoWatch() {
  // stop_ must be set before the join, or the loop never ends.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (events_ >= 0) close(events_);
}

bool FifoWatch::Opened() {
  // The writer's own open is seen only when a reader had the FIFO open.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  char buf[4096];
  // The inotify descriptor is non-blocking, so read gives -1 when no event was recorded. Any byte
  // read means an open was seen; freed_ covers a reader that the writer let go.
  return freed_ || (events_ >= 0 && read(events_, buf, sizeof buf) > 0);
}

}  // namespace qtest
