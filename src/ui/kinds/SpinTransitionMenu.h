#pragma once
// The spin transition's menu items: "Zoom" with its submenu (spin
// direction, zoom in or out), the choice item and the settings frame.

#include "ui/kinds/KindMenuItem.h"

struct tKindMenuEnvR;
class QMenu;

namespace ui::spin {

// Tag -1 is the choice item; 1-6 are the submenu's entries.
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

} // namespace ui::spin
