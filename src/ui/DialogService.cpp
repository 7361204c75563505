/*
 * Runs the editor's message boxes and file dialogs, and lets one shared script answer in the
 * user's place. Each dialog call first looks for that script: if it is set, the call's details go
 * to it in a request and its answer is turned into the return value, otherwise a modal Qt dialog
 * is run. The overloads that take a folder kind wrap this with a lookup of the start folder before
 * the dialog and a note of the chosen path after it. Filters arrive in the editor's "Name|pattern"
 * form and are converted by QtFilter just before Qt sees them.
 */
#include "DialogService.h"
#include "ui/dialogs/TRelinkDialog.h"

#include "ui/Accessible.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <algorithm>

namespace ui {

namespace {
// Holds the one script that all calls share. As a local static it is built on first use, so
// SetScript works however early it is called; until then it is an empty function, which tests as
// false and selects the real dialogs.
tDialogServiceC::tScriptF &Script() {
  static tDialogServiceC::tScriptF script;
  return script;
}

// Fields that a caller does not set keep the defaults of the struct, such as fChoice at -1 for a
// save dialog without a choice.
tDialogRequestR Request(tDialogKindE rKind, const QString &rCaption) {
  tDialogRequestR request;
  request.fKind = rKind;
  request.fCaption = rCaption;
  return request;
}

// The program's data folder holds the editor's files, not the person's: a
// dialog told to start there starts in the home folder instead.
QString OutsideProgramFolder(const QString &rDirectory) {
  // An empty directory passes through unchanged, which leaves the start folder to the dialog.
  if (rDirectory.isEmpty() || !tLastFoldersC::InProgramFolder(rDirectory))
    return rDirectory;
  const QFileInfo info(rDirectory);
  // An existing folder is replaced by the home folder outright. Anything else counts as a
  // suggested file and keeps its last name, so "clip.mp4" in the program folder becomes "clip.mp4"
  // in the home folder.
  return info.isDir() ? QDir::homePath() : QDir(QDir::homePath()).filePath(info.fileName());
}

// Used for the real message boxes only: a script receives the caption as the caller gave it, even
// when it is empty.
QString CaptionOr(const QString &rCaption) {
  return rCaption.isEmpty() ? QApplication::applicationDisplayName() : rCaption;
}
} // namespace

void tDialogServiceC::SetScript(tScriptF rScript) {
  Script() = std::move(rScript);
}

void tDialogServiceC::Message(QWidget *rParent, const QString &rText, const QString &rCaption) {
  // The script's answer is dropped, since a message has nothing to return.
  if (Script()) {
    tDialogRequestR request = Request(tDialogKindE::eMessage, rCaption);
    request.fText = rText;
    Script()(request);
    return;
  }
  QMessageBox::information(rParent, CaptionOr(rCaption), rText);
}

tAnswerE tDialogServiceC::Ask(QWidget *rParent, const QString &rText, bool rWithCancel,
                              const QString &rCaption) {
  return Ask(rParent, rText,
             rWithCancel ? tMessageButtonsE::eYesNoCancel : tMessageButtonsE::eYesNo,
             tMessageIconE::eQuestion, rCaption);
}

tAnswerE tDialogServiceC::Ask(QWidget *rParent, const QString &rText, tMessageButtonsE rButtons,
                              tMessageIconE rIcon, const QString &rCaption) {
  // Worked out ahead of the script branch because the request carries it beside fButtons; a script
  // can then test for Cancel without knowing the button sets.
  const bool withCancel =
      rButtons == tMessageButtonsE::eOkCancel || rButtons == tMessageButtonsE::eYesNoCancel;
  if (Script()) {
    tDialogRequestR request = Request(tDialogKindE::eQuestion, rCaption);
    request.fText = rText;
    request.fWithCancel = withCancel;
    request.fButtons = rButtons;
    request.fIcon = rIcon;
    return Script()(request).fAnswer;
  }
  QMessageBox::StandardButtons buttons;
  // The button that Escape or closing the box stands for. Cancel suits the two sets that offer it;
  // the sets without Cancel replace it below, as the escape button has to be one that the box
  // shows.
  QMessageBox::StandardButton escape = QMessageBox::Cancel;
  switch (rButtons) {
  case tMessageButtonsE::eOk:
    buttons = QMessageBox::Ok;
    escape = QMessageBox::Ok;
    break;
  case tMessageButtonsE::eOkCancel:
    buttons = QMessageBox::Ok | QMessageBox::Cancel;
    break;
  case tMessageButtonsE::eYesNo:
    buttons = QMessageBox::Yes | QMessageBox::No;
    escape = QMessageBox::No;
    break;
  case tMessageButtonsE::eYesNoCancel:
    buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    break;
  }
  QMessageBox::Icon icon = QMessageBox::Question;
  switch (rIcon) {
  case tMessageIconE::eInformation:
    icon = QMessageBox::Information;
    break;
  case tMessageIconE::eWarning:
    icon = QMessageBox::Warning;
    break;
  case tMessageIconE::eError:
    icon = QMessageBox::Critical;
    break;
  case tMessageIconE::eQuestion:
    break;
  }
  QMessageBox box(icon, CaptionOr(rCaption), rText, buttons, rParent);
  box.setEscapeButton(escape);
  switch (box.exec()) {
  case QMessageBox::Ok:
    return tAnswerE::eOk;
  case QMessageBox::Yes:
    return tAnswerE::eYes;
  case QMessageBox::No:
    return tAnswerE::eNo;
  case QMessageBox::Cancel:
    return tAnswerE::eCancel;
  // A result that is none of the four buttons is answered as if the box had been closed, following
  // the same order: Cancel, then No, then OK.
  default:
    return escape == QMessageBox::Cancel ? tAnswerE::eCancel
           : escape == QMessageBox::No   ? tAnswerE::eNo
                                         : tAnswerE::eOk;
  }
}

QString tDialogServiceC::OpenFile(QWidget *rParent, const QString &rCaption, const QString &rFilter,
                                  const QString &rDirectory) {
  // Done before the script is asked, so a script sees the same start folder that the real dialog
  // would use.
  const QString directory = OutsideProgramFolder(rDirectory);
  if (Script()) {
    tDialogRequestR request = Request(tDialogKindE::eOpenFile, rCaption);
    request.fFilter = rFilter;
    request.fDirectory = directory;
    return Script()(request).fPath;
  }
  // Qt's own dialog: the same on every desktop, and reachable through the
  // accessibility interface.
  return QFileDialog::getOpenFileName(rParent, rCaption, directory, QtFilter(rFilter), nullptr,
                                      QFileDialog::DontUseNativeDialog);
}

QString tDialogServiceC::ChooseFolder(QWidget *rParent, const QString &rCaption,
                                      const QString &rDirectory) {
  const QString directory = OutsideProgramFolder(rDirectory);
  if (Script()) {
    tDialogRequestR request = Request(tDialogKindE::eFolder, rCaption);
    request.fDirectory = directory;
    return Script()(request).fPath;
  }
  return QFileDialog::getExistingDirectory(
      rParent, rCaption, directory, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

QHash<QString, QString>
tDialogServiceC::MissingFiles(QWidget *rParent, const QList<tMissingFileR> &rMissing,
                              const std::function<QImage(const QString &)> &rThumbnail,
                              const tKnownFilesC *rKnown) {
  // Three outcomes leave the script branch: OK returns here with the result of a search, Yes falls
  // through to the real box, and any other answer returns no moves.
  if (Script()) {
    tDialogRequestR request = Request(tDialogKindE::eMissingFiles, QStringLiteral("Missing Files"));
    QStringList paths;
    for (const tMissingFileR &file : rMissing)
      paths << file.fPath;
    request.fText = paths.join(QLatin1Char('\n'));
    const tDialogAnswerR answer = Script()(request);
    if (answer.fAnswer == tAnswerE::eOk) {
      tSearchOptionsR options;
      options.fKnown = rKnown;
      // OK without a folder gives no moves, because there is nowhere to search. The known files
      // are passed on to the search just as they are to the real box.
      return answer.fPath.isEmpty() ? QHash<QString, QString>()
                                    : SearchFolder(paths, answer.fPath, options);
    }
    if (answer.fAnswer != tAnswerE::eYes)
      return {};
  }
  TRelinkDialog dialog(rMissing, rThumbnail, rKnown, rParent);
  dialog.setObjectName(QStringLiteral("fRelinkDialog"));
  dialog.exec();
  // The moves are read whatever way the box was closed; the result of exec is not looked at.
  return dialog.Moves();
}

namespace {
// The file type entry of rEntries whose extension is rExt.
QString FilterFor(const QStringList &rEntries, const QString &rExt) {
  // The first match wins and case counts. Only an entry's first pattern is compared, so "Video
  // (*.mpg *.mpeg)" is found by "mpg" but not by "mpeg".
  for (const QString &entry : rEntries)
    if (tDialogServiceC::FilterExtension(entry) == rExt)
      return entry;
  return {};
}

// A name whose extension an item forces gets it in place of its own.
QString WithForcedExtension(const QString &rPath, const tSaveChoiceR *rChoice) {
  // The path stays as it is without a choice, after a cancelled dialog (empty path), or when the
  // index has no extension listed for it.
  if (!rChoice || rPath.isEmpty() || rChoice->fIndex < 0 ||
      rChoice->fIndex >= rChoice->fExtensions.size())
    return rPath;
  const QString ext = rChoice->fExtensions[rChoice->fIndex];
  const QFileInfo info(rPath);
  // Case is ignored, so "clip.MP4" is kept when "mp4" is forced.
  if (ext.isEmpty() || info.suffix().compare(ext, Qt::CaseInsensitive) == 0)
    return rPath;
  // Only the last suffix and its dot are cut: for "a.b.avi" and "mp4", the suffix "avi" has 3
  // characters, 4 are chopped, and "a.b" becomes "a.b.mp4". A name without a suffix just gets the
  // extension added.
  const QString base = info.suffix().isEmpty() ? rPath : rPath.chopped(info.suffix().size() + 1);
  return base + QLatin1Char('.') + ext;
}
} // namespace

QString tDialogServiceC::SaveFile(QWidget *rParent, const QString &rCaption, const QString &rFilter,
                                  const QString &rDefaultExt, const QString &rDirectory,
                                  tSaveChoiceR *rChoice) {
  const QString directory = OutsideProgramFolder(rDirectory);
  if (Script()) {
    tDialogRequestR request = Request(tDialogKindE::eSaveFile, rCaption);
    request.fFilter = rFilter;
    request.fDefaultExt = rDefaultExt;
    request.fDirectory = directory;
    if (rChoice) {
      request.fChoices = rChoice->fItems;
      request.fChoice = rChoice->fIndex;
    }
    const tDialogAnswerR answer = Script()(request);
    // The index must be stored before WithForcedExtension runs, which reads the extension through
    // it. An answer of -1 or one past the items leaves the caller's selection alone.
    if (rChoice && answer.fChoice >= 0 && answer.fChoice < rChoice->fItems.size())
      rChoice->fIndex = answer.fChoice;
    return WithForcedExtension(answer.fPath, rChoice);
  }
  QFileDialog dialog(rParent, rCaption, QString(), QtFilter(rFilter));
  // A suggested file that does not exist yet: its folder, its name typed in.
  const QFileInfo start(directory);
  if (directory.isEmpty() || start.isDir()) {
    dialog.setDirectory(directory);
  } else {
    dialog.setDirectory(start.absolutePath());
    dialog.selectFile(start.fileName());
  }
  // Besides keeping the look the same on every desktop, this gives the dialog the widgets and grid
  // that the choice row below is added to.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(rDefaultExt);
  // The suffix follows the chosen filter, so "MPEG-4 Video" gives ".mp4".
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, rDefaultExt](const QString &rEntry) {
                     // An entry such as "Any File (*.*)" yields no extension, and the suffix goes
                     // back to rDefaultExt instead of keeping that of the filter chosen before.
                     const QString ext = FilterExtension(rEntry);
                     dialog.setDefaultSuffix(ext.isEmpty() ? rDefaultExt : ext);
                   });
  QComboBox *choice = nullptr;
  if (rChoice) {
    // A row of its own under the file type, in the dialog's own grid.
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    choice = new QComboBox(&dialog);
    choice->setObjectName(QStringLiteral("fChoiceCb"));
    choice->addItems(rChoice->fItems);
    // An index out of range is pulled to the nearest item: with three items, 7 selects the last
    // (2) and -1 the first (0).
    choice->setCurrentIndex(std::clamp(rChoice->fIndex, 0, int(rChoice->fItems.size()) - 1));
    ui::SetAccessible(choice, rChoice->fCaption, rChoice->fHint);
    auto *label = new QLabel(rChoice->fCaption + QLatin1Char(':'), &dialog);
    label->setBuddy(choice);
    if (grid) {
      const int row = grid->rowCount();
      grid->addWidget(label, row, 0);
      grid->addWidget(choice, row, 1);
    }
    // Split from the same converted text the dialog was built with, so that an entry found here
    // matches one of its name filters exactly.
    const QStringList entries = QtFilter(rFilter).split(QStringLiteral(";;"));
    // Makes the file type follow the chosen item. An item without an extension, or whose extension
    // no entry has, leaves the filter and suffix as they are. The suffix is set here directly,
    // without relying on the filterSelected handler above.
    const auto follow = [&dialog, rChoice, entries](int rIndex) {
      const QString ext = rIndex >= 0 && rIndex < rChoice->fExtensions.size()
                              ? rChoice->fExtensions[rIndex]
                              : QString();
      const QString entry = FilterFor(entries, ext);
      if (ext.isEmpty() || entry.isEmpty())
        return;
      dialog.selectNameFilter(entry);
      dialog.setDefaultSuffix(ext);
    };
    QObject::connect(choice, &QComboBox::currentIndexChanged, &dialog, follow);
    // The combo box got its index before the signal was connected, so the first item has to be
    // applied by hand; otherwise the dialog would open with a file type that may not fit it.
    follow(choice->currentIndex());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  // Written back only after the dialog was accepted, so cancelling leaves the caller's index
  // untouched. It also has to precede the call below, which picks the forced extension by this
  // index.
  if (choice)
    rChoice->fIndex = choice->currentIndex();
  return WithForcedExtension(dialog.selectedFiles().constFirst(), rChoice);
}

QString tDialogServiceC::OpenFile(QWidget *rParent, const QString &rCaption, const QString &rFilter,
                                  tFolderKindE rKind, const QString &rPreferred) {
  const QString directory = tLastFoldersC::StartFolder(rKind, rPreferred);
  QString path;
  // The script is asked here rather than in the overload called below, because only this request
  // can tell it the kind of file.
  if (Script()) {
    tDialogRequestR request = Request(tDialogKindE::eOpenFile, rCaption);
    request.fFilter = rFilter;
    request.fDirectory = directory;
    request.fFolderKind = rKind;
    path = Script()(request).fPath;
  } else {
    path = OpenFile(rParent, rCaption, rFilter, directory);
  }
  tLastFoldersC::Remember(rKind, path);
  return path;
}

QStringList tDialogServiceC::OpenFiles(QWidget *rParent, const QString &rCaption,
                                       const QString &rFilter, tFolderKindE rKind,
                                       const QString &rPreferred) {
  const QString directory = tLastFoldersC::StartFolder(rKind, rPreferred);
  QStringList paths;
  if (Script()) {
    tDialogRequestR request = Request(tDialogKindE::eOpenFiles, rCaption);
    request.fFilter = rFilter;
    request.fDirectory = directory;
    request.fFolderKind = rKind;
    request.fMultiple = true;
    const tDialogAnswerR answer = Script()(request);
    paths = answer.fPaths;
    // A script that fills in only fPath is taken to have chosen that single file.
    if (paths.isEmpty() && !answer.fPath.isEmpty())
      paths << answer.fPath;
  } else {
    paths = QFileDialog::getOpenFileNames(rParent, rCaption, directory, QtFilter(rFilter), nullptr,
                                          QFileDialog::DontUseNativeDialog);
  }
  // Guards constFirst, which must not be called on an empty list. The first file stands for all of
  // them when the folder is remembered.
  if (!paths.isEmpty())
    tLastFoldersC::Remember(rKind, paths.constFirst());
  return paths;
}

QString tDialogServiceC::SaveFile(QWidget *rParent, const QString &rCaption, const QString &rFilter,
                                  const QString &rDefaultExt, tFolderKindE rKind,
                                  const QString &rSuggested, tSaveChoiceR *rChoice) {
  const QFileInfo suggested(rSuggested);
  // A bare name has no folder of its own. QFileInfo would resolve it against the current working
  // directory, and that folder would then be passed on as the preferred one.
  const bool bare = !rSuggested.contains('/');
  const QString folder =
      tLastFoldersC::StartFolder(rKind, bare ? QString() : suggested.absolutePath());
  const QString name = suggested.fileName();
  // The start folder may differ from the folder in rSuggested, so the path is put together again
  // from the folder found and the suggested name. With no name, the dialog starts in the folder
  // alone.
  const QString start = name.isEmpty() ? folder : QDir(folder).filePath(name);
  QString path;
  if (Script()) {
    tDialogRequestR request = Request(tDialogKindE::eSaveFile, rCaption);
    request.fFilter = rFilter;
    request.fDefaultExt = rDefaultExt;
    request.fDirectory = start;
    request.fFolderKind = rKind;
    if (rChoice) {
      request.fChoices = rChoice->fItems;
      request.fChoice = rChoice->fIndex;
    }
    const tDialogAnswerR answer = Script()(request);
    if (rChoice && answer.fChoice >= 0 && answer.fChoice < rChoice->fItems.size())
      rChoice->fIndex = answer.fChoice;
    path = WithForcedExtension(answer.fPath, rChoice);
  } else {
    // The overload called here updates the choice and forces the extension itself, so both
    // branches leave path and rChoice in the same state.
    path = SaveFile(rParent, rCaption, rFilter, rDefaultExt, start, rChoice);
  }
  tLastFoldersC::Remember(rKind, path);
  return path;
}

// Translates the service's answers into those of the IMessageBox interface. Cancel leaves the
// switch and shares the final return, which also covers a value outside the four.
tMessageAnswerE tDialogMessageBoxC::Ask(const QString &rCaption, const QString &rText,
                                        tMessageIconE rIcon, tMessageButtonsE rButtons) {
  switch (tDialogServiceC::Ask(fParent, rText, rButtons, rIcon, rCaption)) {
  case tAnswerE::eOk:
    return tMessageAnswerE::eOk;
  case tAnswerE::eYes:
    return tMessageAnswerE::eYes;
  case tAnswerE::eNo:
    return tMessageAnswerE::eNo;
  case tAnswerE::eCancel:
    break;
  }
  return tMessageAnswerE::eCancel;
}

QString tDialogServiceC::QtFilter(const QString &rFilter) {
  const QStringList parts = rFilter.split('|');
  QStringList entries;
  // Parts are taken in pairs of name and patterns; a last name without patterns is dropped, and an
  // empty filter gives an empty string.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    // Qt reads the patterns from the parentheses, which the name often holds
    // already in its own words ("Music Files (*.mp3, *.wma)").
    const QString name = parts[i].section('(', 0, 0).trimmed();
    // "Music Files (*.mp3, *.wma)|*.mp3;*.wma" becomes "Music Files (*.mp3 *.wma)": the name is
    // cut at its first parenthesis and the semicolons turn into spaces. Both values go into a
    // single arg call, so a "%2" within a name is not taken for a placeholder.
    entries << QString("%1 (%2)").arg(name, patterns);
  }
  return entries.join(";;");
}

QString tDialogServiceC::FilterExtension(const QString &rQtFilterEntry) {
  // Wants a letter or digit right after "*.", which is why "*.*" does not match. The search stops
  // at the first hit: "Video (*.mpg *.mpeg)" gives "mpg", in the case it is written in.
  static const QRegularExpression pattern(R"(\*\.([A-Za-z0-9]+))");
  const QRegularExpressionMatch match = pattern.match(rQtFilterEntry);
  return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace ui
