/*
 * Implements the program's dialogs with modal Qt dialogs parented to whichever window is active,
 * translating the icon and button kinds to QMessageBox ones and the pressed button back. The file
 * requesters turn the program's "name|globs" patterns into Qt filter strings and return paths with
 * native separators; a chosen folder also gets a trailing separator.
 */
#include "app/qt_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

namespace tw {
namespace {

// When no window of the application is active this is null, and the dialog opens as a top-level
// window.
QWidget* Parent() { return QApplication::activeWindow(); }

QMessageBox::Icon ToQt(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::kInformation:
      return QMessageBox::Information;
    case DialogIcon::kWarning:
      return QMessageBox::Warning;
    case DialogIcon::kError:
      return QMessageBox::Critical;
    case DialogIcon::kQuestion:
      return QMessageBox::Question;
    case DialogIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

DialogAnswer QtDialogs::Message(const QString& title, const QString& text, DialogIcon icon,
                                DialogButtons buttons) {
  // Created with no buttons; the switch below sets them from the requested kind.
  QMessageBox box(ToQt(icon), title, DisplayText(text), QMessageBox::NoButton, Parent());
  switch (buttons) {
    case DialogButtons::kOk:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case DialogButtons::kOkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case DialogButtons::kYesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case DialogButtons::kYesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes:
      return DialogAnswer::kYes;
    case QMessageBox::No:
      return DialogAnswer::kNo;
    case QMessageBox::Cancel:
      return DialogAnswer::kCancel;
    default:
      // Any other result, Ok among them, reads as kOk for a single-Ok box and as kCancel for every
      // other kind.
      return buttons == DialogButtons::kOk ? DialogAnswer::kOk : DialogAnswer::kCancel;
  }
}

std::optional<QString> QtDialogs::InputText(const QString& title, const QString& prompt,
                                            const QString& initial) {
  bool ok = false;
  QString text = QInputDialog::getText(Parent(), title, prompt, QLineEdit::Normal, initial, &ok);
  // A cancelled prompt gives nothing, so it stays distinct from an empty text that was confirmed.
  if (!ok) return std::nullopt;
  return text;
}

QString QtDialogs::DisplayText(const QString& text) {
  QString shown = text;
  // CR LF is replaced first so it becomes one line break, not two.
  shown.replace("\r\n", "\n").replace('\r', '\n');
  return shown;
}

QString QtDialogs::QtFilter(const QString& pattern) {
  const QStringList parts = pattern.split('|');
  QStringList filters;
  // Walks description and glob list in pairs, dropping a trailing unpaired part;
  // "Audio|*.mp3;*.wav" gives "Audio (*.mp3 *.wav)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString globs = parts[i + 1];
    globs.replace(';', ' ');
    filters << parts[i] + " (" + globs + ")";
  }
  return filters.join(";;");
}

QString QtDialogs::OpenFileRequester(const QString& title, const QString& start_path,
                                     const QString& pattern) {
  return QDir::toNativeSeparators(
      QFileDialog::getOpenFileName(Parent(), title, start_path, QtFilter(pattern)));
}

QString QtDialogs::SaveFileRequester(const QString& title, const QString& start_path,
                                     const QString& pattern) {
  // The program asks its own overwrite question, with its own texts.
  return QDir::toNativeSeparators(QFileDialog::getSaveFileName(
      Parent(), title, start_path, QtFilter(pattern), nullptr, QFileDialog::DontConfirmOverwrite));
}

QString QtDialogs::FolderRequester(const QString& title, const QString& start_path) {
  // A cancelled choice returns the empty string, without a separator added.
  QString folder = QFileDialog::getExistingDirectory(Parent(), title, start_path);
  if (folder.isEmpty()) return folder;
  folder = QDir::toNativeSeparators(folder);
  // E.g. "C:/Music" becomes "C:\Music\" on Windows.
  if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
  return folder;
}

}  // namespace tw
