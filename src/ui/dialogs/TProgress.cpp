#include "TProgress.h"

#include "ui/Accessible.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

TProgress::TProgress(QWidget *rParent) : QDialog(rParent, Qt::Dialog | Qt::FramelessWindowHint) {
  setAccessibleName(QStringLiteral("Progress"));
  auto *frame = new QFrame(this);
  frame->setFrameShape(QFrame::Box);
  fStep = new QLabel(frame);
  fStep->setMinimumWidth(320);
  fBar = new QProgressBar(frame);
  fBar->setRange(0, 100);
  ui::SetAccessible(fBar, QStringLiteral("Progress"),
                    QStringLiteral("How much is done, in percent"));
  fEstimate = new QLabel(frame);
  // The line keeps its height while empty, so that the box does not jump
  // when the first estimate comes.
  fEstimate->setMinimumHeight(fEstimate->fontMetrics().height());
  fClock = [] {
    static QElapsedTimer timer;
    if (!timer.isValid())
      timer.start();
    return timer.elapsed();
  };
  fCancel = new QPushButton(QStringLiteral("Cancel"), frame);
  fCancel->setAutoDefault(false);
  ui::SetAccessible(fCancel, fCancel->text(), QStringLiteral("Stop the work"));
  connect(fCancel, &QPushButton::clicked, this, &TProgress::reject);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(fCancel);
  auto *inner = new QVBoxLayout(frame);
  inner->setContentsMargins(16, 12, 16, 12);
  inner->addWidget(fStep);
  inner->addWidget(fBar);
  inner->addWidget(fEstimate);
  inner->addLayout(buttons);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
  SetStep(QString());
  UpdateEstimate();
}

void TProgress::SetStep(const QString &rText) {
  fStep->setText(rText);
  ui::SetAccessible(fStep, rText, QStringLiteral("What is being done"));
}

void TProgress::SetPosition(int rPercent) {
  fBar->setValue(std::clamp(rPercent, 0, 100));
  UpdateEstimate();
}

void TProgress::SetClock(tClockF rClock) {
  fClock = std::move(rClock);
  fStart = fClock();
}

qint64 TProgress::Elapsed() const {
  return fClock() - fStart;
}

QString TProgress::Estimate() const {
  const int done = fBar->value();
  const qint64 elapsed = Elapsed();
  if (done < kEstimateFromPercent || done >= 100 || elapsed < kEstimateFromMs)
    return QString();
  const qint64 left = elapsed * (100 - done) / done;
  // Rounded up to 5 seconds, 10 past a minute: the line then changes seldom
  // instead of ticking back and forth with each percent.
  const qint64 step = left < 60000 ? 5000 : 10000;
  const qint64 rounded = (left + step - 1) / step * step;
  return QStringLiteral("About %1 left").arg(FormatDuration(rounded));
}

QString TProgress::FormatDuration(qint64 rMilliseconds) {
  const qint64 seconds = std::max<qint64>(0, (rMilliseconds + 500) / 1000);
  const qint64 hours = seconds / 3600;
  const QString minutesAndSeconds =
      QStringLiteral("%1:%2")
          .arg(hours ? (seconds / 60) % 60 : seconds / 60, hours ? 2 : 1, 10, QChar('0'))
          .arg(seconds % 60, 2, 10, QChar('0'));
  return hours ? QStringLiteral("%1:%2").arg(hours).arg(minutesAndSeconds) : minutesAndSeconds;
}

void TProgress::UpdateEstimate() {
  const QString text = Estimate();
  if (text == fEstimate->text() && !fEstimate->accessibleName().isEmpty())
    return;
  fEstimate->setText(text);
  ui::SetAccessible(fEstimate, text.isEmpty() ? QStringLiteral("Time left") : text,
                    QStringLiteral("How long the rest should take"));
}

QString TProgress::Step() const {
  return fStep->text();
}

int TProgress::Position() const {
  return fBar->value();
}

void TProgress::showEvent(QShowEvent *rEvent) {
  // A window restored by the window system is not a new showing.
  if (!rEvent->spontaneous()) {
    SetStep(QString());
    fStart = fClock();
    fBar->setValue(0);
    UpdateEstimate();
    fCancel->setEnabled(true);
  }
  QDialog::showEvent(rEvent);
}

// Qt passes the disabling of the owner on to its dialogs; the owner is
// disabled while the work runs, and this box is the way to stop it.
void TProgress::changeEvent(QEvent *rEvent) {
  QDialog::changeEvent(rEvent);
  if (rEvent->type() == QEvent::EnabledChange && !isEnabled())
    setEnabled(true);
}

// The box is hidden by its owner once the work has stopped, not here.
void TProgress::reject() {
  if (!fCancel->isEnabled())
    return;
  fCancel->setEnabled(false);
  emit CancelRequested();
}
