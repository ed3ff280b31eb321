// The folder chooser, the open-file dialog and the message box: the plugin's object over
// the prompter seam, and the real Qt dialogs behind the default prompter.
#include "support/dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "platform/plugins/folder_chooser/open_dialog.h"
#include "platform/ui/prompter.h"
#include "support/audio_fixtures.h"
#include "support/harness.h"
#include "support/scan_support.h"

namespace {

using Lines = std::vector<std::string>;
using qtest::ScratchFolder;

// Makes the chooser through the runtime's object creation from the class's lookup entry, as the
// program would, then narrows the returned Ref to the plugin class.
rt::Ref<rt::OpenDialogExt> NewChooser() {
  rt::Ref<rt::Object> made = rt::RuntimeNewObject(rt::OpenDialogExt::__Lookup());
  return rt::Ref<rt::OpenDialogExt>(static_cast<rt::OpenDialogExt*>(made.get()));
}

TEST(OpenDialogExt, GivesBackWhatTheChooserGaveOneItemUnlessMoreAreAllowed) {
  qtest::BindProgramPlugins();
  qtest::ScriptedPrompter prompter;
  for (bool multiple : {false, true}) {
    SCOPED_TRACE(multiple);
    rt::Ref<rt::OpenDialogExt> chooser = NewChooser();
    rt::OpenDialogExt::SetMultipleSelection(chooser.get(), multiple);
    // The same two-folder answer is given in both passes; with single selection the chooser object
    // keeps only the first, "/tmp", so FileCount is 1.
    prompter.folderAnswers.push_back({"/tmp", "/usr"});
    rt::OpenDialogExt::ShowDialog(chooser.get());
    EXPECT_EQ(rt::OpenDialogExt::FileCount(chooser.get()), multiple ? 2 : 1);
    rt::Ref<rt::FolderItem> first = rt::OpenDialogExt::Files(chooser.get(), 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->NativePath(), "/tmp");
    // Files is indexed from 0: index 1 holds "/usr" only when multiple selection is on.
    EXPECT_EQ(static_cast<bool>(rt::OpenDialogExt::Files(chooser.get(), 1)), multiple);
    // Indices below 0 or at the count give nil rather than raising.
    EXPECT_FALSE(rt::OpenDialogExt::Files(chooser.get(), -1));
    EXPECT_FALSE(rt::OpenDialogExt::Files(chooser.get(), 2));
  }
  // A fresh chooser, shown after the loop has pushed no further answer, so it is closed without a
  // choice.
  rt::Ref<rt::OpenDialogExt> closed = NewChooser();
  rt::OpenDialogExt::ShowDialog(closed.get());  // no answer: closed without a choice
  EXPECT_EQ(rt::OpenDialogExt::FileCount(closed.get()), 0);
  EXPECT_FALSE(rt::OpenDialogExt::Files(closed.get(), 0));
}

TEST(OpenDialogExt, ANilChooserRaisesOnEveryMember) {
  qtest::BindProgramPlugins();
  const std::vector<std::function<void()>> members = {
      [] { rt::OpenDialogExt::SetShowHiddenFiles(nullptr, false); },
      [] { rt::OpenDialogExt::SetPromptText(nullptr, "p"); },
      [] { rt::OpenDialogExt::SetWindowTitle(nullptr, "t"); },
      [] { rt::OpenDialogExt::SetAllowFolderSelection(nullptr, true); },
      [] { rt::OpenDialogExt::ShowDialog(nullptr); },
      [] { rt::OpenDialogExt::FileCount(nullptr); },
      [] { rt::OpenDialogExt::Files(nullptr, 0); },
  };
  // RaisedClass runs the call and gives the class name of what it raised, so each of the seven
  // members must raise NilObjectException on a nil chooser.
  for (const auto& m : members) EXPECT_EQ(qtest::RaisedClass(m), "NilObjectException");
}

// Opens folder in the dialog and gives the names it lists there, once its model has read
// the whole folder: the model reports each folder read, after the rows it found in it.
Lines Listed(QFileDialog* d, const QString& folder) {
  // The file system model is a child of the non-native dialog; a one-line placeholder is returned
  // so a failed comparison prints a readable value.
  auto* model = d->findChild<QFileSystemModel*>();
  if (!model) return {"<no model>"};
  const QString wanted = QDir::cleanPath(folder);
  bool read = false;
  QEventLoop wait;
  // The connection is made before setDirectory starts the read, so a load that finishes quickly is
  // not missed; paths are compared cleaned so a trailing slash does not count as a different
  // folder.
  QObject::connect(model, &QFileSystemModel::directoryLoaded, &wait, [&](const QString& path) {
    if (QDir::cleanPath(path) != wanted) return;  // a folder above it, say
    read = true;
    wait.quit();
  });
  d->setDirectory(folder);
  QTimer deadline;  // bounds a failure only
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &wait, &QEventLoop::quit);
  // 20000 ms, the 20 s named in the failure line below.
  deadline.start(20000);
  // The wait is skipped when the signal already came before the loop could start.
  if (!read) wait.exec();
  if (!read) return {"<the folder was not read within 20 s>"};
  // The folder's index in the model; its child rows are the entries the dialog shows there.
  const QModelIndex parent = model->index(folder);
  Lines names;
  for (int i = 0; i < model->rowCount(parent); ++i)
    names.push_back(model->index(i, 0, parent).data().toString().toStdString());
  // Sorted, so the model's own row order does not matter to the comparison.
  std::sort(names.begin(), names.end());
  return names;
}

