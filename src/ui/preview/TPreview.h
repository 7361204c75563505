#pragma once
// The preview window: plays a content as the video will look, its frames
// paced by the audio player's position. Shown modally by the main window
// after Open; closing it (also while playing) stops and frees the player.

#include "base/MediaProvider.h"

#include <QDialog>
#include <QImage>
#include <memory>

class QAbstractButton;
class QLabel;
class QSlider;
class QTimer;
class TPreviewPicture;
class tAudioPlayerC;

class TPreview : public QDialog {
  Q_OBJECT
public:
  explicit TPreview(QWidget *rParent = nullptr);
  ~TPreview() override;

  // Takes the content's provider; shows its first frame, paused.
  void Open(IMediaProviderP rProvider);

  // Under "SmoothPreview" (on by default) frames follow the content's frame
  // rate; otherwise every 150 ms.
  int FrameInterval() const;
  bool IsPaused() const { return fPaused; }

protected:
  void closeEvent(QCloseEvent *rEvent) override;
  void done(int rResult) override;

private:
  void PlayClick();
  void PauseClick();
  void SliderChange(int rValue);
  void FrameTick();
  void Stopped();
  void ShowFrame(int rMs);
  void UpdateStatus();
  void SetSlider(int rValue);
  // Stops playback and frees the player and the frame (closing).
  void Release();

  IMediaProviderP fProvider;
  std::unique_ptr<tAudioPlayerC> fPlayer;
  QImage fFrame;
  bool fPaused = true;
  bool fSliderGuard = false;

  TPreviewPicture *fPicture;
  QSlider *fSlider;
  QLabel *fTime;
  QAbstractButton *fPlay;
  QAbstractButton *fPause;
  QTimer *fFrameTimer;
};
