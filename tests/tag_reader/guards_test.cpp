// What the tag reader's own bounds still refuse, and what the worker's limits let them read
// now: each reading of a file has bounds of its own, and an MP4 may hold millions of atoms.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "support/audio_fixtures.h"
#include "support/external_writers.h"
#include "support/mp3_bytes.h"
#include "support/scan_support.h"
#include "tag_reader/read_tag.h"

namespace {

using qtest::AudioFormat;
using qtest::TagLine;

uint32_t Be32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<unsigned char>(b[at + 3]);
}

// The atoms in bytes[from, to), the children of moof and traf counted too.
long Atoms(const std::string& bytes, size_t from, size_t to) {
  long n = 0;
  for (size_t at = from; at + 8 <= to;) {
    const uint32_t size = Be32(bytes, at);
    if (size < 8 || at + size > to) return -1;
    const std::string name = bytes.substr(at + 4, 4);
    n += 1 + (name == "moof" || name == "traf" ? Atoms(bytes, at + 8, at + size) : 0);
    at += size;
  }
  return n;
}

class ReaderGuards : public ::testing::Test {
 protected:
  void SetUp() override { qtest::BindProgramPlugins(); }
  qtest::ScratchFolder dir;
};

// ffmpeg's fragments of a third of a second, repeated to an hour's worth: TagLib keeps every
// atom in memory, and the walk before it once refused more than 2^20 of them. Read here by
// the parsing function itself: TagLib takes about a second of CPU time over them, which a
// worker on a slower machine (or under the sanitizers) may not be given.
TEST_F(ReaderGuards, AFragmentedRecordingOfOverAMillionAtomsReads) {
  if (!qtest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing (scripts/deps installs it)";
  const std::string made = dir / "made.m4a";
  ASSERT_TRUE(qtest::Ffmpeg({"-c:a", "aac", "-metadata", "title=Fragments", "-metadata",
                             "artist=Of An Hour", "-movflags", "+frag_every_frame+empty_moov"},
                            made));
  const std::string bytes = qtest::ReadBytes(made);
  ASSERT_EQ(bytes.substr(4, 4), "ftyp");
  const size_t moov = Be32(bytes, 0), fragments = moov + Be32(bytes, moov);
  ASSERT_EQ(bytes.substr(moov + 4, 4), "moov");
  const long perRound = Atoms(bytes, fragments, bytes.size());
  ASSERT_GT(perRound, 20) << "no fragments";
  std::ofstream out(dir / "hour.m4a", std::ios::binary);
  out << bytes.substr(0, fragments);
  long atoms = 2;
  for (; atoms < 1'100'000; atoms += perRound) out << bytes.substr(fragments);
  out.close();
  const int fd = open((dir / "hour.m4a").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  const std::optional<tag_reader::TagText> text =
      tag_reader::ReadTagText(fd, "hour.m4a", static_cast<int64_t>(st.st_size));
  close(fd);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->title + " - " + text->artist, "Fragments - Of An Hour");
}

// The reader the name picks searches the file for its own structure until its bounds stop it;
// the reading by content that follows has bounds of its own.
TEST_F(ReaderGuards, AFileUnderTheWrongNameReadsHoweverBig) {
  constexpr off_t kMiB = 1 << 20;
  // A WAV of 1 GiB of silence (a hole), its tag after the data, named .mp3.
  qtest::WriteLongSilentWav(dir / "wave.wav", 1u << 30);
  qtest::WriteTag(dir / "wave.wav", "Wave", "Named Mp3");
  ASSERT_EQ(rename((dir / "wave.wav").c_str(), (dir / "wave.mp3").c_str()), 0);
  EXPECT_EQ(TagLine(dir / "wave.mp3"), "Wave - Named Mp3");

  // An M4A of 100 MiB (a free atom, a hole), named .mp3.
  qtest::WriteTaggedAudio(dir / "movie.m4a", AudioFormat::M4a, "Movie", "Named Mp3");
  {
    std::ofstream out(dir / "movie.m4a", std::ios::binary | std::ios::app);
    out << std::string("\x06\x40\x00\x00", 4) + "free";  // 100 MiB
  }
  const off_t m4a = static_cast<off_t>(qtest::ReadBytes(dir / "movie.m4a").size());
  ASSERT_EQ(truncate((dir / "movie.m4a").c_str(), m4a - 8 + 100 * kMiB), 0);
  ASSERT_EQ(rename((dir / "movie.m4a").c_str(), (dir / "movie.mp3").c_str()), 0);
  EXPECT_EQ(TagLine(dir / "movie.mp3"), "Movie - Named Mp3");

  // An MP3 of 100 MiB: frames, a hole, frames; under the names of other formats.
  qtest::WriteTaggedAudio(dir / "song.mp3", AudioFormat::Mp3, "Song", "Misnamed");
  ASSERT_EQ(truncate((dir / "song.mp3").c_str(), 100 * kMiB), 0);
  {
    std::ofstream out(dir / "song.mp3", std::ios::binary | std::ios::app);
    out << qtest::MpegSilence(20000);
  }
  for (const char* name : {"song.flac", "song.ogg", "song.opus", "song.ape"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(link((dir / "song.mp3").c_str(), (dir / name).c_str()), 0);
    EXPECT_EQ(TagLine(dir / name), "Song - Misnamed");
  }
}

}  // namespace
