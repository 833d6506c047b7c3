/*
 * Builds the SQL text of the INSERT and UPDATE statements for a SongRecord in the music table,
 * with every value written into the text rather than bound. Text values are escaped by
 * EscapeQuotes and set in single quotes. Marker columns take their text from a MarkerColumnText
 * callback, so the caller decides whether a stored text or a fresh 4-decimal one is written. The
 * insert gathers its values in a ValuesList in the order of its column list. The update joins each
 * column's fixed fragment with its value and ends with the record's id.
 */
#include "data/song_statements.h"

#include <utility>

#include "data/marker_text.h"
#include "data/sql_text.h"

namespace tw {
namespace {

// The quote that EscapeQuotes doubles cannot end the value early, so O'Neil is written as
// 'O''Neil'.
QString Quoted(const QString& text) { return "'" + EscapeQuotes(text) + "'"; }

// Builds a VALUES list in which quoted and bare values are joined as "', '", "', ", ", '" and
// ", " so that the text equals what the record editor has always written.
class ValuesList {
 public:
  // Only a reference to the callback is kept, so the callback must outlive the list; in
  // SongInsertStatement it is the caller's argument.
  explicit ValuesList(const MarkerColumnText& marker_text) : marker_text_(marker_text) {}

  ValuesList& Quoted(const QString& text) {
    Append(tw::Quoted(text));
    return *this;
  }
  // The callback's text is quoted like any other text value, so a marker column always receives a
  // string, and a quote in that text is escaped.
  ValuesList& Marker(const char* column, float seconds) {
    return Quoted(marker_text_(column, seconds));
  }
  ValuesList& Bare(const QString& text) {
    Append(text);
    return *this;
  }
  // Flags, year and repeat counts are written as plain decimal numbers without quotes, such as 1
  // or 1998.
  ValuesList& Bare(long long value) { return Bare(QString::number(value)); }
  QString Text() const { return text_; }

