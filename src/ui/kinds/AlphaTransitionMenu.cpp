/*
 * Offers the dissolve as one checkable item for both the photo menu and the choice menu, and
 * registers the two builders under the transition's type name. The item reads its mark from the
 * event's transition and, when clicked, puts in a new dissolve.
 */
#include "ui/kinds/AlphaTransitionMenu.h"

#include "project/Event.h"
#include "render/kinds/AlphaTransition.h"
#include "ui/kinds/KindUi.h"

#include <QMenu>

namespace ui::dissolve {
namespace {
// An event without a transition gives false, since the cast of null is null.
bool IsDissolve(const tEventC *rEvent) {
  return dynamic_cast<const tAlphaTransitionC *>(rEvent->Transition()) != nullptr;
}
} // namespace

tConfigMenuC::tConfigMenuC(const tEventRefR &rEvent, QWidget *rParent)
    : tKindMenuItemC(tAlphaTransitionC::ClassDisplayName(), -1, rEvent, rParent) {
  ShowChecked();
}

bool tConfigMenuC::IsChecked(const tEventC *rEvent) const {
  return IsDissolve(rEvent);
}

void tConfigMenuC::mOnSelect(tEventC *rEvent) {
  // A dissolve already in place is kept and no change is reported.
  if (IsDissolve(rEvent))
    return;
  rEvent->SetTransition(std::make_unique<tAlphaTransitionC>());
  ContentChanged();
}

QAction *BuildMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &) {
  return new tConfigMenuC(rEvent, rParent);
}

QAction *BuildChoiceMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &) {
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
