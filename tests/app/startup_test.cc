/*
 * Tests the program's start and end: the display and working-directory rules, Startup creating or
 * opening the data below a temporary root, aborting at the first failing step with one error
 * dialog, and the question asked when no audio device opens. Each case builds an AppContext from a
 * root and a ScriptedDialogs recorder, whose messages read as "title|text". StartupHooks replace
 * the font loading and the audio start, which lets cases fail steps that a spoiled root cannot
 * reach. The tests call Startup before LoadSession, CheckFolders and Shutdown. The last tests run
 * the two built programs as child processes with console dialogs.
 */
#include "app/core/startup.h"

#include <functional>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "support/file_size_limit.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw {
namespace {

using testing::ScriptedDialogs;
using testing::TempRoot;

TEST(StartupRules, DisplayAndWorkingDirectory) {
  // 800x600 is the smallest display accepted; one pixel less in either dimension is refused.
  EXPECT_TRUE(DisplaySupported(1024, 600));
  EXPECT_TRUE(DisplaySupported(800, 600));
  EXPECT_FALSE(DisplaySupported(800, 599));
  EXPECT_FALSE(DisplaySupported(799, 600));
  // With the flag set the result is the first path, otherwise the second, whatever the paths hold.
  EXPECT_EQ(ProgramRoot(true, "/opt/tunewright", "/home/dj"), "/opt/tunewright");
  EXPECT_EQ(ProgramRoot(false, "/repo/build/bin", "/repo"), "/repo");
}

TEST(Startup, FirstStartCreatesTheDataAndWarnsOfNothing) {
  TempRoot root;
  // Without assets/data, Startup must create the databases and the preferences, and a first start
  // shows no dialog at all.
  root.Remove("assets/data");
  ScriptedDialogs dialogs;
  AppContext context(root.Path(), dialogs);
  ASSERT_TRUE(Startup(context, {}));
  LoadSession(context);
  CheckFolders(context);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(context.databases.song_database.IsOpen());
  EXPECT_TRUE(context.databases.file_catalogue.IsOpen());
  EXPECT_EQ(context.catalogue.size(), 22u);
  EXPECT_EQ(context.preferences.IDs, "");
}

TEST(Startup, AbortsWithTheFirstFailingStep) {
  struct Case {
    const char* name;
    std::function<void(TempRoot&)> spoil;
    StartupHooks hooks;
    const char* message;
  };
  // Each case spoils the root or replaces one hook so a single step fails, and the message names
  // the step that is reported.
  const Case cases[] = {
      {"no assets at all", [](TempRoot& r) { r.Remove("assets"); }, {}, "Failed to load beats.wav"},
      {"beats before database",
       [](TempRoot& r) {
         r.Remove("assets/beats.wav");
         // The database is spoiled as well, yet the message is still about beats.wav, so beats.wav
         // is loaded before the database is opened.
         r.Write("assets/data/tunewright.db1", QByteArray(600, 'x'));
       },
       {},
       "Failed to load beats.wav"},
      {"bad database",
       [](TempRoot& r) { r.Write("assets/data/tunewright.db1", "junk junk junk"); },
       {},
       "Database tunewright.db1 cannot be opened"},
      {"no font",
       [](TempRoot& r) { r.Remove("assets/Bebas-Regular.ttf"); },
       {},
       "Failed to load Bebas-Regular.ttf"},
      {"unusable font",
       [](TempRoot&) {},
       {[](const QString&, const QString&) { return QString(); }, {}},
       "Failed to load Bebas-Regular.ttf"},
      {"no audio output",
       [](TempRoot&) {},
       {{}, [](AppContext&) { return QString("Audio output cannot be initialized."); }},
       "Audio output cannot be initialized."},
  };
  for (const Case& c : cases) {
    TempRoot root;
    c.spoil(root);
    ScriptedDialogs dialogs;
    AppContext context(root.Path(), dialogs);
    // Every abort shows exactly one dialog, an error titled "Program aborted" with the failing
    // step's message.
    EXPECT_FALSE(Startup(context, c.hooks)) << c.name;
    EXPECT_EQ(dialogs.Messages(), std::vector<QString>{"Program aborted|" + QString(c.message)})
        << c.name;
    EXPECT_EQ(dialogs.shown().at(0).icon, DialogIcon::kError);
    // Nothing reaches the preferences on an abort.
    EXPECT_TRUE(root.Read("assets/data/tunewright.ini").isEmpty()) << c.name;
  }
}

// SDL asked for an audio driver it does not have fails as it does on a machine without a
// sound card; the variable is restored when the test ends.
class NoOutputDevice {
 public:
  // Both the old value and whether the variable was set are kept, so the destructor can tell an
  // empty value from an unset variable.
  NoOutputDevice()
      : previous_(qgetenv("SDL_AUDIODRIVER")), had_(qEnvironmentVariableIsSet("SDL_AUDIODRIVER")) {
    qputenv("SDL_AUDIODRIVER", "tunewright-no-such-driver");
  }
  ~NoOutputDevice() {
    if (had_) {
      qputenv("SDL_AUDIODRIVER", previous_);
    } else {
      qunsetenv("SDL_AUDIODRIVER");
    }
  }

