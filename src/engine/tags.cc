/*
 * Reads artist, title, year and genre from an audio file loaded wholly into memory. The container
 * is chosen by sniffing the bytes, not the path, and TagLib parses them through an in-memory
 * stream. A container with no reader here, or one TagLib rejects, gives false with a message;
 * missing fields stay empty.
 */
#include "engine/tags.h"

#include <taglib/aifffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevector.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>

#include <cctype>
#include <memory>
#include <vector>

#include "engine/format_sniffer.h"
#include "engine/memory_file.h"

namespace tw::engine {
namespace {

// Returns null for other Ogg kinds and unknown containers, which ReadTags reports as unreadable.
std::unique_ptr<TagLib::File> OpenTagFile(ContainerFormat format, TagLib::IOStream* stream) {
  // Audio properties are not needed: skipping them spares a scan of the audio data.
  switch (format) {
    case ContainerFormat::kMpegAudio:
      return std::make_unique<TagLib::MPEG::File>(stream, TagLib::ID3v2::FrameFactory::instance(),
                                                  false);
    case ContainerFormat::kOggVorbis:
      return std::make_unique<TagLib::Ogg::Vorbis::File>(stream, false);
    case ContainerFormat::kWav:
      return std::make_unique<TagLib::RIFF::WAV::File>(stream, false);
    case ContainerFormat::kAiff:
      return std::make_unique<TagLib::RIFF::AIFF::File>(stream, false);
    case ContainerFormat::kFlac:
      return std::make_unique<TagLib::FLAC::File>(stream, TagLib::ID3v2::FrameFactory::instance(),
                                                  false);
    case ContainerFormat::kOggOther:
    case ContainerFormat::kUnknown:
      break;
  }
  return nullptr;
}

// When a key holds several values, such as two artists, only the first is kept, converted to
// UTF-8.
std::string FirstValue(const TagLib::PropertyMap& properties, const char* key) {
  const auto it = properties.find(key);
  if (it == properties.end() || it->second.isEmpty()) return {};
  return it->second.front().to8Bit(true);
}

// Cuts the date only when it begins with exactly four digits. "1999-05-01" gives "1999", while
// "19990501" and "May 1999" come back unchanged.
std::string LeadingYear(const std::string& date) {
  size_t digits = 0;
  while (digits < date.size() && std::isdigit(static_cast<unsigned char>(date[digits]))) {
    ++digits;
  }
  return digits == 4 ? date.substr(0, 4) : date;
}

}  // namespace

bool ReadTags(const std::string& path, TrackTags* tags, std::string* error) {
  *tags = TrackTags();
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes, error)) return false;
  const ContainerFormat format = SniffFormat(bytes.data(), bytes.size());
  TagLib::ByteVectorStream stream(TagLib::ByteVector(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<unsigned int>(bytes.size())));
  // Declared after `stream`, so the file is destroyed before the stream it reads from.
  const std::unique_ptr<TagLib::File> file = OpenTagFile(format, &stream);
  // The sniffer can match a format whose bytes TagLib still rejects as invalid.
  if (!file || !file->isValid()) {
    if (error) *error = path + ": no tags readable (not a supported audio file)";
    return false;
  }
  // The property map is the one view that covers every tag kind alike, RIFF INFO included
  // (a WAV's tag() shows only its ID3 chunk).
  const TagLib::PropertyMap properties = file->properties();
  // An absent key gives an empty string, so a file without tags still returns true.
  tags->artist = FirstValue(properties, "ARTIST");
  tags->title = FirstValue(properties, "TITLE");
  tags->year = LeadingYear(FirstValue(properties, "DATE"));
  tags->genre = FirstValue(properties, "GENRE");
  return true;
}

}  // namespace tw::engine
