#ifndef TUNEWRIGHT_DATA_MARKER_TEXT_H_
#define TUNEWRIGHT_DATA_MARKER_TEXT_H_

#include <vector>

#include <QString>
#include <QStringView>

namespace tw {

// The longest time a marker may hold, far beyond any song (about 115 days): a text beyond it
// reads as unset, so every marker fits the frame and byte arithmetic downstream.
inline constexpr double kMaxMarkerSeconds = 1e7;

// The one writing rule for marker times: "mm:ss.dddd" with the decimals truncated, never
// rounded (83.45f, which is 83.4499969..., is "01:23.4499"). Minutes take as many digits as
// they need beyond two, and a negative time is written with a leading "-", so every marker
// time (up to kMaxMarkerSeconds either way) survives a write and a read; a time beyond it, or
// one that is not finite, is written as unset.
QString MarkerText(float seconds, int decimals);

// The one reading rule: "01:23.4499", "01.23.4499", "83.4499", " 02:08 " and "" (= 0, unset).
// Each part is digits with at most one "." in any locale; whatever follows ends it ("1e30" is
// 1 s), and a time beyond kMaxMarkerSeconds reads as unset.
float MarkerSeconds(QStringView text);

// The number a text begins with, read as far as it forms a decimal number ("12.5x" is 12.5);
// blanks around it are ignored, and a text that does not begin with one, or a number too
// large for a double, reads as 0. "." is the decimal point whatever the locale.
double LeadingNumber(QStringView text);

// A section's beats as stored: entries ended by LF, CR, or the two-character sequences "\n"
// and "\r"; empty lines are not entries.
std::vector<float> ParseBeatList(QStringView text);

// The number of entries of a stored beat list.
int BeatListCount(QStringView text);

// `bpm` as written into statements: 10 decimals, trailing zeros and a trailing "." removed.
QString BareNumber(double value);

}  // namespace tw

#endif  // TUNEWRIGHT_DATA_MARKER_TEXT_H_