 private:
  QByteArray previous_;
  bool had_;
};

TEST(Startup, WithoutAnOutputDeviceTheUserMayGoOnWithoutSound) {
  // Under the bogus driver the real device start fails, so Startup asks kNoSoundQuestion with Yes
  // and No buttons.
  const NoOutputDevice no_device;
  StartupHooks hooks;
  hooks.start_audio = [](AppContext& c) { return StartAudio(c, engine::OutputChoice::kDevice); };
  const QString question = "Warning|" + QString(kNoSoundQuestion);
  {
    TempRoot root;
    ScriptedDialogs dialogs;
    // Yes lets the program go on with the null output, flags no_sound and adds "(no sound)" to the
    // window title.
    dialogs.AnswerNext(DialogAnswer::kYes);
    AppContext context(root.Path(), dialogs);
    ASSERT_TRUE(Startup(context, hooks));
    EXPECT_EQ(dialogs.Messages(), std::vector<QString>{question});
    EXPECT_EQ(dialogs.shown().at(0).buttons, DialogButtons::kYesNo);
    EXPECT_EQ(dialogs.shown().at(0).icon, DialogIcon::kWarning);
    EXPECT_TRUE(context.no_sound);
    EXPECT_EQ(context.audio.engine().RunningOutput(), engine::OutputChoice::kNull);
    EXPECT_TRUE(context.audio.main_mixer());
    EXPECT_EQ(MainWindowTitle(context), "Tunewright (no sound)");
    // -1 is the selected row that Shutdown stores, the same value the row test stores.
    Shutdown(context, -1);
  }
  {
    TempRoot root;
    ScriptedDialogs dialogs;
    // No turns the question into the same abort as a failing audio hook: a second, error dialog,
    // no_sound left false and no preferences written.
    dialogs.AnswerNext(DialogAnswer::kNo);
    AppContext context(root.Path(), dialogs);
    EXPECT_FALSE(Startup(context, hooks));
    EXPECT_EQ(
        dialogs.Messages(),
        (std::vector<QString>{question, "Program aborted|Audio output cannot be initialized."}));
    EXPECT_FALSE(context.no_sound);
    EXPECT_TRUE(root.Read("assets/data/tunewright.ini").isEmpty());
  }
}

TEST(Startup, TheNullOutputAsksNothing) {
  const NoOutputDevice no_device;
  // Neither choice tries the device: both run on the null output, the second because the
  // environment names it, so the bogus SDL driver never leads to a question.
  for (engine::OutputChoice output :
       {engine::OutputChoice::kNull, engine::OutputChoice::kFromEnvironment}) {
    // The tests run with TUNEWRIGHT_AUDIO=null, as CI and scripts do.
    ASSERT_EQ(qgetenv("TUNEWRIGHT_AUDIO"), "null");
    TempRoot root;
    ScriptedDialogs dialogs;
    AppContext context(root.Path(), dialogs);
    // StartAudio returns an empty string when the output runs.
    ASSERT_EQ(StartAudio(context, output), "");
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(context.no_sound);
    EXPECT_EQ(MainWindowTitle(context), "Tunewright");
  }
}

TEST(Startup, FolderWarnings) {
  TempRoot root;
  Preferences p;
  // Default preferences give no warning; each missing folder adds one sentence, and two sentences
  // are joined by "\r\r", which the dialogs show as a blank line.
  EXPECT_EQ(FolderWarning(p), "");
  p.Path_audiofiles = root.File("missing music/");
  EXPECT_EQ(FolderWarning(p), "Music folder " + p.Path_audiofiles + " does not exists.");
  p.Path_sleevesfiles = root.File("missing sleeves/");
  EXPECT_EQ(FolderWarning(p), "Music folder " + p.Path_audiofiles + " does not exists.\r\r" +
                                  "Sleeves folder " + p.Path_sleevesfiles + " does not exists.");
  // assets/ exists below the root, so only the sleeves sentence is left.
  p.Path_audiofiles = root.File("assets/");
  EXPECT_EQ(FolderWarning(p), "Sleeves folder " + p.Path_sleevesfiles + " does not exists.");

  ScriptedDialogs dialogs;
  AppContext context(root.Path(), dialogs);
  context.preferences = p;
  // CheckFolders shows a non-empty warning in a single Warning dialog.
  CheckFolders(context);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].title, "Warning");
  EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::kWarning);
}

