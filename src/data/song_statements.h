#ifndef TUNEWRIGHT_DATA_SONG_STATEMENTS_H_
#define TUNEWRIGHT_DATA_SONG_STATEMENTS_H_

#include <functional>

#include <QString>

#include "data/song_record.h"

namespace tw {

// The text written for a marker column (named as in the table) holding `seconds`. The default
// is MarkerText(seconds, 4); the record editor keeps the stored text of unchanged markers.
using MarkerColumnText = std::function<QString(const char* column, float seconds)>;

// The INSERT of a new song: all 37 columns but `id`, markers as 4-decimal marker texts.
QString SongInsertStatement(const SongRecord& record);
QString SongInsertStatement(const SongRecord& record, const MarkerColumnText& marker_text);

// The UPDATE of the song whose `id` the record holds, column by column in the record editor's
// order (the missing blank in "',breakbeats=" is part of it).
QString SongUpdateStatement(const SongRecord& record, const MarkerColumnText& marker_text);

}  // namespace tw

#endif  // TUNEWRIGHT_DATA_SONG_STATEMENTS_H_
