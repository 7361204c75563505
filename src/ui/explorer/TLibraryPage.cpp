/*
 * Stacks a "not connected" label and an optional content widget under a bold header, and shows one
 * of the two. The page counts as connected only while it has content, and SetContent applies the
 * current state again after exchanging the widget.
 */
#include "TLibraryPage.h"

#include "ui/Accessible.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

TLibraryPage::TLibraryPage(const QString &rName, const QString &rHeader, QWidget *rParent)
    : QWidget(rParent) {
  ui::SetAccessible(this, rName);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *header = new QLabel(rHeader, this);
  QFont bold = header->font();
  bold.setBold(true);
  header->setFont(bold);
  ui::SetAccessible(header, rHeader.trimmed());
  layout->addWidget(header);
  fStates = new QStackedWidget(this);
  fNotConnected = new QLabel(tr("Not connected to the library"), fStates);
  fNotConnected->setAlignment(Qt::AlignCenter);
  ui::SetAccessible(fNotConnected, fNotConnected->text());
  fStates->addWidget(fNotConnected);
  layout->addWidget(fStates, 1);
}

void TLibraryPage::SetContent(QWidget *rContent) {
  // Taking the old content out of the stack does not delete it; it stays with its parent.
  if (fContent)
    fStates->removeWidget(fContent);
  fContent = rContent;
  if (rContent)
    fStates->addWidget(rContent);
  SetConnected(fConnected);
}

void TLibraryPage::SetConnected(bool rConnected) {
  // A request to connect without content is stored as false. Content set afterwards therefore
  // stays hidden until SetConnected(true) is called again.
  fConnected = rConnected && fContent;
  fStates->setCurrentWidget(fConnected ? fContent : static_cast<QWidget *>(fNotConnected));
}

QString TLibraryPage::StateText() const {
  return fConnected ? QString() : fNotConnected->text();
}
