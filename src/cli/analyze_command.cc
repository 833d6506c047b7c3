#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "analysis/song_analysis.h"
#include "cli/commands.h"

namespace tw::cli {
namespace {

// Times to a tenth of a millisecond: finer than any beat is placed, and short to print.
double Rounded(double seconds) { return std::round(seconds * 1e4) / 1e4; }

QJsonArray Times(const std::vector<double>& times) {
  QJsonArray out;
  for (const double t : times) out.append(Rounded(t));
  return out;
}

QJsonValue SectionJson(const analysis::SuggestedSection& s) {
  if (!s.found) return QJsonValue::Null;
  QJsonObject section{{"start", Rounded(s.start)},
                      {"end", Rounded(s.end)},
                      {"beats", Times(analysis::PlayedBeats(s))},
                      {"confidence", Rounded(s.confidence)}};
  section["loop"] = s.has_loop ? QJsonValue(QJsonObject{{"start", Rounded(s.loop.start)},
                                                        {"end", Rounded(s.loop.end)},
                                                        {"repeat", s.loop.repeat}})
                               : QJsonValue(QJsonValue::Null);
  section["elements"] = QJsonObject{{"beat", s.beat.present},
                                    {"bass", s.bass.present},
                                    {"melody", s.melody.present},
                                    {"vocal", s.vocal.present}};
  return section;
}

QJsonObject AnalysisJson(const QString& file, const analysis::SongAnalysis& a) {
  if (!a.error.empty()) {
    return QJsonObject{{"file", file}, {"error", QString::fromStdString(a.error)}};
  }
  QJsonObject json{{"file", file},
                   {"bpm", std::round(a.bpm * 1000) / 1000},
                   {"confidence", Rounded(a.confidence)},
                   {"beats", Times(a.beats)},
                   {"downbeats", Times(a.downbeats)},
                   {"first_sound", Rounded(a.first_sound)},
                   {"last_sound", Rounded(a.last_sound)},
                   {"intro", SectionJson(a.intro)},
                   {"break", SectionJson(a.brk)}};
  if (!a.reason.empty()) json["reason"] = QString::fromStdString(a.reason);
  return json;
}

void DeclareAnalyze(QCommandLineParser& parser) {
  parser.addPositionalArgument("FILE", "Audio files (MP1, MP2, MP3, OGG, WAV, AIFF, FLAC).",
                               "FILE...");
}

// One JSON object per file and line, each written as soon as it is known; a file that cannot
// be analysed gets an object with its error and makes the exit status 1.
int RunAnalyze(const QCommandLineParser& parser) {
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty()) return UsageError(kAnalyzeCommand, "no file given");
  int status = kExitOk;
  for (const QString& path : files) {
    const QFileInfo info(path);
    // A FIFO or a device is refused by the engine before it is opened.
    const analysis::SongAnalysis result =
        analysis::AnalyzeSong(QFile::encodeName(info.absoluteFilePath()).toStdString());
    if (!result.error.empty()) status = kExitFailed;
    const QByteArray line =
        QJsonDocument(AnalysisJson(path, result)).toJson(QJsonDocument::Compact);
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
  }
  return status;
}

}  // namespace

const CliCommand kAnalyzeCommand = {
    "analyze",
    "FILE...",
    "Prints each file's beat grid, downbeats and suggested intro and break as one JSON line.",
    DeclareAnalyze,
    true,
    RunAnalyze};

}  // namespace tw::cli
