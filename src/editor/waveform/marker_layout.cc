/*
 * Turns a song record's set marker fields into the lines the waveform canvas draws, and shortens
 * marker names to fixed-width labels. MarkersToDraw lists the fixed markers first and the beats
 * after them, each with a label row offset chosen so nearby labels do not overlap.
 */
#include "editor/waveform/marker_layout.h"

#include "data/marker_text.h"

namespace tw {
namespace {

// Label rows: beginnings at the top, prestart and mute a row lower, loops a row lower still,
// so the labels of neighbouring markers do not cover each other.
constexpr int kRow = 20;

void AddBeats(const QString& beat_list, const QString& prefix, int height,
              std::vector<DrawnMarker>* out) {
  const std::vector<float> beats = ParseBeatList(beat_list);
  for (size_t i = 0; i < beats.size(); ++i) {
    // Numbers count every parsed entry, so a beat at 0 is skipped but still uses up its number.
    const int k = static_cast<int>(i) + 1;
    // Beats sit around the middle, every second one a row lower.
    const int offset = height / 2 - 6 + (k % 2 == 0 ? kRow : 0);
    if (beats[i] > 0) {
      out->push_back({prefix + QString::number(k), beats[i], true, false, offset});
    }
  }
}

}  // namespace

std::vector<DrawnMarker> MarkersToDraw(const SongRecord& r, int height) {
  std::vector<DrawnMarker> out;
  const auto add = [&out](const char* name, float position, bool set, bool labelled, bool bottom,
                          int offset) {
    // The initialiser follows DrawnMarker's field order: name, position, labelled, at_bottom,
    // label_offset.
    if (set) out.push_back({QString::fromLatin1(name), position, labelled, bottom, offset});
  };
  // End markers are drawn without a label; Break continue is the only label measured from the
  // bottom edge.
  add("Intro prestart", r.introstart - r.introprefix, r.introprefix > 0, true, false, kRow);
  add("Intro begin", r.introstart, r.introstart > 0, true, false, 0);
  add("Intro end", r.introend, r.introend > 0, false, false, 0);
  add("Intro loop begin", r.introloopstart, r.introloopstart > 0, true, false, 2 * kRow);
  add("Intro loop end", r.introloopend, r.introloopend > 0, false, false, 0);
  add("Break begin", r.breakstart, r.breakstart > 0, true, false, 0);
  add("Break end", r.breakend, r.breakend > 0, false, false, 0);
  add("Break mute", r.breakend - r.breakmute, r.breakmute > 0, true, false, kRow);
  add("Break continue", r.breakend + r.breakcontinue, r.breakcontinue > 0, true, true, kRow);
  add("Break loop begin", r.breakloopstart, r.breakloopstart > 0, true, false, 2 * kRow);
  add("Break loop end", r.breakloopend, r.breakloopend > 0, false, false, 0);
  add("Skip begin", r.skipstart, r.skipstart > 0, true, false, 0);
  add("Skip end", r.skipend, r.skipend > 0, false, false, 0);
  AddBeats(r.introbeatlist, QStringLiteral("Intro beat "), height, &out);
  AddBeats(r.breakbeatlist, QStringLiteral("Break beat "), height, &out);
  return out;
}

QString MarkerLabel(const QString& name) {
  QString label = name;
  // The order matters: dropping " begin" first turns "Intro begin" into "Intro", which "Intro "
  // then no longer matches, so its label is "Intro  "; "Intro loop begin" loses both and becomes
  // "loop   ".
  for (const char* drop : {" begin", " end", "Intro ", "Break "}) {
    label.remove(QString::fromLatin1(drop));
  }
  label.replace(QStringLiteral("prestart"), QStringLiteral("Prestart"));
  label.replace(QStringLiteral("continue"), QStringLiteral("Cont."));
  return label.left(7).leftJustified(7, ' ');
}

}  // namespace tw
