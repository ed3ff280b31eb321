// Without its tag reader the program says so once, plainly, and every entry then gets
// "Failed to read file."; it never reads a tag in its own process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/plugins/appearance/bevel_button.h"
#include "support/audio_fixtures.h"
#include "support/harness.h"
#include "support/scan_support.h"
#include "window/window1.h"

// The child is given this process's environment unchanged.
extern char** environ;

namespace {

using Lines = std::vector<std::string>;
constexpr const char* kFailed = "Failed to read file.";

// Run by the test below, from a copy of this program with no libexec folder beside it.
TEST(MissingWorkerChild, DISABLED_ScansWithoutItsWorker) {
  qtest::ScratchFolder dir;
  qtest::WriteTaggedAudio(dir / "a.mp3", qtest::AudioFormat::Mp3, "A", "a");
  qtest::WriteTaggedAudio(dir / "b.wav", qtest::AudioFormat::Wav, "B", "b");
  qtest::EnsureQtApplication();
  qtest::ScriptedPrompter prompter;
  prompter.folderAnswers.push_back({dir.Path()});
  std::string text;
  // Runs the program with the body as its action. The text stays empty because no tag is read in
  // this process.
  const qtest::RunResult run = qtest::RunProgram([&] {
    rt::Ref<rt::Window> w = qtest::MainWindow();
    ASSERT_TRUE(w);
    rt::RaiseEvent(quorvane::Window1::BevelButton1(w.get()).get(), rt::BevelButton::Action);
    text = qtest::Text(w.get());
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(text, "");
  // The first message reports the tag reader. Then each of the two entries gets one failure
  // message.
  ASSERT_EQ(prompter.messages.size(), 3u);
  EXPECT_NE(prompter.messages[0].find("tag reader"), std::string::npos) << prompter.messages[0];
  EXPECT_NE(prompter.messages[0].find("could not start"), std::string::npos);
  EXPECT_EQ(Lines(prompter.messages.begin() + 1, prompter.messages.end()), Lines(2, kFailed));
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search restarts one byte past each match, so overlapping matches are counted too.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(MissingWorker, TheProgramSaysSoOnceAndNoEntryReads) {
  qtest::ScratchFolder dir;
  ASSERT_EQ(mkdir((dir / "bin").c_str(), 0755), 0);
  char self[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string copy = dir / "bin/test_tag_reader";
  // A hard link is tried first, and the file is copied when no link can be made, as across file
  // systems.
  if (link(self, copy.c_str()) != 0) std::filesystem::copy_file(self, copy);

  const std::string output = dir / "output";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output goes to the file, and standard error is duplicated onto it, so
  // both land in the file.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The filter picks only the child test, and the second flag is needed because that test's name
  // starts with DISABLED_.
  char filter[] = "--gtest_filter=MissingWorkerChild.*",
       disabled[] = "--gtest_also_run_disabled_tests";
  char* argv[] = {const_cast<char*>(copy.c_str()), filter, disabled, nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, copy.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string said = qtest::ReadBytes(output);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_EQ(Count(said, "[  PASSED  ] 1 test"), 1u) << said;
  // Exactly one report is expected, although the folder holds two entries.
  EXPECT_EQ(Count(said, "quorvane: Tags cannot be read: the tag reader"), 1u) << said;
}

}  // namespace
