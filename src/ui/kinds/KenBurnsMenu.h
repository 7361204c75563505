#pragma once
// The pan-and-zoom effect's menu items: "Crop, Zoom and Pan" with its
// thirteen-entry submenu (directions, zooms, "Random"), the choice item and
// the settings frame.

#include "ui/kinds/KindMenuItem.h"

struct tKindMenuEnvR;
class QMenu;

namespace ui::kenburns {

// Tag -1 is the choice item; 0-12 are the submenu's positions.
class tConfigMenuC : public tKindMenuItemC {
  Q_OBJECT
public:
  tConfigMenuC(const QString &rCaption, int rTag, const tEventRefR &rEvent, QWidget *rParent);

protected:
  bool IsChecked(const tEventC *rEvent) const override;
  void mOnSelect(tEventC *rEvent) override;
};

QAction *BuildMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &rEnv);
QAction *BuildChoiceMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &rEnv);
QWidget *CreateDialog(const tEventRefR &rEvent, QWidget *rParent);

void RegisterUi();

} // namespace ui::kenburns
