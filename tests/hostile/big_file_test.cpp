// Big files through the tag plugin: one that holds no audio is given up after a bounded
// amount of reading, whatever its format claims, well before the worker's limits would end
// it; one that is real audio still reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/scan_support.h"

namespace {

using qtest::AudioFormat;
using qtest::TagLine;

constexpr off_t kGiB = off_t{1} << 30;

// Bytes the processes have read through system calls so far.
long long BytesRead(const std::vector<int>& processes) {
  long long sum = 0;
  for (int pid : processes) {
    FILE* io = std::fopen(("/proc/" + std::to_string(pid) + "/io").c_str(), "re");
    if (!io) continue;
    char key[64];
    long long value = 0;
    while (std::fscanf(io, "%63s %lld", key, &value) == 2)
      if (std::strcmp(key, "rchar:") == 0) sum += value;
    std::fclose(io);
  }
  return sum;
}

void Extend(const std::string& path, off_t size) {
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(ftruncate(fd, size), 0) << path;
  close(fd);
}

class BigFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    qtest::BindProgramPlugins();
    // The worker that reads the files below.
    qtest::WriteTaggedAudio(dir / "first.mp3", AudioFormat::Mp3, "T", "A");
    ASSERT_EQ(TagLine(dir / "first.mp3"), "T - A");
  }
  // The tag line of path, failing when the worker that read it read more than a bounded
  // amount, or did not survive it.
  std::string ReadBounded(const std::string& path) {
    const std::vector<int> workers = qtest::ChildProcesses();
    EXPECT_EQ(workers.size(), 1u);
    const long long before = BytesRead(workers);
    std::string line = TagLine(path);
    EXPECT_LT(BytesRead(workers) - before, 512ll << 20) << path << " was read too far";
    EXPECT_EQ(qtest::ChildProcesses(), workers) << "the worker did not survive " << path;
    return line;
  }
  qtest::ScratchFolder dir;
};

TEST_F(BigFiles, FourGibibytesOfNothingAreGivenUpWhateverTheName) {
  for (const char* ext : {".mp3", ".flac", ".ogg", ".opus", ".m4a", ".wav", ".aiff", ".spx", ".ape",
                          ".wv", ".mp4", ""}) {
    SCOPED_TRACE(ext);
    const std::string path = dir / (std::string("zeros") + ext);
    Extend(path, 4 * kGiB);
    EXPECT_EQ(ReadBounded(path), "nil");
    unlink(path.c_str());
  }
}

TEST_F(BigFiles, ARealStartFollowedByGibibytesOfNothingIsReadOnlySoFar) {
  for (const qtest::AudioFormatInfo& f : qtest::AllAudioFormats()) {
    SCOPED_TRACE(f.name);
    const std::string path = dir / (std::string("start") + f.extension);
    qtest::WriteTaggedAudio(path, f.format, "T", "A");
    Extend(path, 4 * kGiB);
    const std::string line = ReadBounded(path);
    EXPECT_TRUE(line == "nil" || line == "T - A") << line;
    unlink(path.c_str());
  }
}

// Three GiB of silence (a hole in the file) with the tag after it, where TagLib puts it.
TEST_F(BigFiles, AHugeWaveWithItsTagAtTheEndReads) {
  const std::string path = dir / "long.wav";
  qtest::WriteLongSilentWav(path, 3u << 30);
  qtest::WriteTag(path, "Long", "Quiet");
  EXPECT_EQ(ReadBounded(path), "Long - Quiet");
}

// A cover picture is read whole; pictures of several MiB are common.
TEST_F(BigFiles, TagsWithABigPictureRead) {
  const TagLib::ByteVector picture(12 << 20, '\x5A');
  {
    const std::string path = dir / "cover.mp3";
    qtest::WriteTaggedAudio(path, AudioFormat::Mp3, "Pictured", "Mp3");
    TagLib::MPEG::File file(path.c_str());
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setMimeType("image/jpeg");
    frame->setPicture(picture);
    file.ID3v2Tag(true)->addFrame(frame);
    ASSERT_TRUE(file.save());
  }
  {
    const std::string path = dir / "cover.flac";
    qtest::WriteTaggedAudio(path, AudioFormat::Flac, "Pictured", "Flac");
    TagLib::FLAC::File file(path.c_str());
    auto* flacPicture = new TagLib::FLAC::Picture;
    flacPicture->setMimeType("image/png");
    flacPicture->setData(picture);
    file.addPicture(flacPicture);
    ASSERT_TRUE(file.save());
  }
  EXPECT_EQ(ReadBounded(dir / "cover.mp3"), "Pictured - Mp3");
  EXPECT_EQ(ReadBounded(dir / "cover.flac"), "Pictured - Flac");
}

}  // namespace
