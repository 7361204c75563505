/*
 * Turns the kinds registry into menus, walking one family at a time by index. Small switches hide
 * the registry's separate functions for each family, so the builders need only a family and an
 * index. The event menus take each kind's own item from its registered editor half and add "None";
 * the default menu needs no event and lists presets, handing the chosen code to a callback.
 */
#include "ui/kinds/KindMenus.h"

#include "project/Event.h"
#include "project/kinds/KindRegistry.h"
#include "ui/kinds/KindMenuItem.h"

#include <QActionGroup>
#include <QMenu>

namespace ui {
namespace {

int KindCount(tKindFamilyE rFamily) {
  switch (rFamily) {
  case tKindFamilyE::eEffect:
    return EffectCount();
  case tKindFamilyE::eTransition:
    return TransitionCount();
  case tKindFamilyE::eOverlay:
    return OverlayCount();
  }
  return 0;
}

// rIndex must lie in 0 to KindCount(rFamily) - 1, since the class found is dereferenced at once.
QString TypeNameAt(tKindFamilyE rFamily, int rIndex) {
  switch (rFamily) {
  case tKindFamilyE::eEffect:
    return EffectClassAt(rIndex)->fTypeName;
  case tKindFamilyE::eTransition:
    return TransitionClassAt(rIndex)->fTypeName;
  case tKindFamilyE::eOverlay:
    return OverlayClassAt(rIndex)->fTypeName;
  }
  return {};
}

// Overlays give an empty list, so a default menu for that family would hold no preset items.
QStringList PresetsAt(tKindFamilyE rFamily, int rIndex) {
  switch (rFamily) {
  case tKindFamilyE::eEffect:
    return EffectClassAt(rIndex)->fPresets;
  case tKindFamilyE::eTransition:
    return TransitionClassAt(rIndex)->fPresets;
  case tKindFamilyE::eOverlay:
    break;
  }
  return {};
}

const tKindC *ObjectOf(const tEventC *rEvent, tKindFamilyE rFamily) {
  switch (rFamily) {
  case tKindFamilyE::eEffect:
    return rEvent->Effect();
  case tKindFamilyE::eTransition:
    return rEvent->Transition();
  case tKindFamilyE::eOverlay:
    return rEvent->Overlay();
  }
  return nullptr;
}

// "None": removes the event's object of one family. In the choice menus it
// is checked while the family is empty; the photo menu shows no mark.
class tNoneMenuItemC : public tKindMenuItemC {
public:
  tNoneMenuItemC(tKindFamilyE rFamily, bool rMarksEmpty, const tEventRefR &rEvent, QWidget *rParent)
      : tKindMenuItemC(QStringLiteral("None"), -1, rEvent, rParent), fFamily(rFamily),
        fMarksEmpty(rMarksEmpty) {
    // The base constructor made the item checkable; in the photo menu that has to be undone.
    setCheckable(rMarksEmpty);
    // Called here because the base constructor cannot reach this class's IsChecked, which also
    // needs fFamily and fMarksEmpty to be set.
    ShowChecked();
  }

protected:
  bool IsChecked(const tEventC *rEvent) const override {
    return fMarksEmpty && !ObjectOf(rEvent, fFamily);
  }
  void mOnSelect(tEventC *rEvent) override {
    // Nothing to remove is no change to report.
    if (!ObjectOf(rEvent, fFamily))
      return;
    switch (fFamily) {
    case tKindFamilyE::eEffect:
      rEvent->SetEffect(nullptr);
      break;
    case tKindFamilyE::eTransition:
      rEvent->SetTransition(nullptr);
      break;
    case tKindFamilyE::eOverlay:
      rEvent->SetOverlay(nullptr);
      break;
    }
    ContentChanged();
  }

private:
  tKindFamilyE fFamily;
  bool fMarksEmpty;
};

using tBuildF =
    std::function<QAction *(const tEventRefR &, QMenu *, const tKindMenuEnvR &)> tKindUiR::*;

// The family's kinds' items (by rBuild) in registry order; kinds without an
// editor half are left out.
void AddKindItems(tKindFamilyE rFamily, tBuildF rBuild, const tEventRefR &rEvent, QMenu *rMenu,
                  const tKindMenuEnvR &rEnv) {
  for (int i = 0; i < KindCount(rFamily); ++i) {
    const tKindUiR *kind = FindKindUi(TypeNameAt(rFamily, i));
    // rBuild selects the builder member, for the photo menu or the choice menu; a kind that left
    // it empty adds no item.
    if (kind && kind->*rBuild)
      (kind->*rBuild)(rEvent, rMenu, rEnv);
  }
}

const char *FamilyCaption(tKindFamilyE rFamily) {
  switch (rFamily) {
  case tKindFamilyE::eEffect:
    return "Effects";
  case tKindFamilyE::eTransition:
    return "Transitions";
  case tKindFamilyE::eOverlay:
    return "Text";
  }
  return "";
}
} // namespace

void BuildPhotoKindMenus(const tEventRefR &rEvent, QMenu *rMenu, const tKindMenuEnvR &rEnv) {
  for (tKindFamilyE family :
       {tKindFamilyE::eEffect, tKindFamilyE::eTransition, tKindFamilyE::eOverlay}) {
    // Otherwise the submenu would offer nothing but "None".
    if (KindCount(family) == 0)
      continue;
    auto *submenu = new QMenu(QString::fromLatin1(FamilyCaption(family)), rMenu);
    AddKindItems(family, &tKindUiR::fBuildMenu, rEvent, submenu, rEnv);
    submenu->addSeparator();
    // The item adds itself to the submenu in its base constructor, so the pointer need not be
    // kept.
    new tNoneMenuItemC(family, false, rEvent, submenu);
    rMenu->addMenu(submenu);
  }
}

void BuildKindChoiceMenu(tKindFamilyE rFamily, const tEventRefR &rEvent, QMenu *rMenu,
                         const tKindMenuEnvR &rEnv) {
  AddKindItems(rFamily, &tKindUiR::fBuildChoiceMenu, rEvent, rMenu, rEnv);
  rMenu->addSeparator();
  new tNoneMenuItemC(rFamily, true, rEvent, rMenu);
}

QActionGroup *BuildDefaultKindMenu(tKindFamilyE rFamily, int rCurrentCode, QMenu *rMenu,
                                   std::function<void(int rCode)> rOnChoose) {
  auto *group = new QActionGroup(rMenu);
  group->setExclusive(true);
  auto add = [&](const QString &rCaption, int rCode) {
    QAction *item = rMenu->addAction(rCaption);
    item->setCheckable(true);
    // When no item has the code rCurrentCode, the menu starts with nothing checked.
    item->setChecked(rCode == rCurrentCode);
    SetMenuTag(item, rCode);
    group->addAction(item);
  };
  for (int kind = 0; kind < KindCount(rFamily); ++kind) {
    // Goes before each kind but the first, so three kinds get two separators between them.
    if (kind > 0)
      rMenu->addSeparator();
    const QStringList presets = PresetsAt(rFamily, kind);
    for (int preset = 0; preset < presets.size(); ++preset)
      add(presets[preset], ChoiceCode(kind, preset));
  }
  rMenu->addSeparator();
  add(QStringLiteral("None"), -1);
  // The signal comes from a user's pick, not from setChecked, so marking the current item does not
  // call rOnChoose. With rMenu as context, the connection ends with the menu.
  QObject::connect(group, &QActionGroup::triggered, rMenu,
                   [rOnChoose = std::move(rOnChoose)](QAction *rItem) {
                     if (rOnChoose)
                       rOnChoose(MenuTag(rItem));
                   });
  return group;
}

} // namespace ui
