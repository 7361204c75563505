/*
 * Shows one of three states of a library page in a stack of widgets. SetState picks the visible
 * one; SetConnected and SetContent go through it, so that the stack, the line in the header and
 * fState agree. fWho doubles as the store of the last connected text: the other two states leave
 * it alone, and the methods that have no new text pass it back in.
 */
#include "TLibraryPage.h"

#include "ui/Accessible.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The widgets may come without a parent; moving them into the panel gives them an owner.
QWidget *Centred(QWidget *rParent, std::initializer_list<QWidget *> rWidgets) {
  auto *panel = new QWidget(rParent);
  auto *layout = new QVBoxLayout(panel);
  layout->addStretch(1);
  for (QWidget *widget : rWidgets) {
    widget->setParent(panel);
    layout->addWidget(widget, 0, Qt::AlignHCenter);
  }
  layout->addStretch(1);
  return panel;
}
} // namespace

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
  auto *headerLine = new QHBoxLayout;
  headerLine->addWidget(header);
  headerLine->addStretch(1);
  fWhoLine = new QLabel(this);
  fWhoLine->hide();
  headerLine->addWidget(fWhoLine);
  layout->addLayout(headerLine);
  fStates = new QStackedWidget(this);

  fNotConnected = new QLabel(tr("Not connected to the library"));
  fNotConnected->setAlignment(Qt::AlignCenter);
  ui::SetAccessible(fNotConnected, fNotConnected->text());
  fReconnect = new QPushButton(tr("Reconnect"));
  ui::SetAccessible(fReconnect, tr("Reconnect"), tr("Connect to the library again"));
  fReconnect->setEnabled(false);
  connect(fReconnect, &QPushButton::clicked, this, &TLibraryPage::ReconnectRequested);
  fNotConnectedPanel = Centred(fStates, {fNotConnected, fReconnect});

  fConnecting = new QLabel(tr("Connecting to the library…"));
  fConnecting->setAlignment(Qt::AlignCenter);
  ui::SetAccessible(fConnecting, fConnecting->text());
  fBusy = new QProgressBar;
  fBusy->setRange(0, 0);
  fBusy->setTextVisible(false);
  fBusy->setMaximumWidth(200);
  ui::SetAccessible(fBusy, tr("Connecting"), tr("The library is being reached"));
  fConnectingPanel = Centred(fStates, {fConnecting, fBusy});

  fWho = new QLabel(fStates);
  fWho->setAlignment(Qt::AlignCenter);
  // The first widget added becomes the current one, which matches the initial eNotConnected.
  fStates->addWidget(fNotConnectedPanel);
  fStates->addWidget(fConnectingPanel);
  fStates->addWidget(fWho);
  layout->addWidget(fStates, 1);
}

void TLibraryPage::SetContent(QWidget *rContent) {
  // removeWidget does not delete the old content; it only leaves the stack.
  if (fContent)
    fStates->removeWidget(fContent);
  fContent = rContent;
  if (rContent)
    fStates->addWidget(rContent);
  // Runs the current state again, so a connected page changes to the new content at once, or back
  // to fWho when rContent is null.
  SetState(fState, fWho->text());
}

void TLibraryPage::SetState(tStateE rState, const QString &rWho) {
  fState = rState;
  switch (rState) {
  case eNotConnected:
    fStates->setCurrentWidget(fNotConnectedPanel);
    break;
  case eConnecting:
    fStates->setCurrentWidget(fConnectingPanel);
    break;
  case eConnected:
    fWho->setText(rWho);
    ui::SetAccessible(fWho, rWho);
    fStates->setCurrentWidget(fContent ? fContent : static_cast<QWidget *>(fWho));
    break;
  }
  fWhoLine->setText(fWho->text());
  ui::SetAccessible(fWhoLine, fWho->text());
  // Without content fWho itself fills the page with the same text, so the header line would repeat
  // it.
  fWhoLine->setVisible(rState == eConnected && fContent);
}

void TLibraryPage::SetConnected(bool rConnected) {
  // After SetState(eConnected, "A") and then SetConnected(false), SetConnected(true) shows "A"
  // again.
  SetState(rConnected ? eConnected : eNotConnected, fWho->text());
}

void TLibraryPage::SetReconnectEnabled(bool rEnabled) {
  fReconnect->setEnabled(rEnabled);
}

QString TLibraryPage::StateText() const {
  switch (fState) {
  case eNotConnected:
    return fNotConnected->text();
  case eConnecting:
    return fConnecting->text();
  case eConnected:
    return fWho->text();
  }
  return {};
}
