#ifndef TUNEWRIGHT_PLAYLIST_CANDIDATE_SET_H_
#define TUNEWRIGHT_PLAYLIST_CANDIDATE_SET_H_

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

namespace tw {

class Database;
class RandomSource;

// Intro elements a pick must not have (the element combination rules), as bits.
enum IntroElement : uint8_t {
  kIntroBass = 1,
  kIntroVocal = 2,
  kIntroMelody = 4,
  kIntroBeats = 8,
};

// The songs that pass the filters, read once per generation in tempo order, so that each pick
// walks its tempo window in memory instead of asking SQLite to fold the filter columns of
// every row of the window again. A pick gives the same song as the CandidateQuery of the same
// window, exclusions, filter and combination conditions would with RANDOM() drawing from the
// same source: one draw per row that qualifies, in the order of the tempo index (tempo, id),
// the row with the smallest draw winning.
class CandidateSet {
 public:
  // Reads the rows of `songs` with a numeric tempo that pass `filter_clause` (empty: all).
  void Load(Database& songs, const QString& filter_clause);

  // The id of a random song with a tempo from `low` to `high` (compared as the bounds written
  // into a statement read), not among `excluded_ids` (decimal ids) and without any intro
  // element of `absent`; -1 when none qualifies.
  int64_t Pick(float low, float high, const QStringList& excluded_ids, uint8_t absent,
               RandomSource& random) const;

  size_t size() const { return rows_.size(); }

 private:
  struct Row {
    double bpm;
    int64_t id;
    uint8_t present;  // IntroElement bits of the elements the intro has (not 0 in the table)
  };
  std::vector<Row> rows_;
};

}  // namespace tw

#endif  // TUNEWRIGHT_PLAYLIST_CANDIDATE_SET_H_
