#include "ui/kinds/AlphaTransitionMenu.h"

#include "project/Event.h"
#include "render/kinds/AlphaTransition.h"
#include "ui/kinds/KindUi.h"

#include <QMenu>

namespace ui::dissolve {
namespace {
bool IsDissolve(const tEventC *rEvent) {
  return dynamic_cast<const tAlphaTransitionC *>(rEvent->Transition()) != nullptr;
}
} // namespace

tConfigMenuC::tConfigMenuC(tEventC *rEvent, QWidget *rParent)
    : tKindMenuItemC(tAlphaTransitionC::ClassDisplayName(), -1, rEvent, rParent) {
  ShowChecked();
}

bool tConfigMenuC::IsChecked() const {
  return IsDissolve(fEvent);
}

void tConfigMenuC::mOnSelect() {
  if (IsDissolve(fEvent))
    return;
  fEvent->SetTransition(std::make_unique<tAlphaTransitionC>());
  ContentChanged();
}

QAction *BuildMenu(tEventC *rEvent, QMenu *rParent, const tKindMenuEnvR &) {
  return new tConfigMenuC(rEvent, rParent);
}

QAction *BuildChoiceMenu(tEventC *rEvent, QMenu *rParent, const tKindMenuEnvR &) {
  return new tConfigMenuC(rEvent, rParent);
}

void RegisterUi() {
  tKindUiR kind;
  kind.fTypeName = QString::fromLatin1(tAlphaTransitionC::kTypeName);
  kind.fBuildMenu = BuildMenu;
  kind.fBuildChoiceMenu = BuildChoiceMenu;
  RegisterKindUi(kind);
}

} // namespace ui::dissolve
