#ifndef TUNEWRIGHT_EDITOR_CORE_RECORD_VALIDATION_H_
#define TUNEWRIGHT_EDITOR_CORE_RECORD_VALIDATION_H_

#include <QString>

#include "data/song_record.h"

namespace tw {
class Dialogs;
}

namespace tw::editor {

// Checks that a record may be saved or beat-tested: its error lines, each ended by a carriage
// return, in their fixed order; empty when the record is acceptable. First it raises prestart
// and continue offsets below 0.015 s to 0.015 s and pulls a skip region into the gap between
// intro and break; these adjustments stay even when errors are reported.
QString ValidateRecord(SongRecord& record);

// The same, and when there are errors shows them as "Action not allowed".
QString ValidateRecord(SongRecord& record, Dialogs& dialogs);

}  // namespace tw::editor

#endif  // TUNEWRIGHT_EDITOR_CORE_RECORD_VALIDATION_H_
