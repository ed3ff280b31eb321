#include "support/dialogs.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace qtest {

namespace {

unsigned long gLatestRequest = 0;

const ::testing::TestInfo* CurrentTest() {
  return ::testing::UnitTest::GetInstance()->current_test_info();
}

// When the test's current run started: the same test runs again under --gtest_repeat.
long long StartOf(const ::testing::TestInfo* test) {
  return test ? static_cast<long long>(test->result()->start_timestamp()) : 0;
}

}  // namespace

DialogRequest::DialogRequest()
    : test_(CurrentTest()), started_(StartOf(test_)), serial_(++gLatestRequest) {}

bool DialogRequest::Stale() const {
  return serial_ != gLatestRequest || CurrentTest() != test_ || StartOf(test_) != started_;
}

std::string DialogRequest::TestName() const {
  return test_ ? std::string(test_->test_suite_name()) + "." + test_->name() : "no test";
}

void PressReturn(QWidget* w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
}

void TypeAndPressReturn(QFileDialog* d, const QString& path) {
  auto* name = d->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  name->setText(path);
  PressReturn(name);
}

}  // namespace qtest
