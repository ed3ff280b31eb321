// Small real audio files built byte by byte (silence, a tenth of a second or so), tagged
// with TagLib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace qtest {

enum class AudioFormat { Wav, Aiff, Mp3, Flac, OggVorbis, Opus, M4a };

struct AudioFormatInfo {
  AudioFormat format;
  const char* name;
  const char* extension;  // with its dot
};
const std::vector<AudioFormatInfo>& AllAudioFormats();

// Writes an untagged file of the format; the bytes are a valid stream TagLib reads.
void WriteAudio(const std::string& path, AudioFormat format);
// Sets the file's title and artist through TagLib; fails the test when TagLib cannot.
void WriteTag(const std::string& path, const std::string& title, const std::string& artist);
// Both: an audio file of the format carrying the tag.
void WriteTaggedAudio(const std::string& path, AudioFormat format, const std::string& title,
                      const std::string& artist);

void WriteText(const std::string& path, const std::string& text);
// An untagged 8 kHz mono WAV whose data chunk of dataBytes is a hole: gigabytes of silence
// that take no room on disk.
void WriteLongSilentWav(const std::string& path, uint32_t dataBytes);
// The whole file; empty when it cannot be read.
std::string ReadBytes(const std::string& path);

}  // namespace qtest
