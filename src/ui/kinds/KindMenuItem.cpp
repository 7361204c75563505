#include "ui/kinds/KindMenuItem.h"

#include "project/Event.h"
#include "project/Project.h"
#include "ui/kinds/KindUi.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace ui {

tKindMenuItemC::tKindMenuItemC(const QString &rCaption, int rTag, const tEventRefR &rEvent,
                               QWidget *rParent)
    : QAction(rCaption, rParent), fEvent(rEvent) {
  SetMenuTag(this, rTag);
  setCheckable(true);
  connect(this, &QAction::triggered, this, [this] {
    tEventC *event = fEvent.Get();
    if (!event) {
      ShowChecked();
      return;
    }
    // A click that asks (the text prompt) runs an event loop, in which the
    // menu holding this item may go too.
    const QPointer<tKindMenuItemC> self(this);
    mOnSelect(event);
    // The click toggled the mark by itself; the event says what it is.
    if (self)
      ShowChecked();
  });
  if (rParent) {
    rParent->addAction(this);
    if (auto *menu = qobject_cast<QMenu *>(rParent))
      connect(menu, &QMenu::aboutToShow, this, &tKindMenuItemC::ShowChecked);
  }
}

void tKindMenuItemC::ShowChecked() {
  const tEventC *event = fEvent.Get();
  setChecked(event && IsChecked(event));
}

int tKindMenuItemC::Tag() const {
  return MenuTag(this);
}

void tKindMenuItemC::ContentChanged() const {
  if (fEvent.fProject)
    fEvent.fProject->ContentChanged();
}

void FollowEvent(QAction *rItem, QMenu *rMenu, const tEventRefR &rEvent,
                 std::function<bool(const tEventC *rEvent)> rChecked) {
  auto show = [rItem, rEvent, rChecked = std::move(rChecked)] {
    const tEventC *event = rEvent.Get();
    rItem->setChecked(event && rChecked(event));
  };
  rItem->setCheckable(true);
  show();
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
