#include "TProgress.h"

#include "ui/Accessible.h"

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
  inner->addLayout(buttons);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
  SetStep(QString());
}

void TProgress::SetStep(const QString &rText) {
  fStep->setText(rText);
  ui::SetAccessible(fStep, rText, QStringLiteral("What is being done"));
}

void TProgress::SetPosition(int rPercent) {
  fBar->setValue(std::clamp(rPercent, 0, 100));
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
    fBar->setValue(0);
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
