/*
 * Plays a media provider's video in a dialog, with a slider, a time display and a play or pause
 * button. Open builds an audio player on the provider and shows the first frame. While playing,
 * the player's position is the clock: each timer tick draws the frame for it and moves the slider
 * after it. While paused, the slider holds the position. fPaused picks between the two,
 * fSliderGuard tells code's slider moves from the user's, and Release ends playback before a
 * reopening, closing or destruction.
 */
#include "ui/preview/TPreview.h"

#include "output/audio/AudioPlayer.h"
#include "project/options/Options.h"
#include "ui/Accessible.h"
#include "ui/preview/TPreviewPicture.h"
#include "ui/preview/TimeText.h"

#include <QCloseEvent>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <cmath>

// The panel's artwork is compiled into the static ui library; outside any
// namespace, as Qt requires.
static void InitPreviewResources() { Q_INIT_RESOURCE(ui_preview); }

namespace {
// One slider unit is 50 ms, so the page step of 20 units moves by 1000 ms.
constexpr int kSliderStepMs = 50;
constexpr int kTickMs = 150;

QToolButton *MakeButton(QWidget *rParent, const QString &rIcon, const QString &rName,
                        const QString &rHint) {
  auto *button = new QToolButton(rParent);
  button->setObjectName(rName.toLower());
  // Play and pause share this rectangle, so one of them has to be hidden at any time.
  button->setGeometry(8, 3, 41, 41);
  button->setIcon(QIcon(rIcon));
  button->setIconSize(QSize(41, 41));
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::TabFocus);
  ui::SetAccessible(button, rName, rHint);
  return button;
}
} // namespace

