#include "data/marker_text.h"

#include <charconv>
#include <cmath>
#include <string>

#include <QList>

namespace tw {
namespace {

QString StripTrailingZeros(QString text) {
  if (text.contains('.')) {
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
  }
  return text;
}

}  // namespace

double LeadingNumber(QStringView text) {
  const std::string latin = text.trimmed().toLatin1().toStdString();
  const char* first = latin.data();
  const char* last = first + latin.size();
  double sign = 1.0;
  if (first != last && (*first == '+' || *first == '-')) sign = *first++ == '-' ? -1.0 : 1.0;
  // from_chars, unlike strtod, ignores the C library's locale (which a Qt program sets to the
  // user's) and, in fixed format, reads no exponent, hexadecimal, "inf" or "nan".
  double value = 0.0;
  const std::from_chars_result read = std::from_chars(first, last, value, std::chars_format::fixed);
  if (read.ec != std::errc() || !std::isfinite(value)) return 0.0;
  return sign * value;
}

QString MarkerText(float seconds, int decimals) {
  if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxMarkerSeconds) seconds = 0.0f;
  if (seconds < 0.0f) return "-" + MarkerText(-seconds, decimals);

  const double x = seconds;
  const QString written = StripTrailingZeros(QString::number(x, 'f', 10));
  const qsizetype dot = written.indexOf('.');
  QString digits = dot >= 0 ? written.mid(dot + 1, 4) : QStringLiteral("0");
  digits = digits.leftJustified(4, '0');

  const double whole = x - digits.toInt() / 10000.0;
  // Rounded to whole seconds before splitting, so a value a hair below a full minute (left by
  // the subtraction above) becomes the next minute rather than "xx:60". In doubles: a float
  // may hold more whole seconds than any integer type.
  const double total = std::nearbyint(whole);
  const double secs = std::fmod(total, 60.0);
  const double minutes = (total - secs) / 60.0;

  QString fraction =
      decimals <= 4 ? digits.left(std::max(decimals, 0)) : digits.leftJustified(decimals, '0');
  return QString::number(minutes, 'f', 0).rightJustified(2, '0') + ':' +
         QString::number(secs, 'f', 0).rightJustified(2, '0') + '.' + fraction;
}

float MarkerSeconds(QStringView input) {
  QString text = input.trimmed().toString();
  double sign = 1.0;
  if (text.startsWith('-')) {
    sign = -1.0;
    text = text.mid(1).trimmed();
  }
  // "mm:ss.d", "mm.ss.d" (two dots), or plain seconds "ss.d" / "ss".
  qsizetype split = text.indexOf(':');
  if (split < 0 && text.count('.') >= 2) split = text.indexOf('.');
  double value;
  if (split < 0) {
    value = LeadingNumber(text);
  } else {
    QString seconds_part = text.mid(split + 1);
    seconds_part.replace(':', '.');
    value = LeadingNumber(QStringView(text).left(split)) * 60.0 + LeadingNumber(seconds_part);
  }
  value *= sign;
  // A time no audio file reaches (or one a float cannot hold) is no marker: unset, as for any
  // other text that is not one.
  if (!std::isfinite(value) || std::fabs(value) > kMaxMarkerSeconds) return 0.0f;
  return static_cast<float>(value);
}

namespace {

template <typename Fn>
void ForEachBeatEntry(QStringView text, Fn fn) {
  QString normalised = text.toString();
  normalised.replace(QLatin1String("\\n"), QLatin1String("\n"));
  normalised.replace(QLatin1String("\\r"), QLatin1String("\n"));
  normalised.replace('\r', '\n');
  for (QStringView entry : QStringView(normalised).split('\n')) {
    entry = entry.trimmed();
    if (!entry.isEmpty()) fn(entry);
  }
}

}  // namespace

std::vector<float> ParseBeatList(QStringView text) {
  std::vector<float> beats;
  ForEachBeatEntry(text, [&](QStringView entry) { beats.push_back(MarkerSeconds(entry)); });
  return beats;
}

int BeatListCount(QStringView text) {
  int count = 0;
  ForEachBeatEntry(text, [&](QStringView) { ++count; });
  return count;
}

QString BareNumber(double value) {
  if (!std::isfinite(value)) value = 0.0;
  QString text = StripTrailingZeros(QString::number(value, 'f', 10));
  return text == "-0" ? QStringLiteral("0") : text;
}

}  // namespace tw
