#pragma once
// Undo and redo over the project's edits. Each step holds the project's
// state before and after one edit as project-file bytes; consecutive steps
// share those bytes, so a step costs about one copy of the file. The saved
// state is kept as bytes too, so that any way back to it (undo, redo, or an
// edit that puts things as they were) reports the project unchanged.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <deque>

class tProjectC;

class tUndoHistoryC : public QObject {
  Q_OBJECT
public:
  static constexpr int cDefaultStepLimit = 100;
  static constexpr qint64 cDefaultByteLimit = qint64(64) << 20;

  explicit tUndoHistoryC(tProjectC &rProject, QObject *rParent = nullptr);

  // Forgets every step and takes the project as it stands as the state the
  // next edit starts from: after a new project or an opened file (rSaved:
  // the project is as on disk, or as new), or after a recovery (not saved).
  void Reset(bool rSaved);
  // After an edit: one step named rName ("Rotate", "Delete", ...) from the
  // state last known to the project as it stands, dropping the steps that
  // could be redone. False, and no step, when the project did not change.
  bool Record(const QString &rName);
  // Folds a change that follows from the last step without being an edit
  // of its own (a dropped photo getting its default kinds once loaded) into
  // that step, or into the base state when there is no step to undo.
  void Amend();

  bool CanUndo() const { return fIndex > 0; }
  bool CanRedo() const { return fIndex < static_cast<int>(fSteps.size()); }
  // The names of the steps Undo and Redo would take; empty when none.
  QString UndoText() const;
  QString RedoText() const;
  // Put the project back as before or after the step; nothing when there
  // is none. A snapshot that does not read throws and leaves the history
  // where it was.
  void Undo();
  void Redo();

  // The project was saved as it stands: this state is the unchanged one.
  // The steps stay.
  void SetSaved();
  // True when the project is as last saved (or opened, or new).
  bool IsUnchanged() const { return fHasSaved && fCurrent == fSaved; }

  int Count() const { return static_cast<int>(fSteps.size()); }
  // How many steps can be undone.
  int Index() const { return fIndex; }
  // The oldest steps are dropped beyond rSteps steps or past about rBytes
  // bytes of states (the newest step is always kept).
  void SetLimits(int rSteps, qint64 rBytes);

signals:
  // After anything that may change CanUndo, CanRedo, the texts or
  // IsUnchanged: the menu and the title read them again.
  void OnHistoryChange(tUndoHistoryC *rSender);

private:
  struct tStepR {
    QString fName;
    QByteArray fBefore, fAfter;
  };
  tProjectC &fProject;
  std::deque<tStepR> fSteps;
  int fIndex = 0;      // steps before it are done, from it on undone
  QByteArray fCurrent; // the state the project is known to be in
  QByteArray fSaved;
  bool fHasSaved = false;
  int fStepLimit = cDefaultStepLimit;
  qint64 fByteLimit = cDefaultByteLimit;

  void moveTo(const QByteArray &rState);
  void trim();
};
