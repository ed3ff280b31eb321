// TagLib over a descriptor: only what was handed over is read, through a bounded stream;
// structures TagLib would recurse into without end are refused first, and a file without
// audio has no tag.
#include "tag_reader/read_tag.h"

#include <strings.h>
#include <taglib/apetag.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/trueaudiofile.h>
#include <taglib/wavfile.h>

#include <cstring>
#include <memory>

#include "tag_reader/descriptor_stream.h"
#include "tag_reader/nesting_guard.h"

namespace tag_reader {

namespace {

// TagLib takes many files that merely carry the right extension; audio is what tells a real
// one. An MP4 track of sound counts even when TagLib does not decode its codec (Opus, FLAC or
// AC-3 in MP4 give no sample rate).
bool HasAudio(const TagLib::FileRef& ref, const Mp4Layout& mp4) {
  if (ref.isNull() || !ref.tag()) return false;
  const TagLib::AudioProperties* p = ref.audioProperties();
  // An MP3 read without its properties: TagLib would give them as soon as it finds a frame.
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file()); mpeg && !p)
    return mpeg->firstFrameOffset() >= 0;
  if (p && (p->sampleRate() > 0 || p->channels() > 0)) return true;
  return mp4.soundTrack && dynamic_cast<TagLib::MP4::File*>(ref.file());
}

// Whether TagLib would read the file as MPEG: by its name, which it tries first, or, when
// the name says nothing it knows, by its content, where it asks MPEG first.
bool ReadsAsMpeg(DescriptorStream& stream) {
  const char* dot = std::strrchr(stream.name(), '.');
  if (dot && strcasecmp(dot, ".mp3") == 0) return true;
  static const TagLib::StringList known = [] {
    TagLib::StringList upper;
    for (const TagLib::String& e : TagLib::FileRef::defaultFileExtensions())
      upper.append(e.upper());
    return upper;
  }();
  if (dot && known.contains(TagLib::String(dot + 1).upper())) return false;
  return TagLib::MPEG::File::isSupported(&stream);
}

std::unique_ptr<TagLib::FileRef> Read(DescriptorStream& stream) {
  // TagLib's MPEG reader times the stream by searching back from its end for the last frame,
  // byte by byte: most of what a scan of MP3s spends in TagLib, and past a big file's end
  // of zeros more than a worker's time. Only the tag is wanted here, and whether there is
  // audio at all, which the first frame tells.
  if (ReadsAsMpeg(stream)) {
    stream.LimitSearchForMpeg();
    return std::make_unique<TagLib::FileRef>(
        new TagLib::MPEG::File(&stream, TagLib::ID3v2::FrameFactory::instance(), false));
  }
  return std::make_unique<TagLib::FileRef>(&stream, true, TagLib::AudioProperties::Average);
}

// Empty fields filled from the tag most tools write where TagLib 1.13 reads another: RIFF
// INFO in a WAV (TagLib gives its ID3v2 tag), APEv2 at the end of a TrueAudio file (TagLib
// reads only ID3 there).
void FillIn(TagLib::File& file, TagLib::String& title, TagLib::String& artist) {
  if (!title.isEmpty() && !artist.isEmpty()) return;
  auto fill = [&](const TagLib::Tag& tag) {
    if (title.isEmpty()) title = tag.title();
    if (artist.isEmpty()) artist = tag.artist();
  };
  if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(&file)) {
    fill(*wav->InfoTag());
  } else if (auto* tta = dynamic_cast<TagLib::TrueAudio::File*>(&file)) {
    const long footer = tta->length() - (tta->hasID3v1Tag() ? 128 : 0) - 32;
    if (footer < 0) return;
    tta->seek(footer);
    if (tta->readBlock(8) == "APETAGEX") fill(TagLib::APE::Tag(tta, footer));
  }
}

}  // namespace

std::optional<TagText> ReadTagText(int fd, const std::string& fileName, int64_t length) {
  // Nothing to read; TagLib's Musepack and tracker readers would still report a stream.
  if (fd < 0 || length <= 0) return std::nullopt;
  DescriptorStream stream(fd, fileName, static_cast<long>(length));
  const Mp4Layout mp4 = WalkMp4Atoms(stream);
  if (!mp4.sane) return std::nullopt;
  std::unique_ptr<TagLib::FileRef> ref = Read(stream);
  bool audio = HasAudio(*ref, mp4);  // for an MP3, a search: asked once
  // The extension's reader found no audio: TagLib's detection by content gets its turn (an
  // M4A named .mp3), with bounds of its own.
  if (!audio && !stream.Refused() && stream.ForgetExtension()) {
    ref.reset();
    ref = Read(stream);
    audio = HasAudio(*ref, mp4);
  }
  if (stream.Refused() || !audio) return std::nullopt;
  const TagLib::Tag* tag = ref->tag();
  if (!tag) return std::nullopt;
  TagLib::String title = tag->title(), artist = tag->artist();
  FillIn(*ref->file(), title, artist);
  return TagText{title.to8Bit(true), artist.to8Bit(true)};
}

}  // namespace tag_reader
