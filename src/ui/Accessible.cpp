/*
 * Sets names, descriptions and tips on widgets and actions; an empty hint leaves a widget's
 * existing description and tool tip alone.
 */
#include "Accessible.h"

#include <QAction>
#include <QWidget>

namespace ui {

void SetAccessible(QWidget *rWidget, const QString &rName, const QString &rHint) {
  rWidget->setAccessibleName(rName.isEmpty() ? rHint : rName);
  if (!rHint.isEmpty()) {
    rWidget->setAccessibleDescription(rHint);
    rWidget->setToolTip(rHint);
  }
}

void SetHint(QAction *rAction, const QString &rHint) {
  rAction->setToolTip(rHint);
  rAction->setStatusTip(rHint);
}

} // namespace ui