// The settings the program's scan gives the chooser, as the FolderScan test checks them, so the
// real dialog is tried with the same request.
rt::FolderRequest ScanRequest() {
  rt::FolderRequest r;
  r.windowTitle = "This is a window title.";
  r.promptText = "Select one folder:";
  r.actionButtonLabel = "Open folders";
  r.cancelButtonLabel = "no, thanks.";
  r.clientName = "Client Name?";
  r.showHiddenFiles = false;
  r.multipleSelection = false;
  r.allowFolderSelection = true;
  r.allowFileSelection = false;
  return r;
}

TEST(QtFolderChooser, ShowsEverySettingAndGivesTheFolderTypedIn) {
  qtest::EnsureQtApplication();
  ScratchFolder dir;
  // One visible folder, one hidden folder and one file: with folders only and hidden entries off,
  // "Music" alone should be listed.
  ASSERT_EQ(mkdir((dir / "Music").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / ".hidden").c_str(), 0755), 0);
  qtest::WriteText(dir / "song.mp3", "x");
  const QString folder = QString::fromStdString(dir.Path());
  qtest::WhenShown<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->windowTitle().toStdString(), "This is a window title.");
    // The non-native dialog is what makes the labels, button box and views below findable as child
    // widgets.
    EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(d->labelText(QFileDialog::Accept).toStdString(), "Open folders");
    EXPECT_EQ(d->labelText(QFileDialog::Reject).toStdString(), "no, thanks.");
    auto* box = d->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    // The cancel label must reach the button itself as well as the dialog's Reject label.
    EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text().toStdString(), "no, thanks.");
    auto* prompt = d->findChild<QLabel*>("promptLabel");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text().toStdString(), "Select one folder:");
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_FALSE(d->filter() & QDir::Hidden);
    // Both the list and the detail view must refuse a second pick, since the request has multiple
    // selection off.
    for (QAbstractItemView* view : d->findChildren<QAbstractItemView*>())
      if (view->objectName() == "listView" || view->objectName() == "treeView") {
        EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
      }
    EXPECT_EQ(Listed(d, folder), Lines{"Music"});
    // Typing the path and pressing Return accepts the dialog with that folder.
    qtest::TypeAndPressReturn(d, folder + "/Music");
  });
  EXPECT_EQ(rt::QtPrompter().ChooseItems(ScanRequest()), Lines{dir / "Music"});
}

TEST(QtFolderChooser, CancelGivesNothingAndHiddenEntriesShowWhenAsked) {
  qtest::EnsureQtApplication();
  ScratchFolder dir;
  ASSERT_EQ(mkdir((dir / ".hidden").c_str(), 0755), 0);
  rt::FolderRequest r = ScanRequest();
  // Hidden entries asked for: the one hidden folder must now be listed.
  r.showHiddenFiles = true;
  const QString folder = QString::fromStdString(dir.Path());
  qtest::WhenShown<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(Listed(d, folder), Lines{".hidden"});
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  EXPECT_TRUE(rt::QtPrompter().ChooseItems(r).empty());
}

TEST(QtOpenFileDialog, ListsOnlyFilesOfTheNamedTypes) {
  qtest::EnsureQtApplication();
  ScratchFolder dir;
  for (const char* name : {"a.mp3", "b.M4A", "c.txt", "d.wav"}) qtest::WriteText(dir / name, "x");
  const QString folder = QString::fromStdString(dir.Path());
  rt::OpenFileRequest request{"audio/mp3;audio/x-m4a;audio/x-m4a;", {".mp3", ".m4a"}};
  qtest::WhenShown<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
    // The types are split at ";", the repeated type and the empty tail are dropped, and the
    // extensions become the patterns, so three types give "audio/mp3, audio/x-m4a (*.mp3 *.m4a)".
    EXPECT_EQ(d->nameFilters(), QStringList{"audio/mp3, audio/x-m4a (*.mp3 *.m4a)"});
    // "b.M4A" is listed, so the extension matches regardless of case; "c.txt" and "d.wav" are not.
    EXPECT_EQ(Listed(d, folder), (Lines{"a.mp3", "b.M4A"}));
    qtest::TypeAndPressReturn(d, folder + "/a.mp3");
  });
  EXPECT_EQ(rt::QtPrompter().ChooseOpenFile(request), std::optional<std::string>(dir / "a.mp3"));

  qtest::WhenShown<QFileDialog>([&](QFileDialog* d) {
    EXPECT_TRUE(Listed(d, folder).empty());  // no registered type: no file to pick
    d->reject();
  });
  // Rejecting the dialog gives no path at all, not an empty one.
  EXPECT_EQ(rt::QtPrompter().ChooseOpenFile({"audio/none;", {}}), std::nullopt);
}

TEST(QtMessageBox, ShowsTheTextModallyUntilDismissed) {
  qtest::EnsureQtApplication();
  std::string shown;
  qtest::WhenShown<QMessageBox>([&](QMessageBox* box) {
    shown = box->text().toStdString();
    box->accept();
  });
  // Message returns only after the box is accepted, so the text is read before the check below.
  rt::QtPrompter().Message("Failed to read file.");
  EXPECT_EQ(shown, "Failed to read file.");
}

}  // namespace
