// The main window's side of the document: the Edit menu's undo and redo,
// the views brought back in line after a step is undone or redone, and the
// question at start when an editor that did not close properly left a
// recovery file.

#include "ErrorHandler.h"
#include "TMain.h"
#include "document/Document.h"

#include "ui/DialogService.h"
#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/explorer/TExplorerFrame.h"

#include "project/Project.h"
#include "project/history/RecoveryFile.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void TMain::connectDocument() {
  fPhotoTimeline->SetProject(fDocument->Project());
  connect(fDocument, &app::tDocumentC::StateChanged, this, [this] { HistoryChanged(); });
  connect(fDocument, &app::tDocumentC::Restored, this, [this] { HistoryRestored(); });
  connect(fDocument, &app::tDocumentC::RecoveryFailed, this,
          [this](app::tDocumentC *, const QString &rError) { RecoveryFailed(rError); });
  connect(fPhotoTimeline, &TPhotoTimeline::OnChange, fDocument, &app::tDocumentC::Changed);
  connect(fPhotoTimeline, &TPhotoTimeline::OnEdit, fDocument,
          [this](TPhotoTimeline *, const QString &rName) { fDocument->NameNextStep(rName); });
  HistoryChanged();
}

void TMain::buildEditMenu() {
  QMenu *edit = menuBar()->addMenu("&Edit");
  edit->setObjectName("fEditMenu");
  fUndoItem = addItem(edit, "&Undo", "fUndoItem", [this] { fDocument->Undo(); });
  fUndoItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  fRedoItem = addItem(edit, "&Redo", "fRedoItem", [this] { fDocument->Redo(); });
  fRedoItem->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
}

void TMain::HistoryChanged() {
  if (!fUndoItem)
    return;
  const bool undo = fDocument->CanUndo(), redo = fDocument->CanRedo();
  fUndoItem->setEnabled(undo);
  fUndoItem->setText(undo ? "&Undo " + fDocument->UndoText() : "&Undo");
  fRedoItem->setEnabled(redo);
  fRedoItem->setText(redo ? "&Redo " + fDocument->RedoText() : "&Redo");
  Refresh();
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
  RefreshChecks();
  fPhotoTimeline->update();
}

bool TMain::OfferRecovery() {
  for (const tRecoveryFileC::tLeftR &left : tRecoveryFileC::FindLeft()) {
    if (ui::tDialogServiceC::Ask(this, tRecoveryFileC::Question(left), false) !=
        ui::tAnswerE::eYes) {
      tRecoveryFileC::Discard(left);
      continue;
    }
    // Opened like a project file, then given back its own name, as changed.
    ResetViews();
    const app::tOpenResultR result =
        fDocument->Recover(left.fPath, left.fOriginalFileName, left.fRelativePaths);
    if (!result.Opened()) {
      ui::tDialogServiceC::Message(this, result.fMessage);
      return true; // a new project instead; the file stays for another try
    }
    tRecoveryFileC::Discard(left);
    if (!left.fOriginalFileName.isEmpty())
      fExplorerFrame->AddRecentProject(left.fOriginalFileName);
    StartLoading();
    return true;
  }
  return false;
}
