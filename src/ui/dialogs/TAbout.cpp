/*
 * Builds a fixed-size modal box once, in the constructor; its widgets belong to the dialog through
 * their Qt parent and are deleted with it.
 */
#include "TAbout.h"

#include "project/options/Options.h"
#include "ui/Accessible.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// Q_INIT_RESOURCE declares an external function and so must be used outside any namespace. It
// registers resources that a linker may otherwise drop from a static library, and it has to run
// before the logo's path is opened.
static void InitDialogResources() {
  Q_INIT_RESOURCE(ui_dialogs);
}

TAbout::TAbout(QWidget *rParent) : QDialog(rParent) {
  InitDialogResources();
  setWindowTitle(QStringLiteral("About"));
  fLogo = new QLabel(this);
  // The icon picks logo@2x.png on a screen of twice the density; the plain
  // picture stretched there looks blurred.
  const QIcon logo(QStringLiteral(":/dialogs/logo.png"));
  fLogo->setPixmap(logo.pixmap(QSize(320, 96), devicePixelRatioF()));
  fLogo->setAlignment(Qt::AlignCenter);
  ui::SetAccessible(fLogo, QStringLiteral("Vantorel"), QStringLiteral("The program's logo"));
  fVersion = new QLabel(QStringLiteral("Version ") + GetVersionString(), this);
  fVersion->setAlignment(Qt::AlignCenter);
  // Lets the user select the version with the mouse and copy it.
  fVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ui::SetAccessible(fVersion, fVersion->text(), QStringLiteral("The program's version"));
  fOk = new QPushButton(QStringLiteral("OK"), this);
  // Enter presses the default button.
  fOk->setDefault(true);
  ui::SetAccessible(fOk, fOk->text(), QStringLiteral("Close the About box"));
  connect(fOk, &QPushButton::clicked, this, &QDialog::accept);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(fOk);
  buttons->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(12);
  layout->addWidget(fLogo);
  layout->addWidget(fVersion);
  layout->addLayout(buttons);
  // The dialog keeps to the layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
