// tunewright-cli detect-tempo end to end: one line per readable file, a message and a
// failing exit status for the others, every file tried.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "engine/decode_fixtures.h"

namespace {

TEST(TempoCliTest, PrintsTempoTabPathAndReportsUnreadableFiles) {
  tw::test::TempDir dir;
  const std::string song = dir.File("song.mp3");  // a WAV inside: opened by content
  ASSERT_TRUE(tw::test::WriteWav(song, tw::test::MakeDrumTrack(124.0, 12.0, 1), 2));
  const std::string notes = dir.File("notes.ogg");
  ASSERT_TRUE(tw::test::WriteBytes(notes, tw::test::Bytes(500, 'x')));
  const std::string missing = dir.File("missing.wav");

  QProcess cli;
  cli.start(QStringLiteral(TW_BIN_DIR "/tunewright-cli"),
            {QStringLiteral("detect-tempo"), QString::fromStdString(notes),
             QString::fromStdString(song), QString::fromStdString(missing)});
  ASSERT_TRUE(cli.waitForFinished(60000));
  EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(cli.exitCode(), 1);
  const QStringList lines =
      QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1) << cli.readAllStandardOutput().toStdString();
  const QStringList fields = lines[0].split(QLatin1Char('\t'));
  ASSERT_EQ(fields.size(), 2);
  EXPECT_EQ(fields[0].size(), 6);
  EXPECT_NEAR(fields[0].toDouble(), 124.0, 0.5) << fields[0].toStdString();
  EXPECT_EQ(fields[1].toStdString(), song);
  const QString errors = QString::fromLocal8Bit(cli.readAllStandardError());
  EXPECT_TRUE(errors.contains(QString::fromStdString(notes))) << errors.toStdString();
  EXPECT_TRUE(errors.contains(QString::fromStdString(missing))) << errors.toStdString();
}

// Files that once ended the run or held it for ever: a WAV or AIFF below 100 Hz (the beat
// tracker threw) and a FIFO (opening it waited for a writer). Each gets its message; the files
// around them still get their lines, each written as soon as it is known.
TEST(TempoCliTest, OddFilesGetAMessageAndTheOthersTheirLines) {
  tw::test::TempDir dir;
  const std::string song = dir.File("song.wav");
  ASSERT_TRUE(tw::test::WriteWav(song, tw::test::MakeDrumTrack(124.0, 12.0, 1), 2));
  // The same file claiming 50 frames per second: the rate field and the bytes per second.
  tw::test::Bytes slow = tw::test::ReadBytes(song);
  ASSERT_GT(slow.size(), 32u);
  for (int i = 0; i < 4; ++i) {
    slow[24 + i] = static_cast<uint8_t>(50 >> (8 * i));
    slow[28 + i] = static_cast<uint8_t>(200 >> (8 * i));
  }
  const std::string slow_wav = dir.File("slow.wav");
  ASSERT_TRUE(tw::test::WriteBytes(slow_wav, slow));
  const std::string fifo = dir.File("fifo.mp3");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  QProcess cli;
  cli.start(QStringLiteral(TW_BIN_DIR "/tunewright-cli"),
            {QStringLiteral("detect-tempo"), QString::fromStdString(song),
             QString::fromStdString(slow_wav), QString::fromStdString(fifo),
             QString::fromStdString(song)});
  ASSERT_TRUE(cli.waitForFinished(60000));
  EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(cli.exitCode(), 1);
  const QStringList lines =
      QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  EXPECT_EQ(lines.size(), 2);
  const QString errors = QString::fromLocal8Bit(cli.readAllStandardError());
  EXPECT_TRUE(errors.contains("slow.wav: a sample rate of 50 Hz is too low"))
      << errors.toStdString();
  EXPECT_TRUE(errors.contains("fifo.mp3: not a regular file")) << errors.toStdString();
}

}  // namespace
