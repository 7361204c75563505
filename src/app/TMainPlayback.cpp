// The main window's playback, zoom, scrolling and ruler interaction.

#include "TMain.h"
#include "document/Document.h"
#include "ui/explorer/TExplorerFrame.h"

#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/dialogs/THintWindow.h"
#include "ui/dialogs/TRolloverHint.h"

#include "output/audio/AudioPlayer.h"
#include "render/producers/SoundBufferMediaProvider.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <cmath>

// Playback begins at the ruler's current time, or at its start time when there is none (-1), and a
// start that is still negative becomes 0.
void TMain::PlayClick() {
  int start = fScaleRuler->CurrentTime();
  if (start == -1)
    start = fScaleRuler->StartTime();
  start = std::max(start, 0);
  fExplorerFrame->StopPreview();
  // The old player is destroyed first; assigning alone would build the new one while the old still
  // existed.
  fPlayer.reset();
  fPlayer = std::make_unique<tAudioPlayerC>(
      std::make_shared<tSoundBufferMediaProviderC>(&fGraphicSound->SoundBuffer()));
  // The callback only clears the flag and leaves fPlayer in place, since resetting it here would
  // destroy the player inside its own callback. The next ProgressTick releases it.
  fPlayer->SetOnStop([this](tAudioPlayerC &) {
    fPlaying = false;
    Refresh();
  });
  fPlayer->Play(start);
  fProgressTimer->start();
  fPlaying = true;
  Refresh();
}

void TMain::PauseClick() {
  if (fPlayer)
    fPlayer->Stop();
  fPlaying = false;
  Refresh();
}

void TMain::ProgressTick() {
  if (!fPlaying || !fPlayer) {
    fPlayer.reset();
    fProgressTimer->stop();
    Refresh();
    return;
  }
  const int position = fPlayer->Position();
  fGraphicSound->SetCurrentTime(position);
  fScaleRuler->SetCurrentTime(position);
  fPhotoTimeline->SetCurrentTime(position);
  // Pages the view when the position leaves it.
  const int span = int(std::lround(fGraphicSound->width() * fGraphicSound->Scale()));
  const int offset = fGraphicSound->TimeOffset();
  if (position > offset + span)
    fGraphicSound->SetTimeOffset(position);
  else if (position < offset)
    fGraphicSound->SetTimeOffset(std::max(position - span, 0));
  fGraphicSound->update();
  RefreshPosition();
}

void TMain::JumpClick(bool rToStop) {
  const int time = rToStop ? fGraphicSound->StopTime() : fGraphicSound->StartTime();
  fScaleRuler->SetCurrentTime(time);
  fGraphicSound->SetCurrentTime(time);
  fPhotoTimeline->SetCurrentTime(time);
  fScaleRuler->ScrollToCurrent();
  RefreshPosition();
}

// A smaller scale shows less time per pixel. The step grows with the scale: 4 gives 3.5, 7 gives
// 6, 14 gives 12, and anything above 20 comes back to 20.
double TMain::ZoomInScale(double rScale) {
  if (rScale <= 0.5)
    return 0.5;
  if (rScale <= 5)
    return rScale - 0.5;
  if (rScale <= 10)
    return rScale - 1;
  if (rScale <= 20)
    return rScale - 2;
  return 20;
}

// The bounds are strict here but inclusive in ZoomInScale, so steps undo each other at the edges:
// 5 goes out to 6 and back to 5, 10 to 12 and back to 10.
double TMain::ZoomOutScale(double rScale) {
  if (rScale <= 0.5)
    return 1;
  if (rScale < 5)
    return rScale + 0.5;
  if (rScale < 10)
    return rScale + 1;
  if (rScale < 20)
    return rScale + 2;
  return rScale;
}

void TMain::ZoomInClick() {
  fGraphicSound->SetScale(ZoomInScale(fGraphicSound->Scale()));
}

void TMain::ZoomOutClick() {
  fGraphicSound->SetScale(ZoomOutScale(fGraphicSound->Scale()));
}

// The slider counts twentieths of a scale unit: position 50 is scale 2.5. WaveScale does the
// reverse.
void TMain::TrackBarChange(int rPosition) {
  fGraphicSound->SetScale(rPosition / 20.0);
}

