#pragma once
// Base of the kinds' own menu items (each kind's tConfigMenuC): an action
// that holds the event it acts on and its tag, and handles its own click.
// Its check mark follows the event: it is set when the item is made, after
// its click and whenever its menu opens again.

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
  tKindMenuItemC(const QString &rCaption, int rTag, tEventC *rEvent, QWidget *rParent);

  tEventC *fEvent;
  int Tag() const;
  // Sets the check mark from the event.
  void ShowChecked();

protected:
  // Whether the event's state is the one this item stands for.
  virtual bool IsChecked() const = 0;
  // The click: applies the item's kind or setting to fEvent.
  virtual void mOnSelect() = 0;
  // The project's ContentChanged, when the event belongs to one.
  void ContentChanged() const;
};

// Adds a separator carrying its position as tag.
QAction *AddSeparator(QWidget *rMenu, int rTag);

// Makes rItem, the item that opens the submenu rMenu, checkable and
// checked as rChecked() says, now and whenever the menu holding it opens.
void FollowEvent(QAction *rItem, QMenu *rMenu, std::function<bool()> rChecked);

} // namespace ui
