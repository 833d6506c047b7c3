// The music library's folder scan on generated trees: new 3-minute MP3s per second (with the
// tempo pool and with a single tempo thread), and the cost of a second scan of a 10,000-file
// tree that is already catalogued. Usage: bench_scan [NEW_FILES] [CATALOGUED_FILES].
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "app/core/console_dialogs.h"
#include "data/data_paths.h"
#include "data/databases.h"
#include "data/sql_text.h"
#include "engine/audio_file_writer.h"
#include "engine/decode_fixtures.h"
#include "library/core/scan_folder.h"
#include "timing_stats.h"

namespace {

using tw::bench::Clock;
using tw::bench::Ms;

constexpr double kSongSeconds = 180.0;
constexpr int kFilesPerFolder = 100;

// One 3-minute drum loop as a 320 kbit/s MP3 (the program's own encoder).
bool WriteSongMp3(const std::string& path) {
  const std::vector<int16_t> pcm = tw::test::MakeDrumTrack(126.0, kSongSeconds, 5);
  std::vector<float> stereo(pcm.size());
  for (size_t i = 0; i < pcm.size(); ++i) stereo[i] = pcm[i] / 32768.0f;
  std::string error;
  auto writer = tw::engine::OpenMp3Writer(path, &error);
  if (!writer) {
    std::fprintf(stderr, "bench_scan: %s\n", error.c_str());
    return false;
  }
  return writer->Write(stereo.data(), static_cast<int64_t>(stereo.size() / 2)) && writer->Finish();
}

struct ScanResult {
  double ms = 0;
  double cpu_ms = 0;  // of every thread: what the scan costs on an idle machine
  int64_t rows = 0;
};

ScanResult TimeScan(tw::Databases& dbs, const QString& music, const QString& folder, int threads) {
  const auto start = Clock::now();
  const std::clock_t cpu_start = std::clock();
  tw::library::ScanFolder job(dbs.file_catalogue, dbs.song_database, music, folder, threads);
  job.Wait();
  return {Ms(Clock::now() - start), 1000.0 * (std::clock() - cpu_start) / CLOCKS_PER_SEC,
          job.TakeReport().catalogued};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int new_files = argc > 1 ? std::atoi(argv[1]) : 24;
  const int catalogued_files = argc > 2 ? std::atoi(argv[2]) : 10000;
  tw::test::TempDir dir;
  const QString root = QString::fromStdString(dir.File(""));
  const tw::DataPaths paths(root);
  QDir().mkpath(paths.DataFolder());
  tw::ConsoleDialogs dialogs;
  tw::Databases dbs;
  if (!tw::OpenDatabases(paths, dialogs, dbs)) return 1;
  const QString music = root + "music/";

  // New files: copies of one encoded song, in folders of ten.
  QDir().mkpath(music + "new");
  const QString song = music + "song.mp3.src";
  std::printf("encoding a %.0f s MP3...\n", kSongSeconds);
  if (!WriteSongMp3(QFile::encodeName(song).toStdString())) return 1;
  for (int i = 0; i < new_files; ++i) {
    const QString folder = music + QString("new/%1/").arg(i / 10);
    QDir().mkpath(folder);
    QFile::copy(song, folder + QString("track %1.mp3").arg(i));
  }
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  for (int threads : {1, 0}) {
    dbs.file_catalogue.Execute("DELETE FROM files");
    const ScanResult r = TimeScan(dbs, music, music + "new", threads);
    std::printf(
        "new 3-minute MP3s, %d tempo thread(s): %lld files in %.0f ms = %.2f files/s "
        "(CPU %.0f ms per file)\n",
        threads == 0 ? cores : threads, static_cast<long long>(r.rows), r.ms,
        r.rows * 1000.0 / r.ms, r.cpu_ms / std::max<int64_t>(r.rows, 1));
  }

  // A catalogued tree: empty files under audio names (a catalogued file is never opened),
  // their rows stored at once.
  std::printf("making a tree of %d catalogued files...\n", catalogued_files);
  dbs.file_catalogue.Execute("BEGIN");
  for (int i = 0; i < catalogued_files; ++i) {
    const QString folder = music + QString("old/%1/").arg(i / kFilesPerFolder, 3, 10, QChar('0'));
    if (i % kFilesPerFolder == 0) QDir().mkpath(folder);
    const QString file = QString("%1 - track.mp3").arg(i % kFilesPerFolder, 2, 10, QChar('0'));
    QFile(folder + file).open(QIODevice::WriteOnly);
    dbs.file_catalogue.Execute(
        "INSERT INTO files (added, bpm, file, folder) VALUES ('No', '126.00', '" +
        tw::EscapeQuotes(file) + "', '" + tw::EscapeQuotes(folder) + "')");
  }
  dbs.file_catalogue.Execute("COMMIT");
  tw::bench::Stats stats;
  int64_t rows = 0;
  for (int run = 0; run < 3; ++run) {
    const ScanResult r = TimeScan(dbs, music, music + "old", 0);
    stats.Add(r.ms);
    rows += r.rows;
  }
  stats.Print("second scan of the catalogued tree");
  std::printf("  %d files, %lld new rows (0 expected), %.1f us per file\n", catalogued_files,
              static_cast<long long>(rows), stats.total / stats.count * 1000.0 / catalogued_files);
  tw::CloseDatabases(dbs);
  return 0;
}
