/*
 * One flag decides whether the modal box may open and whether it may be closed. BeginLoading must
 * come before ShowModal, which otherwise returns at once.
 */
#include "TLoading.h"

#include "ui/Accessible.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

TLoading::TLoading(QWidget *rParent) : QDialog(rParent, Qt::Dialog | Qt::FramelessWindowHint) {
  setModal(true);
  auto *frame = new QFrame(this);
  frame->setFrameShape(QFrame::Box);
  fText = new QLabel(QStringLiteral("Loading..."), frame);
  fText->setAlignment(Qt::AlignCenter);
  QFont font = fText->font();
  font.setPointSizeF(font.pointSizeF() * 1.5);
  font.setBold(true);
  fText->setFont(font);
  ui::SetAccessible(fText, fText->text(), QStringLiteral("The project's music and photos load"));
  auto *inner = new QVBoxLayout(frame);
  inner->setContentsMargins(48, 24, 48, 24);
  inner->addWidget(fText);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
  setAccessibleName(fText->text());
}

void TLoading::BeginLoading() {
  fLoading = true;
}

void TLoading::LoadingDone() {
  // Cleared before accept(), so whoever continues after ShowModal already finds loading ended.
  fLoading = false;
  if (isVisible())
    accept();
}

void TLoading::ShowModal() {
  if (!fLoading || isVisible())
    return;
  // Blocks in a nested event loop, so LoadingDone has to be called from something that loop runs,
  // such as a signal or a timer.
  exec();
}

// Escape and the window system's close: the box stays until loading ends.
void TLoading::reject() {
  if (!fLoading)
    QDialog::reject();
}
