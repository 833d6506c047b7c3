#ifndef TUNEWRIGHT_DATA_SEARCH_CLAUSE_H_
#define TUNEWRIGHT_DATA_SEARCH_CLAUSE_H_

#include <QString>
#include <QStringList>

namespace tw {

// The text a search field shows while the user has typed nothing.
inline constexpr char kSearchPlaceholder[] = "Search...";

// The `music` columns the song lists search, in the order their LIKE terms are written.
QStringList SongSearchColumns();

// The WHERE clause of a song list for a search text: empty for an empty (after trimming) or
// placeholder text; otherwise " WHERE " and one group per word joined by " AND ", each group
// an OR of "column LIKE '%word%'" over `columns`. The text is quote-escaped and loses every
// "-" before it is split at single blanks, so two blanks in a row make an empty word that
// matches every row. `columns` are names from the program, never user text.
QString SearchWhereClause(const QString& search_text, const QStringList& columns);

// The same condition without " WHERE ", for a query that has conditions of its own.
QString SearchCondition(const QString& search_text, const QStringList& columns);

}  // namespace tw

#endif  // TUNEWRIGHT_DATA_SEARCH_CLAUSE_H_
