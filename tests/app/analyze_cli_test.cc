// tunewright-cli analyze end to end: one JSON object per file and line, errors as objects of
// their own, a failing exit status when any file could not be analysed.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "engine/decode_fixtures.h"
#include "support/synthetic_song.h"

namespace {

TEST(AnalyzeCliTest, PrintsOneJsonLinePerFileAndErrorsAsObjects) {
  tw::test::TempDir dir;
  const tw::test::SyntheticSong song = tw::test::SynthesizeSong(tw::test::ShortSongPlan(136.0, 4));
  std::string path;
  ASSERT_TRUE(tw::test::WriteSyntheticSong(song, dir.File("song"), "wav", &path));
  // Five hundred 'x' bytes are not audio under any decoder, so this file must come back as an
  // error object.
  const std::string notes = dir.File("notes.ogg");
  ASSERT_TRUE(tw::test::WriteBytes(notes, tw::test::Bytes(500, 'x')));

  QProcess cli;
  cli.start(
      QStringLiteral(TW_BIN_DIR "/tunewright-cli"),
      {QStringLiteral("analyze"), QString::fromStdString(path), QString::fromStdString(notes)});
  // Analysis of a whole synthesized song can take a while, so the wait allows up to 120 s.
  ASSERT_TRUE(cli.waitForFinished(120000));
  // One file failing makes the exit status 1, even though the other was analysed.
  EXPECT_EQ(cli.exitCode(), 1);
  const QStringList lines =
      QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);

  const QJsonObject first = QJsonDocument::fromJson(lines[0].toUtf8()).object();
  EXPECT_EQ(first["file"].toString().toStdString(), path);
  EXPECT_NEAR(first["bpm"].toDouble(), 136.0, 0.05);
  EXPECT_EQ(first["beats"].toArray().size(), static_cast<qsizetype>(song.truth.beats.size()));
  EXPECT_FALSE(first["downbeats"].toArray().isEmpty());
  EXPECT_TRUE(first["first_sound"].isDouble());
  EXPECT_TRUE(first["last_sound"].isDouble());
  EXPECT_TRUE(first["confidence"].isDouble());
  for (const char* name : {"intro", "break"}) {
    SCOPED_TRACE(name);
    const QJsonObject section = first[name].toObject();
    // Each section reports 32 beats. Sections that already hold 32 beats of their own need no
    // repeat, so loop is null.
    EXPECT_EQ(section["beats"].toArray().size(), 32);
    // A section's start is its first beat, to within 0.1 ms.
    EXPECT_NEAR(section["beats"].toArray().first().toDouble(), section["start"].toDouble(), 1e-4);
    EXPECT_LT(section["start"].toDouble(), section["end"].toDouble());
    EXPECT_TRUE(section["loop"].isNull());
    EXPECT_TRUE(section["elements"].toObject()["beat"].toBool());
    // The vocal key must be present even when the section has no vocal.
    EXPECT_TRUE(section["elements"].toObject().contains("vocal"));
    EXPECT_TRUE(section["confidence"].isDouble());
  }
  EXPECT_NEAR(first["intro"].toObject()["start"].toDouble(), song.truth.intro.start, 0.035);
  EXPECT_NEAR(first["break"].toObject()["start"].toDouble(), song.truth.brk.start, 0.035);

  const QJsonObject second = QJsonDocument::fromJson(lines[1].toUtf8()).object();
  EXPECT_EQ(second["file"].toString().toStdString(), notes);
  EXPECT_FALSE(second["error"].toString().isEmpty());
  // An error object carries only the file and the error, not a partial analysis.
  EXPECT_FALSE(second.contains("bpm"));
}

}  // namespace
