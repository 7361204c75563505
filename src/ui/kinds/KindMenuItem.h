#pragma once
// Base of the kinds' own menu items (each kind's tConfigMenuC): an action
// that holds a handle on the event it acts on and its tag, and handles its
// own click. The event is looked up at each use: once the project has freed
// it, a click does nothing. Its check mark follows the event: it is set when
// the item is made, after its click and whenever its menu opens again.

#include "project/EventRef.h"

#include <QAction>
#include <functional>

class QMenu;
class tEventC;

namespace ui {

class tKindMenuItemC : public QAction {
  Q_OBJECT
public:
  // Added to rParent (which owns it) and checkable; a derived item calls
  // ShowChecked() once it is complete.
  tKindMenuItemC(const QString &rCaption, int rTag, const tEventRefR &rEvent, QWidget *rParent);

  const tEventRefR fEvent;
  int Tag() const;
  // Sets the check mark from the event (cleared once the event is gone).
  void ShowChecked();

protected:
  // Whether the event's state is the one this item stands for.
  virtual bool IsChecked(const tEventC *rEvent) const = 0;
  // The click: applies the item's kind or setting to rEvent, the event as
  // looked up just now. An item whose click runs an event loop looks the
  // event up again afterwards.
  virtual void mOnSelect(tEventC *rEvent) = 0;
  // The project's ContentChanged.
  void ContentChanged() const;
};

// Adds a separator carrying its position as tag.
QAction *AddSeparator(QWidget *rMenu, int rTag);

// Makes rItem, the item that opens the submenu rMenu, checkable and
// checked as rChecked says of the event, now and whenever the menu holding
// it opens; unchecked once the event is gone.
void FollowEvent(QAction *rItem, QMenu *rMenu, const tEventRefR &rEvent,
                 std::function<bool(const tEventC *rEvent)> rChecked);

} // namespace ui
