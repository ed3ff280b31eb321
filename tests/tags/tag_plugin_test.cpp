// The tag plugin over real files of every kind a folder can hold.
#include "platform/plugins/tags/tag_plugin.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/folder_item.h"
#include "support/audio_fixtures.h"
#include "support/hostile_corpus.h"
#include "support/scan_support.h"

namespace {

using qtest::AudioFormat;
using qtest::ScratchFolder;
using qtest::TagLine;

// Checks the tag plugin end to end by writing real files into a fresh scratch folder and reading
// them back through TagLine, whose expected output is "title - artist", " - " when both fields are
// empty, or "nil" when no tag is read. SetUp binds the program's plugins before each test so that
// the plugin classes can be found. Later tests go below TagLine to the runtime objects: they build
// a TagLibFileRefExt by hand and count open descriptors and live objects to show that a read
// releases what it took.
class TagPlugin : public ::testing::Test {
 protected:
  void SetUp() override { qtest::BindProgramPlugins(); }
  ScratchFolder dir;
};

// Each format gets a title that carries its own name, so a wrong result points to that format. The
// accented and Japanese text checks that non-ASCII title and artist come back as the same UTF-8.
TEST_F(TagPlugin, ReadsTitleAndArtistOfEveryFormatAsUtf8) {
  for (const qtest::AudioFormatInfo& f : qtest::AllAudioFormats()) {
    SCOPED_TRACE(f.name);
    const std::string path = dir / (std::string("song") + f.extension);
    qtest::WriteTaggedAudio(path, f.format, std::string("Grüße aus ") + f.name, "Émile & 日本");
    EXPECT_EQ(TagLine(path), std::string("Grüße aus ") + f.name + " - Émile & 日本");
  }
}

// An untagged file still has a tag with empty fields, so the line is " - " and not "nil".
TEST_F(TagPlugin, UntaggedAudioHasAnEmptyTag) {
  for (const qtest::AudioFormatInfo& f : qtest::AllAudioFormats()) {
    SCOPED_TRACE(f.name);
    const std::string path = dir / (std::string("plain") + f.extension);
    qtest::WriteAudio(path, f.format);
    EXPECT_EQ(TagLine(path), " - ");
  }
}

// The rename drops the extension, so "T - A" can only come from recognising FLAC by the bytes in
// the file.
TEST_F(TagPlugin, FormatComesFromTheContentWhenTheExtensionSaysNothing) {
  qtest::WriteTaggedAudio(dir / "song.flac", AudioFormat::Flac, "T", "A");
  ASSERT_EQ(rename((dir / "song.flac").c_str(), (dir / "song").c_str()), 0);
  EXPECT_EQ(TagLine(dir / "song"), "T - A");
}

// Each of these must give "nil": text under audio extensions, an empty file, a file only four
// bytes long, a directory, a dangling link, a name never created, and /dev/null.
TEST_F(TagPlugin, WhatHasNoReadableTagGivesNil) {
  qtest::WriteText(dir / "notes.txt", "just some words\n");
  qtest::WriteText(dir / "fake.mp3", "this is text, not MPEG audio\n");
  qtest::WriteText(dir / "fake.m4a", "neither is this\n");
  qtest::WriteText(dir / "empty.wav", "");
  qtest::WriteText(dir / "cut.flac", "fLaC");
  mkdir((dir / "folder.mp3").c_str(), 0755);
  // Nothing is ever written at missing.mp3, so this link points nowhere.
  symlink((dir / "missing.mp3").c_str(), (dir / "dangling.mp3").c_str());
  for (const char* name : {"notes.txt", "fake.mp3", "fake.m4a", "empty.wav", "cut.flac",
                           "folder.mp3", "dangling.mp3", "never-there.mp3"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(TagLine(dir / name), "nil");
  }
  EXPECT_EQ(TagLine("/dev/null"), "nil");
}

// A FIFO opened for reading can wait for a writer indefinitely. Opened() staying false shows that
// the plugin gave "nil" for both special files without ever opening the pipe.
TEST_F(TagPlugin, SpecialFilesNeitherBlockNorGiveATag) {
  ASSERT_EQ(mkfifo((dir / "pipe.mp3").c_str(), 0644), 0);
  qtest::FifoWatch fifo(dir / "pipe.mp3");
  const int sock = qtest::BoundSocket(dir.Path(), "sock.mp3");
  ASSERT_GE(sock, 0);

  EXPECT_EQ(TagLine(dir / "pipe.mp3"), "nil");
  EXPECT_EQ(TagLine(dir / "sock.mp3"), "nil");
  EXPECT_FALSE(fifo.Opened());
  close(sock);
}

TEST_F(TagPlugin, ASymbolicLinkToAnAudioFileIsRead) {
  qtest::WriteTaggedAudio(dir / "real.wav", AudioFormat::Wav, "Linked", "Artist");
  // The target is relative, so it resolves next to link.wav inside the scratch folder.
  ASSERT_EQ(symlink("real.wav", (dir / "link.wav").c_str()), 0);
  EXPECT_EQ(TagLine(dir / "link.wav"), "Linked - Artist");
}

TEST_F(TagPlugin, TheTagOutlivesItsFileReferenceAndTheFileIsClosedOnceRead) {
  qtest::WriteTaggedAudio(dir / "a.ogg", AudioFormat::OggVorbis, "Kept", "Still");
  ASSERT_EQ(TagLine(dir / "a.ogg"), "Kept - Still");  // the worker's socket is open from now on
  // Both baselines are taken after a first read, so the later equalities measure only what this
  // test opens and creates.
  const int before = qtest::OpenDescriptors();
  const long objects = rt::LiveObjectCount();
  rt::Ref<rt::TagLibTagExt> tag;
  {
    // The object is made through the runtime and then held by a typed Ref. Resetting made leaves
    // ref and, later, tag as the test's only holders.
    rt::Ref<rt::Object> made = rt::RuntimeNewObject(rt::TagLibFileRefExt::__Lookup());
    rt::Ref<rt::TagLibFileRefExt> ref(static_cast<rt::TagLibFileRefExt*>(made.get()));
    made.reset();
    rt::Ref<rt::FolderItem> file = rt::FolderItem::FromPath(dir / "a.ogg");
    rt::TagLibFileRefExt::Constructor(ref.get(), file.get());
    // Construction alone leaves the descriptor count unchanged.
    EXPECT_EQ(qtest::OpenDescriptors(), before);
    tag = rt::TagLibFileRefExt::tags(ref.get());
    ASSERT_TRUE(tag);
  }
  // By now ref and file are out of scope. The tag must still give its fields, and the object count
  // matching after tag.reset shows that nothing else stayed alive.
  EXPECT_EQ(qtest::OpenDescriptors(), before);
  EXPECT_EQ(rt::TagLibTagExt::Title(tag.get()).Std(), "Kept");
  EXPECT_EQ(rt::TagLibTagExt::Artist(tag.get()).Std(), "Still");
  tag.reset();
  EXPECT_EQ(rt::LiveObjectCount(), objects);
}

TEST_F(TagPlugin, ManyReferencesInARowLeaveNoDescriptorOpen) {
  qtest::WriteTaggedAudio(dir / "a.mp3", AudioFormat::Mp3, "T", "A");
  qtest::WriteText(dir / "b.mp3", "text");
  ASSERT_EQ(TagLine(dir / "a.mp3"), "T - A");  // the worker's socket is open from now on
  const int before = qtest::OpenDescriptors();
  // There are 200 rounds of a readable file and an unreadable one, so a descriptor leaked on
  // either path would show up as a higher count at the end.
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(TagLine(dir / "a.mp3"), "T - A");
    ASSERT_EQ(TagLine(dir / "b.mp3"), "nil");
  }
  EXPECT_EQ(qtest::OpenDescriptors(), before);
}

// A null self raises NilObjectException, while a reference built on a nil file is accepted and
// only its tags come back nil.
TEST_F(TagPlugin, NilObjectsRaiseAndANilFileHasNoTag) {
  using qtest::RaisedClass;
  EXPECT_EQ(RaisedClass([] { rt::TagLibFileRefExt::Constructor(nullptr, nullptr); }),
            "NilObjectException");
  EXPECT_EQ(RaisedClass([] { rt::TagLibFileRefExt::tags(nullptr); }), "NilObjectException");
  EXPECT_EQ(RaisedClass([] { rt::TagLibTagExt::Title(nullptr); }), "NilObjectException");
  rt::Ref<rt::Object> made = rt::RuntimeNewObject(rt::TagLibFileRefExt::__Lookup());
  auto* ref = static_cast<rt::TagLibFileRefExt*>(made.get());
  rt::TagLibFileRefExt::Constructor(ref, nullptr);
  EXPECT_FALSE(rt::TagLibFileRefExt::tags(ref));
}

}  // namespace