TEST(Startup, ShutdownStoresTheSelectedRowForTheNextStart) {
  TempRoot root;
  // The same root serves both rounds, so -1 must also replace the 7 stored by the first round.
  for (int row : {7, -1}) {
    {
      ScriptedDialogs dialogs;
      AppContext context(root.Path(), dialogs);
      ASSERT_TRUE(Startup(context, {}));
      Shutdown(context, row);
      EXPECT_FALSE(context.databases.song_database.IsOpen());
    }
    ScriptedDialogs dialogs;
    AppContext context(root.Path(), dialogs);
    ASSERT_TRUE(Startup(context, {}));
    LoadSession(context);
    EXPECT_EQ(context.preferences.Playlist_position, row);
  }
}

TEST(Startup, ShutdownOnAFullDiskKeepsThePreferencesAndWarns) {
  TempRoot root;
  ScriptedDialogs dialogs;
  AppContext context(root.Path(), dialogs);
  ASSERT_TRUE(Startup(context, {}));
  const QByteArray settings = root.SetPreference("Session", "IDs", "4,5,6|10.00,20.00,30.00");
  {
    // The limit is half the size of the preferences file, so writing a file of about that size
    // cannot finish; the block lifts the limit before the file is read back, which must be byte
    // for byte the one from before, with a warning beginning with kPreferencesNotSavedText.
    testing::FileSizeLimit full_disk(settings.size() / 2);
    Shutdown(context, 2);
  }
  EXPECT_EQ(root.Read("assets/data/tunewright.ini"), settings);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].title, "Warning");
  EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::kWarning);
  EXPECT_TRUE(dialogs.shown()[0].text.startsWith(kPreferencesNotSavedText));
  // Shutdown closes the song database even when the preferences were not saved.
  EXPECT_FALSE(context.databases.song_database.IsOpen());
}

// The two programs, run as a user would run them.
struct ProgramRun {
  int exit_code;
  QString out;
  QString err;
};

// Runs a built program to its end in cwd, with console dialogs and the offscreen Qt platform so no
// window or modal dialog waits for a user. adjust runs last, so it can override or remove any
// variable. A timeout fails the expectation but the run still returns its exit code and both
// outputs decoded as UTF-8.
ProgramRun RunProgram(const QString& program, const QStringList& args, const QString& cwd,
                      const std::function<void(QProcessEnvironment&)>& adjust = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TUNEWRIGHT_DIALOGS", "console");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  if (adjust) adjust(env);
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(cwd);
  process.start(QString(TW_BIN_DIR) + "/" + program, args);
  EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

TEST(Programs, CliInitCreatesTheDataAndCounts) {
  TempRoot root;
  root.Remove("assets/data");
  // "/" as the working directory shows that init goes by --root alone.
  const ProgramRun run = RunProgram("tunewright-cli", {"init", "--root", root.Path()}, "/");
  EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, "Songs: 0\nCatalogued files: 0\n");
  EXPECT_TRUE(root.Read("assets/data/tunewright.ini").startsWith("\xEF\xBB\xBF; Tunewright"));
  EXPECT_FALSE(root.Read("assets/data/tunewright.db2").isNull());
}

TEST(Programs, CliInitReportsAnAbortWithExitCodeOne) {
  TempRoot root;
  // The abort must exit with 1 and leave the unreadable song database exactly as it was.
  const QByteArray junk(2048, '\x7f');
  root.Write("assets/data/tunewright.db1", junk);
  const ProgramRun run = RunProgram("tunewright-cli", {"init", "--root", root.Path()}, "/");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.contains("Database tunewright.db1 cannot be opened"))
      << run.err.toStdString();
  EXPECT_EQ(root.Read("assets/data/tunewright.db1"), junk);
}

