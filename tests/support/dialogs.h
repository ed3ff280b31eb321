// Answers the real dialogs a prompt opens, as a user would.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>

namespace qtest {

// A request for the dialog the next prompt opens. It goes stale once a later one is made or
// its test has ended: a stale request never runs its check, whose references may be gone.
class DialogRequest {
 public:
  DialogRequest();  // the latest from now on
  bool Stale() const;
  std::string TestName() const;

 private:
  const ::testing::TestInfo* test_;
  long long started_;
  unsigned long serial_;
};

// How long a dialog may stay open before its test fails and closes it. It only bounds a
// check that never answers the dialog, so it is far above what a slow machine takes.
constexpr int kDialogLimitMs = 30000;

// Runs check on the modal dialog the next prompt opens, once it is up: the prompt's own loop
// runs it. A dialog still open kDialogLimitMs later fails the test and is closed, so no test
// waits on it forever.
template <class Dialog>
void WhenShown(const std::function<void(Dialog*)>& check) {
  const DialogRequest asked;
  QTimer::singleShot(0, QCoreApplication::instance(), [check, asked] {
    if (asked.Stale()) {  // its prompt has passed without a dialog
      ADD_FAILURE() << "a prompt in " << asked.TestName() << " opened no dialog";
      return;
    }
    QPointer<Dialog> d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!d) {
      ADD_FAILURE() << "no modal dialog of the expected kind";
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
      return;
    }
    QTimer::singleShot(kDialogLimitMs, d, [d] {
      if (!d->isVisible()) return;
      ADD_FAILURE() << "the dialog was still open " << kDialogLimitMs / 1000
                    << " s after it showed";
      QMetaObject::invokeMethod(d, "reject");
    });
    check(d);
  });
}

void PressReturn(QWidget* w);

// Types the path into the chooser's name field and presses Return.
void TypeAndPressReturn(QFileDialog* d, const QString& path);

}  // namespace qtest
