/*
 * Keeps the list widget as the one record of what is still missing: each row carries its path, a
 * search takes the rows it solved out of the list, and fMoves gathers the replacements. Search may
 * run many times, each run asking just for the rows left. The dialog is accepted when the list
 * runs empty and rejected by Skip; fMoves keeps its finds in both cases.
 */
#include "TRelinkDialog.h"

#include "ui/Accessible.h"
#include "ui/DialogService.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Holds the path exactly as the project gave it. The visible text has native separators and a kind
// in front, so it cannot serve as the key into the search result or fMoves.
constexpr int kPathRole = Qt::UserRole;

QString KindText(tMissingKindE rKind) {
  switch (rKind) {
  case tMissingKindE::eMusic:
    return QStringLiteral("Music");
  case tMissingKindE::eBeatMap:
    return QStringLiteral("Beat map");
  case tMissingKindE::eLyrics:
    return QStringLiteral("Lyrics");
  case tMissingKindE::ePhoto:
    break;
  }
  return QStringLiteral("Photo");
}

// The folder the missing files were in, where it still exists: a likely
// place to start looking.
QString StartFolder(const QList<tMissingFileR> &rMissing) {
  // The files are tried in order and the first folder that exists wins. With /a/b/c gone but /a/b
  // present, a photo in c gives /a/b. Where cdUp fails, the next file is tried; if none gives a
  // folder, the home folder is used.
  for (const tMissingFileR &file : rMissing) {
    QDir folder = QFileInfo(file.fPath).absoluteDir();
    for (int up = 0; up < 8; ++up) {
      if (folder.exists())
        return folder.absolutePath();
      if (!folder.cdUp())
        break;
    }
  }
  return QDir::homePath();
}
} // namespace

// rThumbnail is called just while the list is filled. rKnown is kept as a pointer and handed to
// each search, so when not null it must outlive the dialog's use.
TRelinkDialog::TRelinkDialog(const QList<tMissingFileR> &rMissing,
                             const std::function<QImage(const QString &)> &rThumbnail,
                             const tKnownFilesC *rKnown, QWidget *rParent)
    : QDialog(rParent), fKnown(rKnown), fLastFolder(StartFolder(rMissing)) {
  setWindowTitle(QStringLiteral("Missing Files"));
  setAccessibleName(QStringLiteral("Missing Files"));
  setAccessibleDescription(QStringLiteral("Files of the project that cannot be found"));
  fMessage = new QLabel(this);
  fMessage->setWordWrap(true);
  fList = new QListWidget(this);
  fList->setIconSize(QSize(64, 48));
  fList->setSelectionMode(QAbstractItemView::NoSelection);
  ui::SetAccessible(fList, QStringLiteral("Missing files"),
                    QStringLiteral("The files of the project that cannot be found"));
  for (const tMissingFileR &file : rMissing) {
    const QString shown = QDir::toNativeSeparators(file.fPath);
    // Passing fList to the constructor appends the item and gives the list its ownership.
    auto *item = new QListWidgetItem(KindText(file.fKind) + QStringLiteral(": ") + shown, fList);
    item->setData(kPathRole, file.fPath);
    item->setToolTip(shown);
    // The callback may be empty, and a null image leaves the row without an icon.
    if (rThumbnail && file.fKind == tMissingKindE::ePhoto)
      if (const QImage thumbnail = rThumbnail(file.fPath); !thumbnail.isNull())
        item->setIcon(QPixmap::fromImage(thumbnail));
  }
  fIgnoreCase = new QCheckBox(QStringLiteral("&Ignore letter case in names"), this);
  ui::SetAccessible(fIgnoreCase, QStringLiteral("Ignore letter case in names"),
                    QStringLiteral("Also take files whose names differ only in capitals"));
  fSearch = new QPushButton(QStringLiteral("&Search Folder..."), this);
  ui::SetAccessible(fSearch, QStringLiteral("Search Folder..."),
                    QStringLiteral("Look for the missing files in a folder and its subfolders"));
  fSkip = new QPushButton(QStringLiteral("S&kip"), this);
  ui::SetAccessible(fSkip, QStringLiteral("Skip"),
                    QStringLiteral("Open the project without the files still missing"));
  fSearch->setDefault(true);
  connect(fSearch, &QPushButton::clicked, this, &TRelinkDialog::Search);
  // Files found by earlier searches stay in fMoves after a skip, so the caller can still use them.
  connect(fSkip, &QPushButton::clicked, this, &QDialog::reject);

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(fIgnoreCase);
  buttons->addStretch();
  buttons->addWidget(fSearch);
  buttons->addWidget(fSkip);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(fMessage);
  layout->addWidget(fList);
  layout->addLayout(buttons);
  resize(560, 340);
  // Counts the rows, so it has to come after the list is filled.
  ShowCount();
}

QStringList TRelinkDialog::StillMissing() const {
  QStringList paths;
  for (int i = 0; i < fList->count(); ++i)
    paths << fList->item(i)->data(kPathRole).toString();
  return paths;
}

void TRelinkDialog::Search() {
  const QString folder =
      ui::tDialogServiceC::ChooseFolder(this, QStringLiteral("Search Folder"), fLastFolder);
  // An empty name means no folder was chosen; list, message and last folder stay as they are.
  if (folder.isEmpty())
    return;
  // Remembered even if nothing is found there, so the next search starts from this folder.
  fLastFolder = folder;
  tSearchOptionsR options;
  options.fIgnoreCase = fIgnoreCase->isChecked();
  options.fKnown = fKnown;
  const QHash<QString, QString> found = SearchFolder(StillMissing(), folder, options);
  // Goes from the last row to the first because taking a row out shifts those below it: with rows
  // 1 and 2 found, removing 2 first leaves 1 in place. A path listed twice loses both rows but
  // makes one entry in fMoves.
  for (int i = fList->count() - 1; i >= 0; --i)
    if (const QString path = fList->item(i)->data(kPathRole).toString(); found.contains(path)) {
      fMoves.insert(path, found.value(path));
      // takeItem hands the item over to the caller, so it must be deleted here.
      delete fList->takeItem(i);
    }
  if (fList->count() == 0) {
    accept();
    return;
  }
  ShowCount();
  // Comes after ShowCount, which rewrites the whole message; this sentence is put in front of the
  // fresh text and disappears with the next count.
  if (found.isEmpty())
    fMessage->setText(
        QStringLiteral("None of them is in %1. ").arg(QDir::toNativeSeparators(folder)) +
        fMessage->text());
}

void TRelinkDialog::ShowCount() {
  const int n = fList->count();
  QString text = n == 1 ? QStringLiteral("1 file of this project cannot be found.")
                        : QStringLiteral("%1 files of this project cannot be found.").arg(n);
  if (!fMoves.isEmpty())
    text += QStringLiteral(" %1 found so far.").arg(fMoves.size());
  text += QStringLiteral(" Search a folder for them, or skip to leave them out.");
  fMessage->setText(text);
  ui::SetAccessible(fMessage, text);
}
