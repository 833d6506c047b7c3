/*
 * Picks a decoder for an audio file from its content, not from its name. OpenDecoder loads the
 * whole file, lets SniffFormat name the container and hands the bytes to the MPEG, Vorbis or
 * libsndfile decoder. Any failure comes back as one message prefixed with the path.
 * ProbeLengthSeconds returns the duration in seconds, or -1 on any failure.
 */
#include <utility>
#include <vector>

#include <sndfile.h>

#include "engine/decoder.h"
#include "engine/format_sniffer.h"
#include "engine/memory_file.h"
#include "engine/mpeg_decoder.h"
#include "engine/sndfile_decoder.h"
#include "engine/vorbis_decoder.h"

namespace tw::engine {

std::unique_ptr<Decoder> OpenDecoder(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  // The bytes are moved into the chosen decoder, so `bytes` must not be read after the switch.
  if (!ReadWholeFile(path, &bytes, error)) return nullptr;
  const ContainerFormat format = SniffFormat(bytes.data(), bytes.size());
  std::string message;
  std::unique_ptr<Decoder> decoder;
  switch (format) {
    case ContainerFormat::kMpegAudio:
      decoder = OpenMpegDecoder(std::move(bytes), &message);
      break;
    case ContainerFormat::kOggVorbis:
      decoder = OpenVorbisDecoder(std::move(bytes), &message);
      break;
    case ContainerFormat::kWav:
    case ContainerFormat::kAiff:
    case ContainerFormat::kFlac:
      decoder = OpenSndfileDecoder(std::move(bytes), &message);
      break;
    case ContainerFormat::kOggOther:
      message = "an Ogg stream that is not Vorbis";
      break;
    case ContainerFormat::kUnknown:
      message = "not a supported audio file (MPEG audio, Ogg Vorbis, WAV, AIFF or FLAC)";
      break;
  }
  if (!decoder && error) *error = path + ": " + message;
  return decoder;
}

double ProbeLengthSeconds(const std::string& path) {
  // The sniffer looks at the first few hundred kilobytes at most.
  std::vector<uint8_t> head;
  if (!ReadFileStart(path, 512 * 1024, &head, nullptr)) return -1.0;
  const ContainerFormat format = SniffFormat(head.data(), head.size());
  if (format == ContainerFormat::kWav || format == ContainerFormat::kAiff ||
      format == ContainerFormat::kFlac) {
    // WAV, AIFF and FLAC are measured from the header that libsndfile reads at open, without
    // decoding any samples.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return -1.0;
    sf_close(file);
    // The same conditions as the decoder's, so a file measured here also plays.
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames <= 0) return -1.0;
    return static_cast<double>(info.frames) / info.samplerate;
  }
  // Other formats are opened in full; for MPEG audio this runs the decoder's scan of every frame
  // header.
  const auto decoder = OpenDecoder(path);
  if (!decoder || decoder->Format().sample_rate <= 0) return -1.0;
  return static_cast<double>(decoder->LengthFrames()) / decoder->Format().sample_rate;
}

}  // namespace tw::engine
