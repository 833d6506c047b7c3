// Audio fixtures the engine tests write for themselves: a synthetic source signal, drum
// tracks of known tempo, WAV and AIFF writers with optional tag chunks, and the command-line
// encoders for the lossy formats.
#ifndef TUNEWRIGHT_TESTS_ENGINE_DECODE_FIXTURES_H_
#define TUNEWRIGHT_TESTS_ENGINE_DECODE_FIXTURES_H_

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/decoder.h"

namespace tw::test {

// WriteWav and WriteAiff write every fixture at this rate.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// A temporary folder removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tw-engine-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of pattern in place; if it fails, path_ stays empty and the
    // destructor removes nothing.
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  // Not copyable, so only one object ever removes the folder.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Stereo 16-bit: a rising chirp on the left, a falling one on the right, each under its own
// noise, so no stretch of it resembles another and a misplaced read cannot match by chance.
inline std::vector<int16_t> MakeChirpAndNoise(int64_t frames) {
  // Interleaved: frame i has its left sample at 2i and its right sample at 2i+1.
  std::vector<int16_t> samples(static_cast<size_t>(frames * 2));
  // The fixed seed gives the same signal on every run.
  std::mt19937 noise(7);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  const double seconds = static_cast<double>(frames) / kRate;
  for (int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Phases of linear chirps: the left rises from 150 Hz at the start to 6000 Hz at the end, and
    // the right falls from 6000 to 150. Peaks of 9000 plus noise of up to 3000 stay within 16-bit
    // range.
    const double up = 2 * kPi * (150 * t + (6000 - 150) / (2 * seconds) * t * t);
    const double down = 2 * kPi * (6000 * t - (6000 - 150) / (2 * seconds) * t * t);
    samples[static_cast<size_t>(2 * i)] =
        static_cast<int16_t>(std::lrint(9000 * std::sin(up) + 3000 * uniform(noise)));
    samples[static_cast<size_t>(2 * i + 1)] =
        static_cast<int16_t>(std::lrint(9000 * std::sin(down) + 3000 * uniform(noise)));
  }
  return samples;
}

enum class DrumStyle {
  kFullKit,      // kick on every beat, snare on two and four, eighth hi-hats, off-beat bass
  kKickAndHats,  // kick on every beat and an open hi-hat on every off-beat only
  kTriplets,     // kick on every beat, off-beat noise hits, and a shaker three times in two beats
  kDotted,       // kick on every beat, off-beat noise hits, and an accent every beat and a half
};

// Stereo 16-bit dance-like loop at `bpm`.
inline std::vector<int16_t> MakeDrumTrack(double bpm, double seconds, uint32_t seed,
                                          DrumStyle style = DrumStyle::kFullKit) {
  const bool full = style == DrumStyle::kFullKit;
  const int64_t frames = static_cast<int64_t>(seconds * kRate);
  // One mono mix in doubles, copied to both channels at the end.
  std::vector<double> mix(static_cast<size_t>(frames), 0.0);
  std::mt19937 noise(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  const double beat = 60.0 / bpm;
  // Adds voice(t) for length seconds from `at`, where t is the time since the hit; samples that
  // fall past the track are dropped.
  auto add = [&](double at, double length, auto voice) {
    const int64_t first = static_cast<int64_t>(std::lround(at * kRate));
    const int64_t count = static_cast<int64_t>(length * kRate);
    for (int64_t i = 0; i < count && first + i < frames; ++i) {
      mix[static_cast<size_t>(first + i)] += voice(static_cast<double>(i) / kRate);
    }
  };
  // Carries the last white sample from one hat to the next, so the first difference runs on across
  // hits.
  double hat_state = 0;
  const bool cross = style == DrumStyle::kTriplets || style == DrumStyle::kDotted;
  // Off-beat hits at half a beat, plus accents every two thirds of a beat (triplets) or every beat
  // and a half (dotted); at 120 bpm that is every 0.333 s or every 0.75 s.
  if (cross) {
    auto hit = [&](double gain) {
      // gain is captured by value, since hit returns before the voice runs.
      return [&, gain](double t) { return gain * std::exp(-t / 0.03) * uniform(noise); };
    };
    for (int n = 0; n * beat < seconds; ++n) add(n * beat + beat / 2, 0.12, hit(0.3));
    const bool triplets = style == DrumStyle::kTriplets;
    const double every = triplets ? beat * 2 / 3 : beat * 1.5;
    for (int n = 0; n * every < seconds; ++n) add(n * every, 0.12, hit(triplets ? 0.3 : 0.2));
  }
  for (int n = 0; n * beat < seconds; ++n) {
    const double at = n * beat;
    // The kick's frequency is 50 + 120·exp(-t/0.03) Hz, the derivative of this phase, so it falls
    // from 170 Hz to 50 Hz.
    add(at, 0.25, [](double t) {
      return 0.8 * std::exp(-t / 0.06) *
             std::sin(2 * kPi * (50 * t + 120 * 0.03 * (1 - std::exp(-t / 0.03))));
    });
    // Odd n are beats two and four of each bar.
    if (full && n % 2 == 1) {
      add(at, 0.15, [&](double t) { return 0.35 * std::exp(-t / 0.04) * uniform(noise); });
    }
    // The cross styles have only the kick and the noise hits added above.
    if (cross) continue;
    for (double half : {0.0, 0.5}) {
      if (!full && half == 0.0) continue;
      // The full kit plays a short closed hat on the beat and on the off-beat; kKickAndHats skips
      // the on-beat and plays a longer, open hat. Each hat lasts four decay times.
      const double decay = full ? 0.01 : 0.03;
      add(at + half * beat, 4 * decay, [&](double t) {
        const double white = uniform(noise);
        const double high = white - hat_state;  // first difference: a crude high-pass
        hat_state = white;
        return 0.2 * std::exp(-t / decay) * high;
      });
    }
    if (!full) continue;
    // Switches between 55 and 65.4 Hz every four beats: n from 0 to 3 gives 55, and n from 4 to 7
    // gives 65.4.
    const double bass_hz = (n / 4) % 2 == 0 ? 55.0 : 65.4;
    add(at + 0.5 * beat, 0.4 * beat, [bass_hz](double t) {
      // The 5 ms ramp at the start keeps the bass from clicking.
      return 0.3 * std::min(1.0, t / 0.005) * std::sin(2 * kPi * bass_hz * t);
    });
  }
  std::vector<int16_t> samples(static_cast<size_t>(frames * 2));
  for (int64_t i = 0; i < frames; ++i) {
    // Clamped to ±1 before scaling, so overlapping voices cannot overflow 16 bits.
    const double v = std::clamp(mix[static_cast<size_t>(i)], -1.0, 1.0) * 30000;
    samples[static_cast<size_t>(2 * i)] = samples[static_cast<size_t>(2 * i + 1)] =
        static_cast<int16_t>(std::lrint(v));
  }
  return samples;
}

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, least significant first; PutBe writes the same bytes most
// significant first.
inline void PutLe(Bytes* b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutBe(Bytes* b, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutText(Bytes* b, const std::string& s) { b->insert(b->end(), s.begin(), s.end()); }

struct Chunk {
  std::string id;  // four characters
  Bytes body;
};

// Chunk layout: id, a 4-byte body size in the file's byte order, the body, then a pad byte when
// the size is odd; the size never counts the pad.
inline void PutChunk(Bytes* b, const Chunk& chunk, bool big_endian) {
  PutText(b, chunk.id);
  big_endian ? PutBe(b, static_cast<uint32_t>(chunk.body.size()), 4)
             : PutLe(b, static_cast<uint32_t>(chunk.body.size()), 4);
  b->insert(b->end(), chunk.body.begin(), chunk.body.end());
  if (chunk.body.size() % 2) b->push_back(0);
}

inline bool WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // False if the file failed to open or the write failed.
  return static_cast<bool>(out);
}

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int channels,
                     const std::vector<Chunk>& extra = {}) {
  Chunk fmt{"fmt ", {}};
  // PCM format 1, then channels, rate, byte rate (rate × channels × 2), block align and 16 bits;
  // stereo gives 176400 and 4.
  PutLe(&fmt.body, 1, 2);
  PutLe(&fmt.body, static_cast<uint32_t>(channels), 2);
  PutLe(&fmt.body, kRate, 4);
  PutLe(&fmt.body, static_cast<uint32_t>(kRate * channels * 2), 4);
  PutLe(&fmt.body, static_cast<uint32_t>(channels * 2), 2);
  PutLe(&fmt.body, 16, 2);
  Chunk data{"data", {}};
  // Going through uint16_t keeps the two's-complement bits of negative samples.
  for (const int16_t s : samples) PutLe(&data.body, static_cast<uint16_t>(s), 2);
  Bytes body;
  PutText(&body, "WAVE");
  PutChunk(&body, fmt, false);
  PutChunk(&body, data, false);
  // Extra chunks such as RiffInfo's LIST go after the data.
  for (const Chunk& c : extra) PutChunk(&body, c, false);
  Bytes file;
  // The RIFF size covers "WAVE" and every chunk inside it.
  PutChunk(&file, {"RIFF", body}, false);
  return WriteBytes(path, file);
}

inline bool WriteAiff(const std::string& path, const std::vector<int16_t>& samples, int channels,
                      const std::vector<Chunk>& extra = {}) {
  Chunk comm{"COMM", {}};
  PutBe(&comm.body, static_cast<uint32_t>(channels), 2);
  // Frames per channel, not the sample count.
  PutBe(&comm.body, static_cast<uint32_t>(samples.size() / channels), 4);
  PutBe(&comm.body, 16, 2);
  // The rate as an 80-bit extended float: exponent, then the integer shifted to bit 63.
  int exponent = 0;
  while ((kRate >> (exponent + 1)) > 0) ++exponent;
  PutBe(&comm.body, static_cast<uint32_t>(16383 + exponent), 2);
  const uint64_t mantissa = static_cast<uint64_t>(kRate) << (63 - exponent);
  PutBe(&comm.body, static_cast<uint32_t>(mantissa >> 32), 4);
  PutBe(&comm.body, static_cast<uint32_t>(mantissa), 4);
  Chunk ssnd{"SSND", {}};
  // SSND offset and block size, both 0.
  PutBe(&ssnd.body, 0, 4);
  PutBe(&ssnd.body, 0, 4);
  for (const int16_t s : samples) PutBe(&ssnd.body, static_cast<uint16_t>(s), 2);
  Bytes body;
  PutText(&body, "AIFF");
  PutChunk(&body, comm, true);
  PutChunk(&body, ssnd, true);
  for (const Chunk& c : extra) PutChunk(&body, c, true);
  Bytes file;
  PutChunk(&file, {"FORM", body}, true);
  return WriteBytes(path, file);
}

struct TagFields {
  std::string artist, title, year, genre;
};

// An ID3v2.4 tag with UTF-8 text frames.
inline Bytes Id3v2Tag(const TagFields& f) {
  // Writes a 28-bit value as four bytes of 7 bits each, with every high bit clear.
  auto syncsafe = [](Bytes* b, uint32_t v) {
    for (int shift = 21; shift >= 0; shift -= 7) b->push_back((v >> shift) & 0x7F);
  };
  Bytes frames;
  for (const auto& [id, text] : {std::pair<std::string, std::string>{"TPE1", f.artist},
                                 {"TIT2", f.title},
                                 {"TDRC", f.year},
                                 {"TCON", f.genre}}) {
    PutText(&frames, id);
    // The frame size counts the encoding byte as well as the text; the two zero bytes after it are
    // the frame flags.
    syncsafe(&frames, static_cast<uint32_t>(text.size() + 1));
    PutBe(&frames, 0, 2);
    frames.push_back(3);  // UTF-8
    PutText(&frames, text);
  }
  Bytes tag;
  PutText(&tag, "ID3");
  // Version 4, revision 0, then a flags byte of 0.
  tag.push_back(4);
  tag.push_back(0);
  tag.push_back(0);
  syncsafe(&tag, static_cast<uint32_t>(frames.size()));
  tag.insert(tag.end(), frames.begin(), frames.end());
  return tag;
}

// A RIFF LIST chunk of INFO fields.
inline Chunk RiffInfo(const TagFields& f) {
  Chunk list{"LIST", {}};
  PutText(&list.body, "INFO");
  for (const auto& [id, text] : {std::pair<std::string, std::string>{"IART", f.artist},
                                 {"INAM", f.title},
                                 {"ICRD", f.year},
                                 {"IGNR", f.genre}}) {
    Bytes value(text.begin(), text.end());
    // Each INFO value ends in a NUL; PutChunk pads an odd size.
    value.push_back(0);
    PutChunk(&list.body, {id, value}, false);
  }
  return list;
}

inline bool HaveProgram(const std::string& name) {
  // `command -v` exits with 0 only when the shell finds the program; its output is discarded.
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// True only when the command exits with status 0.
inline bool RunQuietly(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The whole stream from its start, interleaved.
inline std::vector<float> DecodeAll(engine::Decoder& decoder) {
  std::vector<float> out;
  // Seeks to 0 first, so the result is the whole stream whatever the decoder's position was.
  decoder.Seek(0);
  std::vector<float> block(4096 * static_cast<size_t>(decoder.Format().channels));
  int64_t got = 0;
  // Read returns frames; got × channels samples are copied, and the loop ends when it returns 0 or
  // less.
  while ((got = decoder.Read(block.data(), 4096)) > 0) {
    out.insert(out.end(), block.begin(), block.begin() + got * decoder.Format().channels);
  }
  return out;
}

}  // namespace tw::test

#endif  // TUNEWRIGHT_TESTS_ENGINE_DECODE_FIXTURES_H_
