#pragma once
// The caption overlay's menu items: "Text" with its submenu (position,
// font size, "Enter Text..."), the choice item and the settings frame.

#include "ui/kinds/KindMenuItem.h"
#include "ui/kinds/KindUi.h"

class QMenu;

namespace ui::text {

// Tag -1 is the choice item; 0-8 are the submenu's positions.
class tConfigMenuC : public tKindMenuItemC {
  Q_OBJECT
public:
  tConfigMenuC(const QString &rCaption, int rTag, const tEventRefR &rEvent,
               const tKindMenuEnvR &rEnv, QWidget *rParent);

protected:
  bool IsChecked(const tEventC *rEvent) const override;
  void mOnSelect(tEventC *rEvent) override;

private:
  tKindMenuEnvR fEnv;
};

QAction *BuildMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &rEnv);
QAction *BuildChoiceMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &rEnv);
QWidget *CreateDialog(const tEventRefR &rEvent, QWidget *rParent);

void RegisterUi();

} // namespace ui::text
