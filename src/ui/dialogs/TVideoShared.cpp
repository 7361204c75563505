/*
 * Shows the address of a shared video and offers to copy or open it. ShowFor stores the address in
 * fAddress and in the label, then brings the box up; the buttons read fAddress when clicked, so
 * the same box can be used again for another video. Copying and opening leave it on show, and
 * Close ends it.
 */
#include "TVideoShared.h"

#include "ui/Accessible.h"
#include "ui/DialogService.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TVideoShared::TVideoShared(QWidget *rParent) : QDialog(rParent) {
  setWindowTitle(QStringLiteral("Video Shared"));
  setAccessibleName(QStringLiteral("Your video is shared"));
  QLabel *title = ui::NewHeading(QStringLiteral("Your video is shared"), this);
  auto *intro = new QLabel(QStringLiteral("Anyone with this link can watch it:"), this);
  ui::SetAccessible(intro, intro->text());
  fAddressLabel = new QLabel(this);
  // Keeps the label from treating anything in the address as markup.
  fAddressLabel->setTextFormat(Qt::PlainText);
  // On one line: a wrapped address breaks at its slashes and reads as two.
  fAddressLabel->setWordWrap(false);
  // The address can also be selected with mouse or keyboard, so a part of it can be copied without
  // the button.
  fAddressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  fCopy = new QPushButton(QStringLiteral("Copy &Link"), this);
  ui::SetAccessible(fCopy, QStringLiteral("Copy Link"),
                    QStringLiteral("Copy the address of the video's page"));
  fOpen = new QPushButton(QStringLiteral("Open in &Browser"), this);
  ui::SetAccessible(fOpen, QStringLiteral("Open in Browser"),
                    QStringLiteral("Open the video's page in the web browser"));
  fClose = new QPushButton(QStringLiteral("&Close"), this);
  ui::SetAccessible(fClose, QStringLiteral("Close"), QStringLiteral("Close this box"));
  // Enter copies the link unless another button has the focus.
  fCopy->setDefault(true);
  // Takes the stored address, not the label's selection, so the whole link is copied whatever is
  // marked.
  connect(fCopy, &QPushButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setText(fAddress); });
  connect(fOpen, &QPushButton::clicked, this, [this] {
    // openUrl returns false when the address could not be handed on; the message then names the
    // address, and the box stays so that it can still be copied.
    if (!QDesktopServices::openUrl(QUrl(fAddress)))
      ui::tDialogServiceC::Message(
          this, QStringLiteral("Could not open %1: no web browser was found.").arg(fAddress));
  });
  // Close accepts, while Escape rejects as in any QDialog; both just hide the box, which ShowFor
  // can show again.
  connect(fClose, &QPushButton::clicked, this, &QDialog::accept);

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(fCopy);
  buttons->addWidget(fOpen);
  buttons->addStretch();
  buttons->addWidget(fClose);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 14);
  layout->setSpacing(10);
  layout->addWidget(title);
  layout->addWidget(intro);
  layout->addWidget(fAddressLabel);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  setMinimumWidth(380);
}

// Returns at once, since show does not wait for the box to close. A call while the box is open
// replaces the address in place.
void TVideoShared::ShowFor(const QString &rAddress) {
  fAddress = rAddress;
  fAddressLabel->setText(rAddress);
  ui::SetAccessible(fAddressLabel, rAddress, QStringLiteral("The address of the video's page"));
  // With wrapping off, a longer address needs a wider box, so the size is worked out anew after
  // the text is set.
  adjustSize();
  show();
  raise();
  activateWindow();
  // Puts the focus back on Copy Link, wherever an earlier showing left it.
  fCopy->setFocus();
}
