#pragma once
// The editor's model of its one open project: the project itself, the file
// it came from, whether it changed since, its undo history and its recovery
// file. Windows, the wizard, the library and sharing go through it; none of
// them keeps document state of its own. No widgets: it runs headless.
//
// Every change to the project is one undo step and marks the document
// changed: an edit applied through Apply, or a change a control made to
// the project itself (Changed, named by NameNextStep beforehand). A change
// that follows from an earlier step without being an edit of its own (a
// dropped photo's defaults, a movement settled by a preview) is folded into
// that step by Amend.

#include "project/ProgramFolder.h"
#include "project/relink/Relink.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class tProjectC;
class tRecoveryFileC;
class tRecoveryWriterC;
class tUndoHistoryC;
class tEventC;

namespace app {

enum class tOpenE {
  eOpened,
  eGaveUp, // the file read, but the project cannot stand (its music is missing)
  eFailed, // the file did not read
};

struct tOpenResultR {
  tOpenE fResult = tOpenE::eOpened;
  QString fMessage; // why it gave up or failed, to show as it stands
  QString fReason;  // the same reason alone: "the file is damaged (line 56)"
  bool Opened() const { return fResult == tOpenE::eOpened; }
};

class tDocumentC : public QObject {
  Q_OBJECT
public:
  // The document owns its project; the views are lent it. rRecoveryFolder:
  // where the recovery file goes.
  explicit tDocumentC(const QString &rRecoveryFolder = ProgramFolder(), QObject *rParent = nullptr);
  ~tDocumentC() override;

  tProjectC &Project() const { return fProject; }
  tUndoHistoryC &History() const { return *fHistory; }
  tRecoveryFileC &RecoveryFile() const { return *fRecoveryFile; }
  tRecoveryWriterC &RecoveryWriter() const { return *fRecoveryWriter; }

  // The file the project was opened from or saved to; empty for a new one.
  QString FileName() const { return fFileName; }
  bool IsChanged() const;
  // A template's copy is saved under a name of its own.
  bool IsFromTemplate() const { return fFromTemplate; }
  // Save asks for a name: a new project, a template's copy, or while a
  // file is named for opening that has not been opened yet.
  bool NeedsName() const;
  bool IsRelative() const;

  // Asked, before anything is dropped, when a file names music or photos
  // that cannot be found: the moves found (missing path -> its file now);
  // what it leaves out stays missing.
  using tRelinkF = std::function<QHash<QString, QString>(const QList<tMissingFileR> &rMissing)>;

  // An empty project, as saved.
  void New();
  // Reads rPath as the project. The file is read and checked first (it
  // parses, it is a project, its music is there and opens); anything but
  // eOpened leaves the current project as it was, unchanged. rBeforeReplace
  // runs once the file has passed, just before the project is replaced
  // (the views let go of the old one). rRelink, when given, is asked for
  // the files the project names that are missing; the moves it finds are
  // one undo step of their own, and the project is changed.
  tOpenResultR Open(const QString &rPath, bool rFromTemplate = false,
                    const std::function<void()> &rBeforeReplace = {}, const tRelinkF &rRelink = {});
  // A recovery file left by an editor that did not close properly: opened
  // like a project file, then given its project's own name and paths'
  // form, as changed.
  tOpenResultR Recover(const QString &rRecoveryPath, const QString &rOriginalFileName,
                       bool rRelativePaths = false);
  // Writes the project to rPath, which becomes its file. Throws
  // std::runtime_error with the message to show ("Could not save NAME in
  // FOLDER: REASON.") when it cannot.
  void SaveTo(const QString &rPath);
  // The track rPath (library id rID, -1 for a file) becomes the music; the
  // beat map and lyrics beside it are found. The project's photos stay; it
  // is a project without a file from now on, changed, and undo does not
  // reach behind the change.
  void SetMusic(const QString &rPath, int rID);

  // A file to open once the window has started (the last project, or the
  // command line's); any other open or new project replaces the wish.
  void SetPendingOpen(const QString &rPath);
  QString PendingOpen() const { return fPendingOpen; }
  QString TakePendingOpen();

  // Edits. Apply runs rEdit on the project as one step named rName.
  void Apply(const QString &rName, const std::function<void(tProjectC &)> &rEdit);
  // The name of the step that the next change a control makes becomes.
  void NameNextStep(const QString &rName);
  // A change a control made itself: one step once the current action is
  // over (all the notifications of one action make one step).
  void Changed();
  // Between Begin and End (a drag), changes make one step, taken at End.
  void BeginGesture();
  void EndGesture();
  // Takes the step a change is waiting for now.
  void TakeStep();
  // See above; also for the views' settling of a loaded project (rSaved:
  // the project as loaded counts as saved, when it was before).
  void Amend();
  void AmendSaved();
  // rViews settle the views on a loaded project (its range): their changes
  // are part of the project as loaded, not an edit.
  void Settle(const std::function<void()> &rViews);
  void SetRelative(bool rRelative);

  bool CanUndo() const;
  bool CanRedo() const;
  QString UndoText() const;
  QString RedoText() const;
  void Undo();
  void Redo();

  // Dropped photos get the default kinds once loaded; an event is named by
  // its id, so a photo moved before it loads still gets them.
  void AddPendingDefaults(int rEventId);
  // rApply for every pending event that is loaded by now (one step with
  // the drop: amended). False when none was.
  bool ApplyPendingDefaults(const std::function<void(tEventC &)> &rApply);
  int PendingDefaultsCount() const { return int(fPendingDefaults.size()); }

  // The changes are given up (the save question answered No, a clean
  // exit): nothing to recover.
  void DiscardRecovery();

signals:
  // File name, changed state, undo and redo texts: the window reads them
  // again.
  void StateChanged(tDocumentC *rSender);
  // Undo or redo put the project back: the views read it again.
  void Restored(tDocumentC *rSender);
  // The recovery file could not be written: the work is not protected.
  // rReason: why, in plain words ("the disk is full").
  void RecoveryFailed(tDocumentC *rSender, const QString &rReason);

private:
  std::unique_ptr<tProjectC> fOwnProject;
  tProjectC &fProject;
  std::unique_ptr<tUndoHistoryC> fHistory;
  std::unique_ptr<tRecoveryFileC> fRecoveryFile;
  std::unique_ptr<tRecoveryWriterC> fRecoveryWriter;
  QString fProgramFolder;
  QString fFileName;
  QString fPendingOpen;
  bool fFromTemplate = false;
  bool fSavedRelative = false;
  // Notifications while the document itself rewrites the project (loading,
  // restoring) are not edits.
  int fQuiet = 0;
  int fGesture = 0;
  bool fStepDue = false;
  quint64 fStepGeneration = 0;
  QString fStepName;
  QList<int> fPendingDefaults;

  void projectChanged();
  void reset(bool rSaved);
  void historyChanged();
  void restored();
};

} // namespace app
