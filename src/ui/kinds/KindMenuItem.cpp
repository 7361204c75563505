#include "ui/kinds/KindMenuItem.h"

#include "project/Event.h"
#include "project/Project.h"
#include "ui/kinds/KindUi.h"

#include <QWidget>

namespace ui {

tKindMenuItemC::tKindMenuItemC(const QString &rCaption, int rTag, bool rChecked, tEventC *rEvent,
                               QWidget *rParent)
    : QAction(rCaption, rParent), fEvent(rEvent) {
  SetMenuTag(this, rTag);
  setCheckable(true);
  setChecked(rChecked);
  connect(this, &QAction::triggered, this, [this] {
    if (fEvent)
      mOnSelect();
  });
  if (rParent)
    rParent->addAction(this);
}

int tKindMenuItemC::Tag() const {
  return MenuTag(this);
}

void tKindMenuItemC::ContentChanged() const {
  if (fEvent && fEvent->fProject)
    fEvent->fProject->ContentChanged();
}

QAction *AddSeparator(QWidget *rMenu, int rTag) {
  auto *separator = new QAction(rMenu);
  separator->setSeparator(true);
  SetMenuTag(separator, rTag);
  rMenu->addAction(separator);
  return separator;
}

} // namespace ui
