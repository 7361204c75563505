#include "ui/kinds/KindMenuItem.h"

#include "project/Event.h"
#include "project/Project.h"
#include "ui/kinds/KindUi.h"

#include <QMenu>
#include <QWidget>

namespace ui {

tKindMenuItemC::tKindMenuItemC(const QString &rCaption, int rTag, tEventC *rEvent, QWidget *rParent)
    : QAction(rCaption, rParent), fEvent(rEvent) {
  SetMenuTag(this, rTag);
  setCheckable(true);
  connect(this, &QAction::triggered, this, [this] {
    if (!fEvent)
      return;
    mOnSelect();
    // The click toggled the mark by itself; the event says what it is.
    ShowChecked();
  });
  if (rParent) {
    rParent->addAction(this);
    if (auto *menu = qobject_cast<QMenu *>(rParent))
      connect(menu, &QMenu::aboutToShow, this, &tKindMenuItemC::ShowChecked);
  }
}

void tKindMenuItemC::ShowChecked() {
  setChecked(fEvent && IsChecked());
}

int tKindMenuItemC::Tag() const {
  return MenuTag(this);
}

void tKindMenuItemC::ContentChanged() const {
  if (fEvent && fEvent->fProject)
    fEvent->fProject->ContentChanged();
}

void FollowEvent(QAction *rItem, QMenu *rMenu, std::function<bool()> rChecked) {
  rItem->setCheckable(true);
  rItem->setChecked(rChecked());
  auto show = [rItem, rChecked = std::move(rChecked)] { rItem->setChecked(rChecked()); };
  // A submenu item cannot be clicked, but its parent menu may open again.
  if (auto *parent = qobject_cast<QMenu *>(rMenu->parentWidget()))
    QObject::connect(parent, &QMenu::aboutToShow, rItem, show);
}

QAction *AddSeparator(QWidget *rMenu, int rTag) {
  auto *separator = new QAction(rMenu);
  separator->setSeparator(true);
  SetMenuTag(separator, rTag);
  rMenu->addAction(separator);
  return separator;
}

} // namespace ui
