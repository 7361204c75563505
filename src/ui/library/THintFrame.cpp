/*
 * Builds the hint panel as a frameless tool tip window whose three labels are filled once, in the
 * constructor. Its texts don't change afterwards; for another entry a new panel is made, and
 * Follow() only moves it.
 */
#include "THintFrame.h"

#include "ui/Accessible.h"

#include <QLabel>
#include <QVBoxLayout>

THintFrame::THintFrame(const QString &rSongName, const QString &rDescription,
                       const QString &rLength, QWidget *rParent)
    : QFrame(rParent, Qt::ToolTip | Qt::FramelessWindowHint) {
  // Showing the panel must not take the keyboard focus from the window the person is working in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  fTitle = new QLabel("Title - " + rSongName, this);
  QFont bold = fTitle->font();
  bold.setBold(true);
  fTitle->setFont(bold);
  fDescription = new QLabel(rDescription, this);
  fDescription->setWordWrap(true);
  // Together with the word wrap, this makes a long description grow downwards instead of across
  // the screen.
  fDescription->setMaximumWidth(320);
  fLength = new QLabel(" Playing Time - " + rLength, this);
  for (QLabel *label : {fTitle, fDescription, fLength}) {
    ui::SetAccessible(label, label->text());
    layout->addWidget(label);
  }
  ui::SetAccessible(this, fTitle->text());
}

void THintFrame::Follow(const QPoint &rCursor) {
  // A cursor at (100, 200) puts the top left corner at (105, 220).
  move(rCursor + cOffset);
}

QString THintFrame::TitleText() const {
  return fTitle->text();
}
QString THintFrame::DescriptionText() const {
  return fDescription->text();
}
QString THintFrame::LengthText() const {
  return fLength->text();
}
