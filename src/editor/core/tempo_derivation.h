#ifndef TUNEWRIGHT_EDITOR_CORE_TEMPO_DERIVATION_H_
#define TUNEWRIGHT_EDITOR_CORE_TEMPO_DERIVATION_H_

#include <QString>

#include "data/song_record.h"

namespace tw::editor {

// The song's tempo from its markers: each section spans 32 beats with its loop repeats; a
// section tempo outside 60 ... 170 BPM counts as none; two section tempi are averaged. Without
// a usable section tempo, or with an average outside 60 ... 170, the record's stored `bpm`.
float DeriveBpm(const SongRecord& record);

// The "BPM" field's text for a tempo: two decimals, "." as decimal point ("128.00").
QString BpmFieldText(float bpm);

// The "BPM" field filter: only the characters "0" to "9" and ".", in order, at most 6.
QString FilterBpmText(const QString& text);

// The seconds that 32 beats last at the typed tempo, which completes a section's other marker;
// 0 unless 60 < tempo < 170.
double PlacementSpan(double typed_tempo);

}  // namespace tw::editor

#endif  // TUNEWRIGHT_EDITOR_CORE_TEMPO_DERIVATION_H_
