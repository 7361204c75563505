#pragma once
// The dissolve's menu item: "Dissolve", checked when the event's transition
// is a dissolve; it has no settings and no settings frame.

#include "ui/kinds/KindMenuItem.h"

struct tKindMenuEnvR;
class QMenu;

namespace ui::dissolve {

class tConfigMenuC : public tKindMenuItemC {
  Q_OBJECT
public:
  tConfigMenuC(const tEventRefR &rEvent, QWidget *rParent);

protected:
  bool IsChecked(const tEventC *rEvent) const override;
  void mOnSelect(tEventC *rEvent) override;
};

// BuildMenu and BuildChoiceMenu: the same single item.
QAction *BuildMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &rEnv);
QAction *BuildChoiceMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &rEnv);

void RegisterUi();

} // namespace ui::dissolve
