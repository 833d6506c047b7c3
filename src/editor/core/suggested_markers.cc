#include "editor/core/suggested_markers.h"

#include <algorithm>

#include "data/marker_text.h"

namespace tw::editor {
namespace {

// Beat-list entries are written as the editor writes a new one: 3 decimals, line feed.
constexpr int kBeatDecimals = 3;
// A marker at 0 is unset: a section on the song's first sample starts a millisecond in.
constexpr double kEarliestMarker = 0.001;

float Marker(double seconds) { return static_cast<float>(std::max(seconds, kEarliestMarker)); }

QString BeatListText(const analysis::SuggestedSection& section) {
  QString text;
  // The first beat is the begin marker itself: the list holds only the beats inside.
  for (size_t i = 1; i < section.beats.size(); ++i) {
    if (section.beats[i] >= section.end) break;
    text += MarkerText(static_cast<float>(section.beats[i]), kBeatDecimals) + QLatin1Char('\n');
  }
  return text;
}

struct SectionFields {
  float& start;
  float& end;
  QString& beat_list;
  float& loop_start;
  float& loop_end;
  int64_t& repeat;
  int& beat;
  int& bass;
  int& melody;
  int& vocal;
};

void Apply(const analysis::SuggestedSection& s, SectionFields f) {
  if (!s.found) {
    f.start = f.end = f.loop_start = f.loop_end = 0;
    f.beat_list.clear();
    f.repeat = 1;
    f.beat = f.bass = f.melody = f.vocal = 0;
    return;
  }
  f.start = Marker(s.start);
  f.end = Marker(s.end);
  f.beat_list = BeatListText(s);
  f.loop_start = s.has_loop ? Marker(s.loop.start) : 0.0f;
  f.loop_end = s.has_loop ? Marker(s.loop.end) : 0.0f;
  f.repeat = s.has_loop ? s.loop.repeat : 1;
  f.beat = s.beat.present ? 1 : 0;
  f.bass = s.bass.present ? 1 : 0;
  f.melody = s.melody.present ? 1 : 0;
  f.vocal = s.vocal.present ? 1 : 0;
}

}  // namespace

bool HasSectionMarkers(const SongRecord& r) {
  return r.introstart > 0 || r.introend > 0 || r.breakstart > 0 || r.breakend > 0 ||
         r.introloopstart > 0 || r.introloopend > 0 || r.breakloopstart > 0 || r.breakloopend > 0 ||
         !r.introbeatlist.isEmpty() || !r.breakbeatlist.isEmpty();
}

void ApplySuggestedMarkers(const analysis::SongAnalysis& analysis, SongRecord& r) {
  Apply(analysis.intro,
        {r.introstart, r.introend, r.introbeatlist, r.introloopstart, r.introloopend,
         r.introlooprepeat, r.introbeats, r.introbass, r.intromelody, r.introvocal});
  Apply(analysis.brk, {r.breakstart, r.breakend, r.breakbeatlist, r.breakloopstart, r.breakloopend,
                       r.breaklooprepeat, r.breakbeats, r.breakbass, r.breakmelody, r.breakvocal});
  if (analysis.bpm > 0) r.bpm = static_cast<float>(analysis.bpm);
}

}  // namespace tw::editor