// The desktop program really registers the font, which a test root only names.
bool UseRealFont(const TempRoot& root) {
  // QFile::copy does not overwrite an existing file, so the root's own font file is removed first.
  QFile::remove(root.File("assets/Bebas-Regular.ttf"));
  return QFile::copy(QString(TW_SOURCE_DIR) + "/assets/Bebas-Regular.ttf",
                     root.File("assets/Bebas-Regular.ttf"));
}

TEST(Programs, WithoutAnOutputDeviceAnUnattendedRunAsksAndEndsAsBefore) {
  TempRoot root;
  ASSERT_TRUE(UseRealFont(root));
  // No TUNEWRIGHT_AUDIO: the program tries the device, which SDL cannot open.
  const ProgramRun run = RunProgram("tunewright", {}, root.Path(), [](QProcessEnvironment& env) {
    env.remove("TUNEWRIGHT_AUDIO");
    env.insert("SDL_AUDIODRIVER", "tunewright-no-such-driver");
  });
  // The desktop program exits with 0 even when it aborts; the console prints each dialog as
  // "title: text" on standard error, so the question is followed directly by the abort.
  EXPECT_EQ(run.exit_code, 0);
  // The console answers every question No.
  EXPECT_TRUE(run.err.contains("Warning: " + QString(kNoSoundQuestion) +
                               "\nProgram aborted: Audio output cannot be initialized."))
      << run.err.toStdString();
}

TEST(Programs, TheProgramEndsWithCodeZeroOnEveryPath) {
  QByteArray noise(4096, '\0');
  // A fixed seed makes every run write the same 4096 bytes.
  QRandomGenerator bytes(20261212);
  for (char& c : noise) c = static_cast<char>(bytes.bounded(256));
  struct Case {
    const char* name;
    std::function<void(TempRoot&)> spoil;
    const char* message;
    const QByteArray* db1;  // the song database's bytes, which an abort must leave as they are
  };
  const Case cases[] = {
      {"no assets at all", [](TempRoot& r) { r.Remove("assets"); }, "Failed to load beats.wav",
       nullptr},
      {"random db1", [&](TempRoot& r) { r.Write("assets/data/tunewright.db1", noise); },
       "Database tunewright.db1 cannot be opened", &noise},
      {"no font", [](TempRoot& r) { r.Remove("assets/Bebas-Regular.ttf"); },
       "Failed to load Bebas-Regular.ttf", nullptr},
  };
  for (const Case& c : cases) {
    TempRoot broken;
    c.spoil(broken);
    const ProgramRun aborted = RunProgram("tunewright", {}, broken.Path());
    // Unlike the command-line program's 1, the desktop program ends with 0 after an abort, and it
    // writes no preferences.
    EXPECT_EQ(aborted.exit_code, 0) << c.name;
    EXPECT_TRUE(aborted.err.contains(QString("Program aborted: ") + c.message))
        << c.name << ": " << aborted.err.toStdString();
    EXPECT_TRUE(broken.Read("assets/data/tunewright.ini").isEmpty()) << c.name;
    if (c.db1) {
      EXPECT_EQ(broken.Read("assets/data/tunewright.db1"), *c.db1) << c.name;
    }
  }

  // A normal run: it runs until the desktop asks it to end, then stores the session.
  TempRoot root;
  ASSERT_TRUE(UseRealFont(root));
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TUNEWRIGHT_DIALOGS", "console");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(env);
  program.setWorkingDirectory(root.Path());
  program.start(QString(TW_BIN_DIR) + "/tunewright", {});
  QByteArray err;
  program.setReadChannel(QProcess::StandardError);
  // Reads standard error until the running line appears or 60 s pass without output; the loop
  // stops either way and the assertion after it tells which.
  while (!err.contains("Tunewright: running in") && program.waitForReadyRead(60000)) {
    err += program.readAllStandardError();
  }
  ASSERT_TRUE(err.contains("Tunewright: running in")) << err.toStdString();
  // SIGTERM must end the program normally with code 0 after it stores the session, whose playlist
  // position is -1 as no row was selected.
  program.terminate();  // SIGTERM
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(root.Read("assets/data/tunewright.ini").contains("Playlist position = -1"));
}

}  // namespace
}  // namespace tw
