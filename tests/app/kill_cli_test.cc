// Writers killed while they write: afterwards each file is the old one or the new one, whole,
// never a mix of both. The kills come at chosen moments of the writing, seen as they happen in
// the folder (a temporary file made, a file renamed into place), so every run stops at the same
// step. (The render's kill test is with the render's tests, the demo library's with the
// library's.)
#include <signal.h>
#include <sys/inotify.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "data/ini_file.h"
#include "data/preferences.h"
#include "playlist/playlist_files.h"
#include "support/directory_watch.h"
#include "support/kill_points.h"
#include "support/temp_root.h"

namespace tw {
namespace {

using testing::DirectoryWatch;
using testing::KillPoint;
using testing::TempRoot;

bool IsIniTemporary(const QString& name) { return name.startsWith("tunewright.ini."); }
bool IsIni(const QString& name) { return name == "tunewright.ini"; }
bool IsMix(const QString& name) { return name == "set.mix"; }

// The preferences file as `init` makes it: a run killed when the new file appears, or once it
// has its name, leaves no file or the whole one.
TEST(KillCli, AKilledInitLeavesNoPreferencesFileOrAWholeOne) {
  for (const KillPoint& k : {KillPoint{"file begun", IN_CREATE, IsIniTemporary, 1},
                             KillPoint{"file renamed", IN_MOVED_TO, IsIni, 1}}) {
    SCOPED_TRACE(k.name);
    TempRoot root;
    DirectoryWatch watch(root.File("assets/data"));
    QProcess cli;
    cli.start(TW_BIN_DIR "/tunewright-cli", {"init", "--root", root.Path()});
    ASSERT_TRUE(cli.waitForStarted());
    EXPECT_TRUE(watch.WaitFor(k.event, k.file, k.count));
    ::kill(static_cast<pid_t>(cli.processId()), SIGKILL);
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QByteArray ini = root.Read("assets/data/tunewright.ini");
    if (k.event == IN_MOVED_TO || QFile::exists(root.File("assets/data/tunewright.ini"))) {
      EXPECT_TRUE(ini.startsWith("\xEF\xBB\xBF; Tunewright preferences\r\n"));
      EXPECT_TRUE(ini.endsWith("; Manually modifying may cause errors!\r\n; \r\n"));
    }
  }
}

// Every other writer of the preferences and the playlist files' writer, killed after a chosen
// number of writes by a child that writes one of two contents in turn, over and over: the file
// always holds one of them whole.
TEST(KillCli, AKilledWriterLeavesOneWholeFile) {
  TempRoot root;
  const DataPaths paths = root.Paths();
  const QString first = "1R,2,3|10.00,20.00,30.00";
  const QString second = "4R,5,6,7,8,9|40.00,50.00,60.00,70.00,80.00,90.00S";
  auto store = [&](const QString& text) {
    auto writer = OpenPreferencesFile(paths);
    if (!writer) return false;
    writer->SelectGroup("Session");
    writer->WriteText("IDs", text);
    writer->SelectGroup("Directories Windows");
    writer->WriteText("Path_audiofiles", text.left(3) + "/music/");
    return writer->Close();
  };
  const QString mix = root.File("playlists/set.mix");
  QDir().mkpath(root.File("playlists"));
  struct Writer {
    const char* name;
    std::function<bool(const QString&)> write;
    QString folder;
    bool (*file)(const QString&);
    std::function<QString()> stored;
  };
  for (const Writer& w : {
           Writer{"preferences", store, root.File("assets/data"), IsIni,
                  [&] {
                    IniFile ini;
                    if (!ini.Load(paths.PreferencesFile())) return QString("(unreadable)");
                    return ini.Value("Session", "IDs", "") + " " +
                           ini.Value("Directories Windows", "Path_audiofiles", "");
                  }},
           Writer{"playlist file",
                  [&](const QString& text) { return WritePlaylistFile(mix, text); },
                  root.File("playlists"), IsMix,
                  [&] { return QString::fromUtf8(root.Read("playlists/set.mix")).trimmed(); }},
       }) {
    SCOPED_TRACE(w.name);
    ASSERT_TRUE(w.write(first));
    const QString stored_first = w.stored();
    ASSERT_TRUE(w.write(second));
    const QString stored_second = w.stored();
    for (const int writes : {1, 10, 60}) {
      SCOPED_TRACE(writes);
      EXPECT_TRUE(testing::RunInChildAndKill(
          [&] {
            for (int i = 0;; ++i) w.write(i % 2 ? first : second);
          },
          w.folder, KillPoint{"renamed", IN_MOVED_TO, w.file, writes}));
      const QString stored = w.stored();
      EXPECT_TRUE(stored == stored_first || stored == stored_second) << stored.toStdString();
    }
  }
}

}  // namespace
}  // namespace tw
