#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio_file_writer.h"
#include "engine/mp3_encoder_settings.h"
#include "engine/mp3_info_tag.h"
#include "engine/positions.h"

namespace tw::engine {
namespace {

// Frames encoded before a segment's own and dropped: they bring the filter bank, the
// transform's overlap and the psychoacoustic model (block switching looks a granule back) to
// the state one encoder running through would have at the join.
constexpr int64_t kWarmUpFrames = 8;
// Frames encoded after a segment's own: its last frame's transform overlaps the next one, and
// the block switching looks a granule ahead; beyond these the flush's silence cannot reach.
constexpr int64_t kLookAheadFrames = 4;
constexpr int kMaxThreads = 16;

// One stretch of the mix: the audio from `input_frame` on (in MP3 frames), of which the
// encoded frames from `own_frame` on are kept: `own_count` of them, or all for the last one.
struct Segment {
  int64_t index = 0;
  int64_t input_frame = 0;
  int64_t own_frame = 0;
  int64_t own_count = 0;
  bool last = false;
  std::vector<float> input;  // stereo, preallocated
  int64_t samples = 0;       // per channel in `input`
  std::vector<unsigned char> encoded;
  std::vector<unsigned char> tag;  // the last segment's encoder's Info tag
  std::string error;
};

class ParallelMp3Writer : public AudioFileWriter {
 public:
  ParallelMp3Writer(FILE* file, size_t tag_size, int threads, int segment_frames)
      : file_(file), tag_size_(tag_size), segment_frames_(segment_frames) {
    const size_t capacity =
        static_cast<size_t>(2 * (kWarmUpFrames + segment_frames + kLookAheadFrames) * kFrame);
    for (int i = 0; i < threads + 2; ++i) {
      pool_.push_back(std::make_unique<Segment>());
      pool_.back()->input.resize(capacity);
      free_.push_back(pool_.back().get());
    }
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }

  ~ParallelMp3Writer() override {
    Stop();
    if (file_) std::fclose(file_);
  }

  bool Write(const float* stereo, int64_t frames) override {
    for (int64_t done = 0; done < frames;) {
      if (!filling_ && !StartSegment(nullptr)) return false;
      Segment& s = *filling_;
      // The last sample this segment takes before the next one starts: its own frames and
      // the look-ahead after them.
      const int64_t end =
          (s.own_frame - s.input_frame + segment_frames_ + kLookAheadFrames) * kFrame;
      const int64_t n = std::min(frames - done, end - s.samples);
      std::copy(stereo + 2 * done, stereo + 2 * (done + n), s.input.begin() + 2 * s.samples);
      s.samples += n;
      done += n;
      if (s.samples == end) {
        // Queued before its successor copies the overlap from it: only reads meet there, and
        // only this thread reuses a segment once it is written.
        Segment* sealed = filling_;
        filling_ = nullptr;
        Dispatch(sealed);
        if (!StartSegment(sealed)) return false;
      }
    }
    return Failed().empty();
  }

  bool Finish() override {
    if (!file_) return error_.empty();
    if (Failed().empty() && (filling_ || StartSegment(nullptr))) {
      filling_->last = true;
      Dispatch(filling_);
      filling_ = nullptr;
      std::unique_lock<std::mutex> lock(mutex_);
      written_cv_.wait(lock, [&] { return written_ == dispatched_ || !failure_.empty(); });
    }
    Stop();
    error_ = failure_;
    if (error_.empty()) WriteTag();
    if (std::fclose(file_) != 0 && error_.empty()) {
      error_ = std::string("cannot close the MP3 file: ") + std::strerror(errno);
    }
    file_ = nullptr;
    return error_.empty();
  }

 private:
  static constexpr int64_t kFrame = kMp3FrameSamples;

  std::string Failed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
  }

