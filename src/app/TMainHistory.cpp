// The main window's undo and redo, and its crash recovery: one undo step per
// edit, named after it, the title's "*" following the saved state, the
// recovery file written every minute while there are unsaved changes, and
// the question at start when one was left behind.

#include "ErrorHandler.h"
#include "TMain.h"

#include "ui/DialogService.h"
#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/explorer/TExplorerFrame.h"

#include "project/Project.h"
#include "project/history/RecoveryFile.h"
#include "project/history/RecoveryTimer.h"
#include "project/history/UndoHistory.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

void TMain::buildHistory() {
  fHistory = std::make_unique<tUndoHistoryC>(Project());
  connect(fHistory.get(), &tUndoHistoryC::OnHistoryChange, this, [this] { HistoryChanged(); });
  fRecovery = std::make_unique<tRecoveryFileC>();
  fRecoveryTimer = new tRecoveryTimerC(
      *fRecovery, Project(), [this] { return fChanged; }, tRecoveryTimerC::cDefaultInterval, this);
  HistoryChanged();
}

void TMain::buildEditMenu() {
  QMenu *edit = menuBar()->addMenu("Edit");
  edit->setObjectName("fEditMenu");
  fUndoItem = addItem(edit, "Undo", "fUndoItem", [this] { UndoClick(); });
  fUndoItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  fRedoItem = addItem(edit, "Redo", "fRedoItem", [this] { RedoClick(); });
  fRedoItem->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
}

void TMain::Edited(const QString &rName) {
  fStepName = rName;
  SetChanged();
}

void TMain::SetChanged() {
  fChanged = true;
  // One step for all the notifications of one action (a drop also sets the
  // start), taken once the action is over.
  if (!fRecordPending) {
    fRecordPending = true;
    QTimer::singleShot(0, this, [this] { recordStep(); });
  }
  Refresh();
}

void TMain::recordStep() {
  fRecordPending = false;
  const QString name = fStepName.isEmpty() ? QStringLiteral("Edit") : fStepName;
  fStepName.clear();
  if (!fHistory->Record(name))
    HistoryChanged(); // nothing changed after all: the title says so
}

void TMain::HistoryChanged() {
  fUndoItem->setEnabled(fHistory->CanUndo());
  fUndoItem->setText(fHistory->CanUndo() ? "Undo " + fHistory->UndoText() : "Undo");
  fRedoItem->setEnabled(fHistory->CanRedo());
  fRedoItem->setText(fHistory->CanRedo() ? "Redo " + fHistory->RedoText() : "Redo");
  fChanged = !fHistory->IsUnchanged();
  Refresh();
}

void TMain::UndoClick() {
  // A step still waiting is taken first, so that it is the one undone.
  if (fRecordPending)
    recordStep();
  fHistory->Undo();
  HistoryRestored();
}

void TMain::RedoClick() {
  if (fRecordPending)
    recordStep();
  fHistory->Redo();
  HistoryRestored();
}

void TMain::HistoryRestored() {
  tProjectC &project = Project();
  // The views keep their own copies of the range.
  if (fMusicLoaded) {
    const int start = project.fStart, stop = project.fStop;
    fScaleRuler->SetStartTime(start);
    fScaleRuler->SetStopTime(stop);
    fGraphicSound->SetStartTime(start);
    fGraphicSound->SetStopTime(stop);
    fPhotoTimeline->SetStartTime(start);
    fPhotoTimeline->SetStopTime(stop);
  }
  fFadeInItem->setChecked(project.fFadeIn);
  fFadeOutItem->setChecked(project.fFadeOut);
  fPhotoTimeline->update();
  // The views' own change notifications found nothing new to record.
  fRecordPending = false;
  fStepName.clear();
  HistoryChanged();
}

void TMain::HistoryReset(bool rSaved) {
  fRecordPending = false;
  fStepName.clear();
  fHistory->Reset(rSaved);
  if (rSaved)
    fRecovery->Remove();
}

void TMain::HistoryAmend() {
  fHistory->Amend();
}

void TMain::HistorySaved() {
  fHistory->SetSaved();
  fRecovery->Remove();
}

bool TMain::OfferRecovery() {
  for (const tRecoveryFileC::tLeftR &left : tRecoveryFileC::FindLeft()) {
    if (ui::tDialogServiceC::Ask(this, tRecoveryFileC::Question(left), false) !=
        ui::tAnswerE::eYes) {
      tRecoveryFileC::Discard(left);
      continue;
    }
    // Opened like a project file, then given back its own name, as changed.
    OpenProject(left.fPath, false);
    if (fFileName != left.fPath)
      return true; // its music is missing: a new project instead
    if (!left.fOriginalFileName.isEmpty())
      fExplorerFrame->AddRecentProject(left.fOriginalFileName);
    fFileName = left.fOriginalFileName;
    Project().fFileName = left.fOriginalFileName;
    fFromTemplate = false;
    HistoryReset(false);
    fRecovery->Write(Project());
    tRecoveryFileC::Discard(left);
    return true;
  }
  return false;
}