TPreview::TPreview(QWidget *rParent) : QDialog(rParent) {
  // Must run before the first ":/preview/" path is loaded: resources in a static library are not
  // registered by themselves, and the images would come out empty.
  InitPreviewResources();
  setObjectName(QStringLiteral("Preview"));
  setWindowTitle(tr("Preview"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(640, 540);
  setFont(QFont(QStringLiteral("Tahoma")));
  ui::SetAccessible(this, tr("Preview"), tr("Plays the video as it will be made"));

  fPicture = new TPreviewPicture(this);
  fPicture->setObjectName(QStringLiteral("picture"));
  fPicture->setGeometry(0, 0, 640, 476);
  ui::SetAccessible(fPicture, tr("Picture"), tr("The video at the current position"));

  fSlider = new QSlider(Qt::Horizontal, this);
  fSlider->setObjectName(QStringLiteral("slider"));
  fSlider->setGeometry(0, 476, 640, 16);
  fSlider->setTickPosition(QSlider::NoTicks);
  fSlider->setFocusPolicy(Qt::TabFocus);
  fSlider->setSingleStep(1);
  fSlider->setPageStep(20); // one second
  ui::SetAccessible(fSlider, tr("Position"), tr("Where the video plays from"));
  connect(fSlider, &QSlider::valueChanged, this, &TPreview::SliderChange);

  auto *panel = new QLabel(this);
  panel->setObjectName(QStringLiteral("panel"));
  panel->setGeometry(0, 492, 640, 48);
  panel->setPixmap(QPixmap(QStringLiteral(":/preview/panel.png")));
  panel->setAccessibleName(tr("Controls"));

  // The text is a placeholder until UpdateStatus first replaces it.
  fTime = new QLabel(QStringLiteral("1:23/3:14"), panel);
  fTime->setObjectName(QStringLiteral("time"));
  fTime->setGeometry(509, 12, 117, 24);
  fTime->setAlignment(Qt::AlignCenter);
  // A seven-segment look: light green on the panel's dark well.
  QFont digits(QStringLiteral("DejaVu Sans Mono"), 13, QFont::Bold);
  digits.setStyleHint(QFont::Monospace);
  fTime->setFont(digits);
  fTime->setStyleSheet(QStringLiteral("color: #7dff8a; background: transparent;"));
  fTime->setAccessibleDescription(tr("Playing position and length of the video"));
  fTime->setToolTip(fTime->accessibleDescription());

  fPlay = MakeButton(panel, QStringLiteral(":/preview/play.png"), tr("Play"),
                     tr("Play from the slider's position"));
  fPause =
      MakeButton(panel, QStringLiteral(":/preview/pause.png"), tr("Pause"), tr("Pause playback"));
  fPause->hide();
  connect(fPlay, &QAbstractButton::clicked, this, &TPreview::PlayClick);
  connect(fPause, &QAbstractButton::clicked, this, &TPreview::PauseClick);

  fFrameTimer = new QTimer(this);
  fFrameTimer->setInterval(kTickMs);
  connect(fFrameTimer, &QTimer::timeout, this, &TPreview::FrameTick);
}

// The timer is a child object, deleted by the base destructor after this body, so Release can
// still stop it.
TPreview::~TPreview() {
  Release();
}

// A rate of 25 gives 40 ms. A rate above 1000 would divide to 0, hence the lower limit of 1. With
// no provider, no rate or the option off, the slower kTickMs applies.
int TPreview::FrameInterval() const {
  if (fProvider && fProvider->GetFrameRate() > 0 && ReadOptionBool("SmoothPreview", true))
    return std::max(1, 1000 / fProvider->GetFrameRate());
  return kTickMs;
}

// rProvider must not be null, as its size and frames are read below. The old player is stopped and
// dropped before the provider changes.
void TPreview::Open(IMediaProviderP rProvider) {
  Release();
  fProvider = std::move(rProvider);
  // Built from the member, since rProvider is empty after the move.
  fPlayer = std::make_unique<tAudioPlayerC>(fProvider);
  fPlayer->SetOnStop([this](tAudioPlayerC &) { Stopped(); });
  fPicture->Clear();
  // Allocated once at the provider's size and handed to GetFrame for each picture.
  fFrame = QImage(fProvider->GetWidth(), fProvider->GetHeight(), QImage::Format_RGB32);
  fPaused = true;
  fFrameTimer->setInterval(FrameInterval());
  // Both calls can emit valueChanged, setRange when it clamps an old value. Unguarded, that would
  // run SliderChange in the middle of opening.
  fSliderGuard = true;
  // The division drops a rest under 50 ms: a length of 10120 ms gives a maximum of 202, which
  // stands for 10100 ms.
  fSlider->setRange(0, fPlayer->Duration() / kSliderStepMs);
  fSlider->setValue(0);
  fSliderGuard = false;
  ShowFrame(0);
  UpdateStatus();
}

void TPreview::ShowFrame(int rMs) {
  if (!fProvider)
    return;
  fProvider->GetFrame(rMs, fFrame);
  fPicture->ShowFrame(fFrame);
}

void TPreview::UpdateStatus() {
  fPlay->setVisible(fPaused);
  fPause->setVisible(!fPaused);
  const int duration = fPlayer ? fPlayer->Duration() : 0;
  // Paused at slider value 30, the time shown is 1500 ms; during playback it comes from the
  // player, which is finer than the slider's steps.
  const int at = fPaused || !fPlayer ? fSlider->value() * kSliderStepMs : fPlayer->Position();
  fTime->setText(TimeText(at) + QLatin1Char('/') + TimeText(duration));
}

// valueChanged is delivered inside setValue, so the guard needs to be up only around that call.
// Without it every tick would reach SliderChange and stop the playback.
void TPreview::SetSlider(int rValue) {
  fSliderGuard = true;
  fSlider->setValue(rValue);
  fSliderGuard = false;
}

void TPreview::PlayClick() {
  if (!fPlayer)
    return;
  // Playback starts from the slider, so it resumes where a pause or the user left it.
  fPlayer->Play(fSlider->value() * kSliderStepMs);
  fFrameTimer->start();
  fPaused = false;
  // Must follow the change of fPaused, which decides the visible button and the source of the
  // time.
  UpdateStatus();
}

void TPreview::PauseClick() {
  if (fPlayer)
    fPlayer->Stop();
  fFrameTimer->stop();
  fPaused = true;
  UpdateStatus();
}

// Reached past the guard only for moves not made by this class, such as a drag. Playback then
// stops and stays stopped; the frame at the new place is shown, and Play continues from there.
void TPreview::SliderChange(int rValue) {
  if (fSliderGuard || !fPlayer)
    return;
  fPlayer->Stop();
  fFrameTimer->stop();
  fPaused = true;
  ShowFrame(rValue * kSliderStepMs);
  UpdateStatus();
}

void TPreview::FrameTick() {
  if (!fPlayer)
    return;
  // Read once, so the frame and the slider show the same moment.
  const int p = fPlayer->Position();
  ShowFrame(p);
  // Rounds to the nearest step: 1130 ms is 22.6 steps and sets 23, where a plain cast would lag at
  // 22.
  SetSlider(static_cast<int>(std::nearbyint(p / double(kSliderStepMs))));
  UpdateStatus();
}

// The player's stop callback. The slider is left at its last value, which becomes the displayed
// position as fPaused is set.
void TPreview::Stopped() {
  fPaused = true;
  fFrameTimer->stop();
  UpdateStatus();
}

// May run repeatedly, as the test of fPlayer covers a player already dropped. fProvider is kept
// until the next Open replaces it.
void TPreview::Release() {
  fFrameTimer->stop();
  if (fPlayer)
    fPlayer->Stop();
  fPaused = true;
  fPlayer.reset();
  fFrame = QImage();
}

void TPreview::closeEvent(QCloseEvent *rEvent) {
  // Closing is always allowed, also while playing.
  Release();
  rEvent->accept();
  // For a visible dialog the base calls reject(), which leads to done() and a second, harmless
  // Release.
  QDialog::closeEvent(rEvent);
}

// Accepting and rejecting, also by Escape, end here without a close event, so playback has to be
// released here too.
void TPreview::done(int rResult) {
  Release();
  QDialog::done(rResult);
}