  // Takes a free segment for the audio after `previous` (or the first), waiting while every
  // segment is queued or encoding. Starts it with the audio `previous` holds past the next
  // one's start. False when the writer failed meanwhile.
  bool StartSegment(const Segment* previous) {
    std::unique_lock<std::mutex> lock(mutex_);
    // `previous` may be written and free already; it is read below, so never taken here.
    auto usable = [&] {
      return std::find_if(free_.begin(), free_.end(), [&](Segment* s) { return s != previous; });
    };
    free_cv_.wait(lock, [&] { return usable() != free_.end() || !failure_.empty(); });
    if (!failure_.empty()) return false;
    const auto it = usable();
    filling_ = *it;
    free_.erase(it);
    lock.unlock();
    Segment& s = *filling_;
    s.index = next_index_++;
    s.own_frame = previous ? previous->own_frame + segment_frames_ : 0;
    s.input_frame = std::max<int64_t>(0, s.own_frame - kWarmUpFrames);
    s.own_count = segment_frames_;
    s.last = false;
    s.samples = 0;
    s.encoded.clear();
    s.tag.clear();
    s.error.clear();
    if (previous) {
      const int64_t from = (s.input_frame - previous->input_frame) * kFrame;
      s.samples = previous->samples - from;
      std::copy(previous->input.begin() + 2 * from, previous->input.begin() + 2 * previous->samples,
                s.input.begin());
    }
    return true;
  }

