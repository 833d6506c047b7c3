/*
 * Builds the song-list search condition by pasting each quote-escaped word into LIKE terms over
 * the given columns; SearchWhereClause only adds the prefix.
 */
#include "data/search_clause.h"

#include "data/sql_text.h"

namespace tw {

QStringList SongSearchColumns() {
  return {"artist", "title", "label", "catno", "year", "country", "genre", "bpm"};
}

QString SearchWhereClause(const QString& search_text, const QStringList& columns) {
  const QString condition = SearchCondition(search_text, columns);
  return condition.isEmpty() ? QString() : " WHERE " + condition;
}

QString SearchCondition(const QString& search_text, const QStringList& columns) {
  const QString text = search_text.trimmed();
  if (text.isEmpty() || text == QLatin1String(kSearchPlaceholder) || columns.isEmpty()) {
    return {};
  }
  QString escaped = EscapeQuotes(text);
  escaped.remove('-');
  QStringList groups;
  for (const QString& word : escaped.split(' ')) {
    QStringList terms;
    // "daft punk" over artist and title gives (artist LIKE '%daft%' OR title LIKE '%daft%') AND
    // (artist LIKE '%punk%' OR title LIKE '%punk%').
    for (const QString& column : columns) terms << column + " LIKE '%" + word + "%'";
    groups << "(" + terms.join(" OR ") + ")";
  }
  return groups.join(" AND ");
}

}  // namespace tw
