#include "DialogService.h"
#include "ui/dialogs/TRelinkDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace ui {

namespace {
tDialogServiceC::tScriptF &Script() {
  static tDialogServiceC::tScriptF script;
  return script;
}

tDialogRequestR Request(tDialogKindE rKind, const QString &rCaption) {
  tDialogRequestR request;
  request.fKind = rKind;
  request.fCaption = rCaption;
  return request;
}

// The program's data folder holds the editor's files, not the person's: a
// dialog told to start there starts in the home folder instead.
QString OutsideProgramFolder(const QString &rDirectory) {
  if (rDirectory.isEmpty() || !tLastFoldersC::InProgramFolder(rDirectory))
    return rDirectory;
  const QFileInfo info(rDirectory);
  return info.isDir() ? QDir::homePath() : QDir(QDir::homePath()).filePath(info.fileName());
}

QString CaptionOr(const QString &rCaption) {
  return rCaption.isEmpty() ? QApplication::applicationDisplayName() : rCaption;
}
} // namespace

void tDialogServiceC::SetScript(tScriptF rScript) {
  Script() = std::move(rScript);
}

void tDialogServiceC::Message(QWidget *rParent, const QString &rText, const QString &rCaption) {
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
  default:
    return escape == QMessageBox::Cancel ? tAnswerE::eCancel
           : escape == QMessageBox::No   ? tAnswerE::eNo
                                         : tAnswerE::eOk;
  }
}

QString tDialogServiceC::OpenFile(QWidget *rParent, const QString &rCaption, const QString &rFilter,
                                  const QString &rDirectory) {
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
      return answer.fPath.isEmpty() ? QHash<QString, QString>()
                                    : SearchFolder(paths, answer.fPath, options);
    }
    if (answer.fAnswer != tAnswerE::eYes)
      return {};
  }
  TRelinkDialog dialog(rMissing, rThumbnail, rKnown, rParent);
  dialog.setObjectName(QStringLiteral("fRelinkDialog"));
  dialog.exec();
  return dialog.Moves();
}

QString tDialogServiceC::SaveFile(QWidget *rParent, const QString &rCaption, const QString &rFilter,
                                  const QString &rDefaultExt, const QString &rDirectory) {
  const QString directory = OutsideProgramFolder(rDirectory);
  if (Script()) {
    tDialogRequestR request = Request(tDialogKindE::eSaveFile, rCaption);
    request.fFilter = rFilter;
    request.fDefaultExt = rDefaultExt;
    request.fDirectory = directory;
    return Script()(request).fPath;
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
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(rDefaultExt);
  // The suffix follows the chosen filter, so "MPEG-4 Video" gives ".mp4".
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, rDefaultExt](const QString &rEntry) {
                     const QString ext = FilterExtension(rEntry);
                     dialog.setDefaultSuffix(ext.isEmpty() ? rDefaultExt : ext);
                   });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().constFirst();
}

QString tDialogServiceC::OpenFile(QWidget *rParent, const QString &rCaption, const QString &rFilter,
                                  tFolderKindE rKind, const QString &rPreferred) {
  const QString directory = tLastFoldersC::StartFolder(rKind, rPreferred);
  QString path;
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
    if (paths.isEmpty() && !answer.fPath.isEmpty())
      paths << answer.fPath;
  } else {
    paths = QFileDialog::getOpenFileNames(rParent, rCaption, directory, QtFilter(rFilter), nullptr,
                                          QFileDialog::DontUseNativeDialog);
  }
  if (!paths.isEmpty())
    tLastFoldersC::Remember(rKind, paths.constFirst());
  return paths;
}

QString tDialogServiceC::SaveFile(QWidget *rParent, const QString &rCaption, const QString &rFilter,
                                  const QString &rDefaultExt, tFolderKindE rKind,
                                  const QString &rSuggested) {
  const QFileInfo suggested(rSuggested);
  const bool bare = !rSuggested.contains('/');
  const QString folder =
      tLastFoldersC::StartFolder(rKind, bare ? QString() : suggested.absolutePath());
  const QString name = suggested.fileName();
  const QString start = name.isEmpty() ? folder : QDir(folder).filePath(name);
  QString path;
  if (Script()) {
    tDialogRequestR request = Request(tDialogKindE::eSaveFile, rCaption);
    request.fFilter = rFilter;
    request.fDefaultExt = rDefaultExt;
    request.fDirectory = start;
    request.fFolderKind = rKind;
    path = Script()(request).fPath;
  } else {
    path = SaveFile(rParent, rCaption, rFilter, rDefaultExt, start);
  }
  tLastFoldersC::Remember(rKind, path);
  return path;
}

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
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    // Qt reads the patterns from the parentheses, which the name often holds
    // already in its own words ("Music Files (*.mp3, *.wma)").
    const QString name = parts[i].section('(', 0, 0).trimmed();
    entries << QString("%1 (%2)").arg(name, patterns);
  }
  return entries.join(";;");
}

QString tDialogServiceC::FilterExtension(const QString &rQtFilterEntry) {
  static const QRegularExpression pattern(R"(\*\.([A-Za-z0-9]+))");
  const QRegularExpressionMatch match = pattern.match(rQtFilterEntry);
  return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace ui
