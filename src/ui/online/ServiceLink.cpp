/*
 * Draws a push button as an underlined link and, on a click, opens the page that ServicePageUrl()
 * gives for its path in the desktop's browser.
 */
#include "ServiceLink.h"

#include "online/ServiceSettings.h"
#include "ui/Accessible.h"

#include <QDesktopServices>

TServiceLink::TServiceLink(const QString &rText, const QString &rPath, const QString &rHint,
                           QWidget *rParent)
    : QPushButton(rText, rParent), fPath(rPath) {
  setFlat(true);
  // In a dialog, push buttons are auto-default; without this, Enter could open the web page
  // instead of pressing the dialog's own default button.
  setAutoDefault(false);
  setCursor(Qt::PointingHandCursor);
  setStyleSheet("QPushButton { color: palette(link); text-decoration: underline; border: none; "
                "text-align: left; padding: 0px; }");
  ui::SetAccessible(this, rText, rHint);
  connect(this, &QPushButton::clicked, this,
          [this] { QDesktopServices::openUrl(ServicePageUrl(fPath)); });
}
