#include <cstdio>

#include <QFile>
#include <QFileInfo>

#include "cli/commands.h"
#include "library/core/detect_tempo.h"

namespace tw::cli {
namespace {

void DeclareDetectTempo(QCommandLineParser& parser) {
  parser.addPositionalArgument("FILE", "Audio files (MP1, MP2, MP3, OGG, WAV, AIFF, FLAC).",
                               "FILE...");
}

// One line per file: the tempo text, a tab, the path as given. Files that cannot be decoded
// get a message on stderr and make the exit status 1, after every file has been tried.
int RunDetectTempo(const QCommandLineParser& parser) {
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty()) return UsageError(kDetectTempoCommand, "no file given");
  int status = kExitOk;
  for (const QString& path : files) {
    QString error;
    const QString tempo = library::DetectTempo(QFileInfo(path).absoluteFilePath(), &error);
    if (!error.isEmpty()) {
      std::fprintf(stderr, "detect-tempo: %s\n", error.toLocal8Bit().constData());
      status = kExitFailed;
      continue;
    }
    std::printf("%s\t%s\n", tempo.toLatin1().constData(), QFile::encodeName(path).constData());
    // A script reading the results sees each one as soon as it is known, and a run cut short
    // keeps the ones before.
    std::fflush(stdout);
  }
  return status;
}

}  // namespace

const CliCommand kDetectTempoCommand = {
    "detect-tempo",
    "FILE...",
    "Prints each file's tempo, folded into 70 to 160 BPM, a tab and the file's name.",
    DeclareDetectTempo,
    true,
    RunDetectTempo};

}  // namespace tw::cli
