/*
 * Gives widgets and actions the names, descriptions and tips that assistive tools read; headings
 * get theirs through the same SetAccessible as other widgets.
 */
#include "Accessible.h"

#include <QAction>
#include <QLabel>
#include <QWidget>

namespace ui {

void SetAccessible(QWidget *rWidget, const QString &rName, const QString &rHint) {
  rWidget->setAccessibleName(rName.isEmpty() ? rHint : rName);
  // An empty hint leaves a description and tool tip set earlier as they are.
  if (!rHint.isEmpty()) {
    rWidget->setAccessibleDescription(rHint);
    rWidget->setToolTip(rHint);
  }
}

QLabel *NewHeading(const QString &rText, QWidget *rParent) {
  auto *heading = new QLabel(rText, rParent);
  QFont font = heading->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.3);
  heading->setFont(font);
  SetAccessible(heading, rText.trimmed());
  return heading;
}

void SetHint(QAction *rAction, const QString &rHint) {
  rAction->setToolTip(rHint);
  rAction->setStatusTip(rHint);
}

} // namespace ui
