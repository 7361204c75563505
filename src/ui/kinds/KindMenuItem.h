#pragma once
// Base of the kinds' own menu items (each kind's tConfigMenuC): an action
// that holds the event it acts on and its tag, and handles its own click.

#include <QAction>

class tEventC;

namespace ui {

class tKindMenuItemC : public QAction {
  Q_OBJECT
public:
  // Added to rParent (which owns it), checkable, checked as rChecked.
  tKindMenuItemC(const QString &rCaption, int rTag, bool rChecked, tEventC *rEvent,
                 QWidget *rParent);

  tEventC *fEvent;
  int Tag() const;

protected:
  // The click: applies the item's kind or setting to fEvent.
  virtual void mOnSelect() = 0;
  // The project's ContentChanged, when the event belongs to one.
  void ContentChanged() const;
};

// Adds a separator carrying its position as tag.
QAction *AddSeparator(QWidget *rMenu, int rTag);

} // namespace ui