void TMain::WaveScale(double rScale) {
  {
    // A new range can move the bar's value, and that must not scroll the views halfway through the
    // update.
    const QSignalBlocker blocker(fScrollBar);
    fScrollBar->setMinimum(0);
    fScrollBar->setMaximum(fGraphicSound->TotalWidth());
    fScrollBar->setPageStep(fGraphicSound->width());
    fScrollBar->setSingleStep(std::max(fGraphicSound->width() / 20, 1));
  }
  fScaleRuler->SetScale(rScale);
  fPhotoTimeline->SetScale(rScale);
  // The slider follows without zooming again (its range would round a
  // small scale up).
  const QSignalBlocker blocker(fTrackBar);
  fTrackBar->setValue(int(std::lround(rScale * 20)));
}

void TMain::SyncScroll(QObject *rSender, int rPixel) {
  if (fScrollGuard)
    return;
  // Moving one view can report back here or to ScrollBarChange; the guard makes both return at
  // once, ending the echo.
  fScrollGuard = true;
  if (rSender != fGraphicSound)
    fGraphicSound->SetPixelOffset(rPixel);
  if (rSender != fScaleRuler)
    fScaleRuler->SetPixelOffset(rPixel);
  if (rSender != fPhotoTimeline)
    fPhotoTimeline->SetPixelOffset(rPixel);
  fScrollBar->setValue(rPixel);
  fScrollGuard = false;
}

void TMain::ScrollBarChange(int rPosition) {
  if (fScrollGuard)
    return;
  // The bar's maximum is the total width, so it can pass the last full view. With 5000 pixels in
  // total and 800 visible, the limit is 4200. A negative limit, when everything fits, is not
  // applied.
  const int limit = fGraphicSound->TotalWidth() - fGraphicSound->width();
  if (limit >= 0 && rPosition > limit) {
    fScrollBar->setValue(limit);
    return;
  }
  fGraphicSound->SetPixelOffset(rPosition);
}

// A time of -1 stands for the track's edge: 0 for the start, the full duration for the stop. Only
// then is the ruler written back. Every pick ends the setting mode and releases both buttons.
void TMain::RulerSelectTime(controls::tTimeTypeE rType, int rTime) {
  switch (rType) {
  case controls::eSelectTime:
    fGraphicSound->SetCurrentTime(rTime);
    fPhotoTimeline->SetCurrentTime(rTime);
    RefreshPosition();
    break;
  case controls::eStartTime:
    fDocument->NameNextStep("Set Start");
    if (rTime == -1) {
      rTime = 0;
      fScaleRuler->SetStartTime(0);
    }
    fPhotoTimeline->SetStartTime(rTime);
    fGraphicSound->SetStartTime(rTime);
    break;
  case controls::eStopTime:
    fDocument->NameNextStep("Set Stop");
    if (rTime == -1) {
      rTime = fGraphicSound->Duration();
      fScaleRuler->SetStopTime(rTime);
    }
    fPhotoTimeline->SetStopTime(rTime);
    fGraphicSound->SetStopTime(rTime);
    break;
  default:
    break;
  }
  fScaleRuler->SetMode(0);
  fSetStartBtn->setChecked(false);
  fSetStopBtn->setChecked(false);
}

void TMain::SetStartClick(bool rDown) {
  AskPopup(6);
  if (rDown) {
    // The other button is released before the mode is set, so a handler run by that release cannot
    // reset the mode afterwards.
    fSetStopBtn->setChecked(false);
    fScaleRuler->SetMode(1);
  } else {
    fScaleRuler->SetMode(0);
  }
}

void TMain::SetStopClick(bool rDown) {
  if (rDown) {
    fSetStartBtn->setChecked(false);
    fScaleRuler->SetMode(2);
  } else {
    fScaleRuler->SetMode(0);
  }
}

// A hidden hint gives an empty string, even if its window still holds text.
QString TMain::RolloverText() const {
  const THintWindow *hint = fRolloverHint->Window();
  return hint->isVisible() ? hint->Text() : QString();
}

void TMain::RulerRollover(controls::tDragObjectE rObject, int rX, int rY) {
  fRolloverHint->Rollover(fScaleRuler, rObject, rX, rY);
}
