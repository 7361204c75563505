#pragma once
// Every message box and file dialog of the editor goes through here, so that
// a test can answer them in the process (SetScript) while the program shows
// the real ones.

#include "media/MessageBox.h"
#include "project/relink/Relink.h"
#include "ui/dialogs/LastFolders.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;
class tKnownFilesC;

namespace ui {

enum class tDialogKindE {
  eMessage,
  eQuestion,
  eOpenFile,
  eSaveFile,
  eOpenFiles,
  eFolder,
  eMissingFiles
};
enum class tAnswerE { eOk, eYes, eNo, eCancel };

struct tDialogRequestR {
  tDialogKindE fKind = tDialogKindE::eMessage;
  QString fCaption;
  QString fText;            // message and question boxes
  bool fWithCancel = false; // questions: Cancel is offered (Yes/No/Cancel or OK/Cancel)
  tMessageButtonsE fButtons = tMessageButtonsE::eYesNo; // questions: the buttons offered
  tMessageIconE fIcon = tMessageIconE::eQuestion;       // questions
  QString fFilter;     // file dialogs, "Name (*.a)|*.a|..." as the editor writes it
  QString fDefaultExt; // save dialogs, without the dot
  QString fDirectory;  // file dialogs: where they start, or the suggested file
  std::optional<tFolderKindE> fFolderKind; // file dialogs opened for a kind of file
  bool fMultiple = false;                  // open dialogs: several files may be chosen
  QStringList fChoices; // save dialogs with a choice beside the file type: its items
  int fChoice = -1;     // and the one selected when the dialog opens
};

// A choice offered beside the file type of a save dialog (a video's
// profile): its caption, its items, the selected one (in and out), and for
// each item the extension it writes whatever the file type (empty: any).
struct tSaveChoiceR {
  QString fCaption;
  QString fHint; // its accessible description
  QStringList fItems;
  QStringList fExtensions;
  int fIndex = 0;
};

struct tDialogAnswerR {
  tAnswerE fAnswer = tAnswerE::eOk;
  QString fPath;      // file dialogs: empty when cancelled
  QStringList fPaths; // the several-files dialog: its files (fPath alone when empty)
  int fChoice = -1;   // save dialogs with a choice: the item chosen (-1 keeps it)
};

class tDialogServiceC {
public:
  using tScriptF = std::function<tDialogAnswerR(const tDialogRequestR &rRequest)>;

  // A script answers every dialog instead of the user; null brings the real
  // dialogs back.
  static void SetScript(tScriptF rScript);

  static void Message(QWidget *rParent, const QString &rText, const QString &rCaption = {});
  // Yes/No, or Yes/No/Cancel; closing the box counts as No, or Cancel when
  // there is one.
  static tAnswerE Ask(QWidget *rParent, const QString &rText, bool rWithCancel,
                      const QString &rCaption = {});
  // Any set of buttons under any icon; closing the box counts as Cancel
  // when there is one, else as No, else as OK.
  static tAnswerE Ask(QWidget *rParent, const QString &rText, tMessageButtonsE rButtons,
                      tMessageIconE rIcon, const QString &rCaption = {});
  // The chosen file, or an empty string when cancelled. A dialog told to
  // start in the program's data folder starts in the home folder.
  static QString OpenFile(QWidget *rParent, const QString &rCaption, const QString &rFilter,
                          const QString &rDirectory);
  // Asks before overwriting. A name typed without an extension gets the one
  // of the chosen filter, or rDefaultExt under a filter of any file.
  static QString SaveFile(QWidget *rParent, const QString &rCaption, const QString &rFilter,
                          const QString &rDefaultExt, const QString &rDirectory,
                          tSaveChoiceR *rChoice = nullptr);

  // The same for a kind of file: the dialog starts in rPreferred when that
  // is an existing folder outside the program's data folder (the project's
  // folder, say), else where the kind's last dialog was left, else in the
  // system's folder for the kind; the folder of the chosen file is
  // remembered for the kind.
  static QString OpenFile(QWidget *rParent, const QString &rCaption, const QString &rFilter,
                          tFolderKindE rKind, const QString &rPreferred = {});
  // Several files of a kind; empty when cancelled.
  static QStringList OpenFiles(QWidget *rParent, const QString &rCaption, const QString &rFilter,
                               tFolderKindE rKind, const QString &rPreferred = {});
  // rSuggested: the suggested file, a full path (its folder used as
  // rPreferred above) or a bare name (in the kind's start folder); without
  // an extension the chosen filter's is added.
  // With rChoice, the choice stands beside the file type; an item with an
  // extension of its own selects that file type and gets that extension.
  static QString SaveFile(QWidget *rParent, const QString &rCaption, const QString &rFilter,
                          const QString &rDefaultExt, tFolderKindE rKind, const QString &rSuggested,
                          tSaveChoiceR *rChoice = nullptr);

  // An existing folder, or an empty string when cancelled.
  static QString ChooseFolder(QWidget *rParent, const QString &rCaption, const QString &rDirectory);

  // The box of a project's missing files (TRelinkDialog, named
  // "fRelinkDialog"); returns the moves found. A script is asked first, with
  // the missing paths one a line as the text: No or Cancel skips them, OK
  // with a folder searches it (what stays missing is skipped), Yes shows the
  // real box for the caller to drive.
  static QHash<QString, QString>
  MissingFiles(QWidget *rParent, const QList<tMissingFileR> &rMissing,
               const std::function<QImage(const QString &)> &rThumbnail,
               const tKnownFilesC *rKnown);

  // "Name (*.a)|*.a|Any File (*.*)|*.*" as Qt's "Name (*.a);;Any File (*.*)".
  static QString QtFilter(const QString &rFilter);
  // The extension (without the dot) of the first pattern of a Qt filter
  // entry; empty for "*.*".
  static QString FilterExtension(const QString &rQtFilterEntry);
};

// The lower layers' messages and questions (a beat map that cannot be read,
// the explorer's "Clear Stored") through the service, so that a person, or a
// test's script, answers them; installed by the main window for its life.
class tDialogMessageBoxC final : public IMessageBox {
public:
  explicit tDialogMessageBoxC(QWidget *rParent) : fParent(rParent) {}
  void ShowMessage(const QString &rText) override { tDialogServiceC::Message(fParent, rText); }
  tMessageAnswerE Ask(const QString &rCaption, const QString &rText, tMessageIconE rIcon,
                      tMessageButtonsE rButtons) override;

private:
  QWidget *fParent;
};

} // namespace ui