  void Dispatch(Segment* segment) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(segment);
    ++dispatched_;
    work_cv_.notify_one();
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      work_cv_.wait(lock, [&] { return !queue_.empty() || stopping_; });
      if (queue_.empty()) return;
      Segment* segment = queue_.front();
      queue_.pop_front();
      lock.unlock();
      Encode(*segment);
      lock.lock();
      done_[segment->index] = segment;
      // Whoever finds the next segment in line writes it, one writer at a time, in order.
      if (writing_) continue;
      writing_ = true;
      while (failure_.empty() && !done_.empty() && done_.begin()->first == written_) {
        Segment* next = done_.begin()->second;
        done_.erase(done_.begin());
        lock.unlock();
        const std::string error = Put(*next);
        lock.lock();
        if (!error.empty() && failure_.empty()) failure_ = error;
        ++written_;
        free_.push_back(next);
        free_cv_.notify_one();
      }
      writing_ = false;
      written_cv_.notify_all();
    }
  }

  static void Encode(Segment& s) {
    lame_global_flags* lame = NewMp3Encoder(s.last, false);
    if (!lame) {
      s.error = "the MP3 encoder cannot be initialized";
      return;
    }
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(s.samples / kFrame + 16) * 1045 + 7200);
    constexpr int64_t kChunk = 8192;
    std::vector<unsigned char> out(static_cast<size_t>(kChunk * 5 / 4 + 7200));
    for (int64_t done = 0; done < s.samples && s.error.empty();) {
      const int n = static_cast<int>(std::min(kChunk, s.samples - done));
      const int bytes = lame_encode_buffer_interleaved_ieee_float(
          lame, s.input.data() + 2 * done, n, out.data(), static_cast<int>(out.size()));
      if (bytes < 0) s.error = "MP3 encoder error " + std::to_string(bytes);
      if (bytes > 0) raw.insert(raw.end(), out.begin(), out.begin() + bytes);
      done += n;
    }
    if (s.error.empty()) {
      const int bytes = lame_encode_flush(lame, out.data(), static_cast<int>(out.size()));
      if (bytes < 0) s.error = "MP3 encoder error on flush";
      if (bytes > 0) raw.insert(raw.end(), out.begin(), out.begin() + bytes);
    }
    if (s.error.empty() && s.last) {
      s.tag.resize(2880);
      s.tag.resize(lame_get_lametag_frame(lame, s.tag.data(), s.tag.size()));
    }
    lame_close(lame);
    if (!s.error.empty()) return;

    // The frames to keep: past the tag's place and the warm-up.
    int64_t skip = (s.last ? 1 : 0) + s.own_frame - s.input_frame;
    int64_t keep = s.last ? -1 : s.own_count;
    size_t at = 0;
    size_t from = 0;
    while (at < raw.size() && keep != 0) {
      const int length = Mp3FrameLength(raw.data() + at, raw.size() - at);
      if (length <= 0) {
        s.error = "the MP3 encoder wrote a damaged frame";
        return;
      }
      if (skip > 0) {
        --skip;
        from = at + static_cast<size_t>(length);
      } else if (keep > 0) {
        --keep;
      }
      at += static_cast<size_t>(length);
    }
    if (keep > 0 || skip > 0) {
      s.error = "the MP3 encoder gave fewer frames than it was given audio for";
      return;
    }
    s.encoded.assign(raw.begin() + static_cast<std::ptrdiff_t>(from),
                     raw.begin() + static_cast<std::ptrdiff_t>(at));
  }

  // Appends a segment's frames to the file; on the one writing thread of the moment.
  std::string Put(Segment& s) {
    if (!s.error.empty()) return s.error;
    if (s.index == 0) {
      // The Info tag's place, filled when the length is known.
      const std::vector<unsigned char> zeros(tag_size_, 0);
      if (std::fwrite(zeros.data(), 1, zeros.size(), file_) != zeros.size()) {
        return std::string("cannot write the MP3 file: ") + std::strerror(errno);
      }
    }
    if (!s.encoded.empty() &&
        std::fwrite(s.encoded.data(), 1, s.encoded.size(), file_) != s.encoded.size()) {
      return std::string("cannot write the MP3 file: ") + std::strerror(errno);
    }
    stream_.Add(s.encoded.data(), s.encoded.size());
    if (s.last) last_tag_ = s.tag;
    return {};
  }

  void WriteTag() {
    std::vector<unsigned char> tag = last_tag_;
    if (tag.size() != tag_size_ || !RewriteInfoTag(tag, stream_)) {
      error_ = "the MP3 encoder gave no usable Info tag";
      return;
    }
    if (std::fseek(file_, 0, SEEK_SET) != 0 ||
        std::fwrite(tag.data(), 1, tag.size(), file_) != tag.size()) {
      error_ = std::string("cannot write the MP3 header: ") + std::strerror(errno);
    }
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_cv_.notify_all();
    for (std::thread& worker : workers_) {
      if (worker.joinable()) worker.join();
    }
  }

  FILE* file_;
  const size_t tag_size_;
  const int64_t segment_frames_;
  std::vector<std::unique_ptr<Segment>> pool_;
  std::vector<std::thread> workers_;
  // The feeding thread's own.
  Segment* filling_ = nullptr;
  int64_t next_index_ = 0;
  // The writing thread's (one at a time, handed on under the mutex).
  Mp3StreamSummary stream_;
  std::vector<unsigned char> last_tag_;
  // Under the mutex.
  std::mutex mutex_;
  std::condition_variable work_cv_;
  std::condition_variable free_cv_;
  std::condition_variable written_cv_;
  std::vector<Segment*> free_;
  std::deque<Segment*> queue_;
  std::map<int64_t, Segment*> done_;
  int64_t dispatched_ = 0;
  int64_t written_ = 0;
  bool writing_ = false;
  bool stopping_ = false;
  std::string failure_;
};

}  // namespace

std::unique_ptr<AudioFileWriter> OpenParallelMp3Writer(const std::string& path, std::string* error,
                                                       int threads, int segment_frames) {
  // The tag's size, from an encoder that wrote a moment of silence: its place is kept free in
  // front of the first frame.
  size_t tag_size = 0;
  if (lame_global_flags* probe = NewMp3Encoder(true, false)) {
    std::vector<float> silence(2 * kMp3FrameSamples, 0.0f);
    std::vector<unsigned char> out(16384);
    lame_encode_buffer_interleaved_ieee_float(probe, silence.data(), kMp3FrameSamples, out.data(),
                                              static_cast<int>(out.size()));
    lame_encode_flush(probe, out.data(), static_cast<int>(out.size()));
    unsigned char tag[2880];
    tag_size = lame_get_lametag_frame(probe, tag, sizeof tag);
    lame_close(probe);
  }
  if (tag_size == 0 || tag_size > 2880) {
    if (error) *error = "the MP3 encoder cannot be initialized";
    return nullptr;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (threads <= 0) {
    threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads);
  }
  return std::make_unique<ParallelMp3Writer>(file, tag_size, threads, std::max(segment_frames, 1));
}

}  // namespace tw::engine