 private:
  // The separator goes before every value but the first, so three values give "a, b, c" with no
  // leading or trailing comma.
  void Append(const QString& value) {
    if (!text_.isEmpty()) text_ += ", ";
    text_ += value;
  }
  const MarkerColumnText& marker_text_;
  QString text_;
};

// Beat lists hold only digits, ":", "." and line breaks and are written without escaping; a
// quote that a hand-edited database smuggled in is still doubled, so it cannot end the value.
QString BeatList(const QString& list) { return EscapeQuotes(list); }

}  // namespace

// The column name is ignored here, so every marker is written as a fresh MarkerText with 4
// decimals.
QString SongInsertStatement(const SongRecord& record) {
  return SongInsertStatement(record,
                             [](const char*, float seconds) { return MarkerText(seconds, 4); });
}

// Values must match the column list below one for one. The beats flag comes before bass, vocal and
// melody in both lists here, while the table stores them as bass, vocal, melody, beats; changing
// the order on one side alone writes values into the wrong columns.
QString SongInsertStatement(const SongRecord& r, const MarkerColumnText& marker_text) {
  ValuesList v(marker_text);
  // bpm goes in unquoted as BareNumber's text, unlike the markers beside it.
  v.Quoted(r.artist).Quoted(r.title).Bare(BareNumber(r.bpm)).Marker("introprefix", r.introprefix);
  v.Bare(r.introfade).Marker("introstart", r.introstart).Marker("introend", r.introend);
  v.Quoted(r.introbeatlist);
  v.Bare(r.introbeats).Bare(r.introbass).Bare(r.introvocal).Bare(r.intromelody);
  v.Bare(r.breakfade).Marker("breakstart", r.breakstart).Marker("breakend", r.breakend);
  v.Quoted(r.breakbeatlist);
  v.Bare(r.breakbeats).Bare(r.breakbass).Bare(r.breakvocal).Bare(r.breakmelody);
  v.Quoted(r.genre).Quoted(r.filename).Quoted(r.sleeve).Bare(r.year).Quoted(r.label);
  v.Quoted(r.catno).Quoted(r.country).Marker("breakmute", r.breakmute);
  v.Marker("breakcontinue", r.breakcontinue).Marker("introloopstart", r.introloopstart);
  v.Marker("introloopend", r.introloopend).Marker("breakloopstart", r.breakloopstart);
  v.Marker("breakloopend", r.breakloopend).Bare(r.introlooprepeat).Bare(r.breaklooprepeat);
  v.Marker("skipstart", r.skipstart).Marker("skipend", r.skipend);
  return "INSERT INTO music (artist, title, bpm, introprefix, introfade, introstart, introend, "
         "introbeatlist, introbeats, introbass, introvocal, intromelody, breakfade, breakstart, "
         "breakend, breakbeatlist, breakbeats, breakbass, breakvocal, breakmelody, genre, "
         "filename, sleeve, `year`, label, catno, country, breakmute, breakcontinue, "
         "introloopstart, introloopend, breakloopstart, breakloopend, introlooprepeat, "
         "breaklooprepeat, skipstart, skipend) VALUES (" +
         v.Text() + ")";
}

QString SongUpdateStatement(const SongRecord& r, const MarkerColumnText& marker_text) {
  // Unlike ValuesList::Marker, no quotes are added here because the fragments carry them; the
  // callback's text is still escaped.
  const auto m = [&](const char* column, float seconds) {
    return EscapeQuotes(marker_text(column, seconds));
  };
  const auto n = [](long long value) { return QString::number(value); };
  // Each column's fragment, then its value.
  const std::pair<const char*, QString> parts[] = {
      {"UPDATE music SET artist='", EscapeQuotes(r.artist)},
      {"', title='", EscapeQuotes(r.title)},
      {"', bpm=", BareNumber(r.bpm)},
      {", introprefix='", m("introprefix", r.introprefix)},
      {"', introfade=", n(r.introfade)},
      {", introstart='", m("introstart", r.introstart)},
      {"', introend='", m("introend", r.introend)},
      {"', introbeatlist='", BeatList(r.introbeatlist)},
      {"', introbeats=", n(r.introbeats)},
      {", introbass=", n(r.introbass)},
      {", introvocal=", n(r.introvocal)},
      {", intromelody=", n(r.intromelody)},
      {", breakfade=", n(r.breakfade)},
      {", breakstart='", m("breakstart", r.breakstart)},
      {"', breakend='", m("breakend", r.breakend)},
      {"', breakbeatlist='", BeatList(r.breakbeatlist)},
      {"',breakbeats=", n(r.breakbeats)},
      {", breakbass=", n(r.breakbass)},
      {", breakvocal=", n(r.breakvocal)},
      {", breakmelody=", n(r.breakmelody)},
      {", genre='", EscapeQuotes(r.genre)},
      {"', filename='", EscapeQuotes(r.filename)},
      {"', sleeve='", EscapeQuotes(r.sleeve)},
      {"', `year`=", n(r.year)},
      {", label='", EscapeQuotes(r.label)},
      {"', catno='", EscapeQuotes(r.catno)},
      {"', country='", EscapeQuotes(r.country)},
      {"', breakmute='", m("breakmute", r.breakmute)},
      {"', breakcontinue='", m("breakcontinue", r.breakcontinue)},
      {"', introloopstart='", m("introloopstart", r.introloopstart)},
      {"', introloopend='", m("introloopend", r.introloopend)},
      {"', breakloopstart='", m("breakloopstart", r.breakloopstart)},
      {"', breakloopend='", m("breakloopend", r.breakloopend)},
      {"', introlooprepeat=", n(r.introlooprepeat)},
      {", breaklooprepeat=", n(r.breaklooprepeat)},
      {", skipstart='", m("skipstart", r.skipstart)},
      {"', skipend='", m("skipend", r.skipend)},
  };
  // A fragment that starts with "'" closes the previous value's quote, and one that ends with "'"
  // opens the next value's quote. The quoting therefore lives in the fragments and not in the
  // values.
  QString sql;
  for (const auto& [fragment, value] : parts) sql += QLatin1String(fragment) + value;
  // The closing quote ends skipend's value, which the last fragment opened; the WHERE clause
  // limits the change to the row whose ID equals the record's id.
  return sql + "' WHERE ID='" + r.id + "'";
}

}  // namespace tw
