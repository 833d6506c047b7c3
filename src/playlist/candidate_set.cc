#include "playlist/candidate_set.h"

#include <algorithm>

#include "data/database.h"
#include "data/marker_text.h"
#include "playlist/random_source.h"

namespace tw {

void CandidateSet::Load(Database& songs, const QString& filter_clause) {
  rows_.clear();
  // A text or missing tempo never lies inside a numeric window. The combination conditions
  // are read as SQL compares them: a missing flag is no 0, so such an intro clashes.
  QString sql =
      "SELECT bpm, id, introbass=0, introvocal=0, intromelody=0, introbeats=0 FROM music "
      "WHERE typeof(bpm) IN ('integer','real')";
  if (!filter_clause.isEmpty()) sql += " AND " + filter_clause;
  sql += " ORDER BY bpm, id";
  QueryResult row = songs.Query(sql);
  while (row.NextRow()) {
    uint8_t present = 0;
    for (int i = 0; i < 4; ++i) {
      if (row.ColumnInteger(2 + i) != 1) present |= static_cast<uint8_t>(1 << i);
    }
    rows_.push_back(Row{row.ColumnReal(0), row.ColumnInteger(1), present});
  }
}

int64_t CandidateSet::Pick(float low, float high, const QStringList& excluded_ids, uint8_t absent,
                           RandomSource& random) const {
  // The bounds as a statement carries them, so a song on the edge is in or out as before.
  const double from = BareNumber(low).toDouble();
  const double to = BareNumber(high).toDouble();
  std::vector<int64_t> excluded;
  excluded.reserve(static_cast<size_t>(excluded_ids.size()));
  for (const QString& id : excluded_ids) excluded.push_back(id.toLongLong());
  std::sort(excluded.begin(), excluded.end());

  auto it = std::lower_bound(rows_.begin(), rows_.end(), from,
                             [](const Row& r, double bpm) { return r.bpm < bpm; });
  int64_t best_id = -1;
  int64_t best_draw = 0;
  for (; it != rows_.end() && it->bpm <= to; ++it) {
    if ((it->present & absent) != 0) continue;
    if (std::binary_search(excluded.begin(), excluded.end(), it->id)) continue;
    const int64_t draw = random.NextInteger();
    if (best_id < 0 || draw < best_draw) {
      best_id = it->id;
      best_draw = draw;
    }
  }
  return best_id;
}

}  // namespace tw
