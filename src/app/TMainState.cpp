// The main window's title, enabled states, position display and the
// question about saving.

#include "TMain.h"

#include "ErrorHandler.h"

#include "ui/DialogService.h"
#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/preview/TimeText.h"

#include "document/Document.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <cmath>

void TMain::Refresh() {
  RefreshTitle();
  RefreshStates();
  RefreshWelcome();
}

void TMain::RefreshTitle() {
  const QString file = fDocument->FileName();
  QString title = file.isEmpty() ? QStringLiteral("Vantorel - <new>")
                                 : QStringLiteral("Vantorel - [%1]").arg(file);
  // A finished title reads, for example, "Vantorel - [trip.x]*". IsChanged is already true while a
  // step waits to be recorded, so the star can appear before the undo history has the step.
  if (fDocument->IsChanged())
    title += '*';
  setWindowTitle(title);
}

void TMain::RefreshStates() {
  // Play and Pause share a place: the focus goes across with it, so that
  // Space on the focused button goes on playing and pausing.
  QPushButton *shown = fPlaying ? fPauseBtn : fPlayBtn;
  QPushButton *hidden = fPlaying ? fPlayBtn : fPauseBtn;
  const bool focused = hidden->hasFocus();
  shown->setVisible(true);
  if (focused)
    shown->setFocus();
  hidden->setVisible(false);
  const bool ready = fMusicLoaded && fPhotosLoaded;
  for (QWidget *widget : std::initializer_list<QWidget *>{
           fScrollBar, fScaleRuler, fTrackBar, fPlayBtn, fPauseBtn, fBeginBtn, fEndBtn, fPreviewBtn,
           fUploadBtn, fSetStartBtn, fSetStopBtn, fEffectsBtn, fZoomInBtn, fZoomOutBtn})
    widget->setEnabled(ready);
  fMakeLocalItem->setEnabled(ready);
  fMakeUploadItem->setEnabled(ready);
  // "Set Effects..." works on the photos, like the effects button.
  fSetEffectsItem->setEnabled(ready);
  fSaveBtn->setEnabled(ready && fDocument->IsChanged());
  RefreshPosition();
}

void TMain::RefreshPosition() {
  const int duration = fGraphicSound->Duration();
  // A current time below zero is shown as the start.
  const int current = std::max(fGraphicSound->CurrentTime(), 0);
  // A current time of 2000 in a duration of 8000 gives 25. With no duration the bar stays at 0 and
  // the division is skipped.
  fCurrentProgress->setValue(
      duration > 0 ? int(std::lround(double(current) / double(duration) * 100.0)) : 0);
  fPositionLbl->setText(TimeText(current) + '/' + TimeText(std::max(duration, 0)));
}

bool TMain::AskToSave() {
  if (!fDocument->IsChanged())
    return true;
  switch (
      ui::tDialogServiceC::Ask(this, "Project has changed, would you like to save first?", true)) {
  case ui::tAnswerE::eCancel:
    return false;
  case ui::tAnswerE::eYes:
    // A save that fails keeps the project and what was about to replace
    // it waits: closing the window must not go on and lose the changes.
    try {
      return Save();
    } catch (...) {
      app::ShowErrorMessage(this, app::CurrentErrorMessage());
      return false;
    }
  default:
    // The changes are given up: nothing to recover.
    fDocument->DiscardRecovery();
    return true;
  }
}
