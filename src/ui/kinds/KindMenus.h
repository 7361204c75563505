#pragma once
// The menus built from the kinds registry: the photo pop-up's family
// submenus, the wizard's choice menus and the default-effect and
// default-transition menus. Every builder appends to the menu it is given;
// the caller clears it first when it rebuilds. The items hold the event by
// its handle: once the project has freed it, they do nothing.

#include "ui/kinds/KindUi.h"

#include <functional>

class QActionGroup;
class QMenu;

namespace ui {

enum class tKindFamilyE { eEffect, eTransition, eOverlay };

// For each family that has kinds, a submenu ("Effects", "Transitions",
// "Text") with every kind's menu item in registry order, a separator and
// "None" (tag -1), which removes the event's object of that family.
void BuildPhotoKindMenus(const tEventRefR &rEvent, QMenu *rMenu, const tKindMenuEnvR &rEnv = {});

// Every kind's choice item, a separator and "None", checked when the event
// has no object of the family.
void BuildKindChoiceMenu(tKindFamilyE rFamily, const tEventRefR &rEvent, QMenu *rMenu,
                         const tKindMenuEnvR &rEnv = {});

// One item per preset of every effect or transition kind (caption: the
// preset's name, tag: its choice code), a separator between kinds, then a
// separator and "None" (tag -1). The item of rCurrentCode is checked; a
// choice moves the check and calls rOnChoose with the item's code. Returns
// the items' exclusive group (owned by rMenu).
QActionGroup *BuildDefaultKindMenu(tKindFamilyE rFamily, int rCurrentCode, QMenu *rMenu,
                                   std::function<void(int rCode)> rOnChoose);

} // namespace ui
