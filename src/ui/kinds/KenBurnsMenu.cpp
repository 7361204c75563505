/*
 * Builds the pan-and-zoom submenu from one table whose index is also each item's tag, so marking
 * and clicking both look the entry up by tag. A click first makes the effect when the event has
 * none of this kind, then applies the entry and reports the change to the project. The single
 * choice item shares the class under a tag outside the table and selects the kind as a whole.
 */
#include "ui/kinds/KenBurnsMenu.h"

#include "project/Event.h"
#include "render/kinds/KenBurnsEffect.h"
#include "ui/kinds/KenBurnsDialog.h"
#include "ui/kinds/KindUi.h"

#include <QMenu>
#include <iterator>

namespace ui::kenburns {
namespace {
using tEffect = tKenBurnsEffectC;

// Not an index into kEntries, so it has to be tested before any lookup by tag.
constexpr int kChoiceTag = -1;
// The position of "Random" in kEntries: seven directions, a separator, three zooms and a separator
// take 0 to 11. It has to move with the table.
constexpr int kRandomTag = 12;

// The submenu by position; separators at 7 and 11.
struct tEntryR {
  const char *fCaption; // null for a separator
  enum { eDirection, eZoom, eRandom, eSeparator } fSetting;
  int fValue;
};
constexpr tEntryR kEntries[] = {
    {"Pan Right", tEntryR::eDirection, tEffect::ePanRight},
    {"Pan Left", tEntryR::eDirection, tEffect::ePanLeft},
    {"Pan Down", tEntryR::eDirection, tEffect::ePanDown},
    {"Pan Up", tEntryR::eDirection, tEffect::ePanUp},
    {"Crop Left", tEntryR::eDirection, tEffect::eCropLeft},
    {"Crop Center", tEntryR::eDirection, tEffect::eCropCenter},
    {"Crop Right", tEntryR::eDirection, tEffect::eCropRight},
    {nullptr, tEntryR::eSeparator, 0},
    {"No Zoom", tEntryR::eZoom, tEffect::eNoZoom},
    {"Zoom In", tEntryR::eZoom, tEffect::eZoomIn},
    {"Zoom Out", tEntryR::eZoom, tEffect::eZoomOut},
    {nullptr, tEntryR::eSeparator, 0},
    {"Random", tEntryR::eRandom, 1},
};
static_assert(std::size(kEntries) == 13);

tEffect *EffectOf(const tEventC *rEvent) {
  return dynamic_cast<tEffect *>(rEvent->Effect());
}

// A direction and a zoom can be marked together, such as "Pan Left" and "Zoom In"; while fRandom
// is set, only "Random" is marked.
bool EntryChecked(const tEntryR &rEntry, const tEffect *rEffect) {
  if (!rEffect)
    return false;
  switch (rEntry.fSetting) {
  case tEntryR::eDirection:
    return !rEffect->fRandom && rEffect->fDirection == rEntry.fValue;
  case tEntryR::eZoom:
    return !rEffect->fRandom && rEffect->fZoom == rEntry.fValue;
  case tEntryR::eRandom:
    return rEffect->fRandom;
  case tEntryR::eSeparator:
    break;
  }
  return false;
}
} // namespace

tConfigMenuC::tConfigMenuC(const QString &rCaption, int rTag, const tEventRefR &rEvent,
                           QWidget *rParent)
    : tKindMenuItemC(rCaption, rTag, rEvent, rParent) {
  ShowChecked();
}

bool tConfigMenuC::IsChecked(const tEventC *rEvent) const {
  const int tag = Tag();
  if (tag == kChoiceTag)
    return EffectOf(rEvent) != nullptr;
  return EntryChecked(kEntries[tag], EffectOf(rEvent));
}

void tConfigMenuC::mOnSelect(tEventC *rEvent) {
  const int tag = Tag();
  tEffect *effect = EffectOf(rEvent);
  // The kind is already chosen, so its settings stay as they are and no change is reported.
  if (tag == kChoiceTag && effect)
    return;
  if (!effect) {
    auto made = std::make_unique<tEffect>(rEvent->PhotoWidth(), rEvent->PhotoHeight());
    // Taken before the move, which leaves made empty and hands the effect to the event.
    effect = made.get();
    rEvent->SetEffect(std::move(made));
  }
  if (tag == kChoiceTag) {
    effect->ApplyPreset(4); // "New Random"
  } else {
    const tEntryR &entry = kEntries[tag];
    switch (entry.fSetting) {
    case tEntryR::eDirection:
      effect->SetDirection(entry.fValue);
      break;
    case tEntryR::eZoom:
      effect->SetZoom(entry.fValue);
      break;
    case tEntryR::eRandom:
      effect->SetRandom(!effect->fRandom);
      break;
    case tEntryR::eSeparator:
      break;
    }
  }
  // A direction or zoom entry shows its mark only with fRandom off. "Random" is left out because
  // it has just toggled the flag.
  if (tag != kRandomTag)
    effect->fRandom = false;
  effect->DropDescriptor();
  ContentChanged();
}

QAction *BuildMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &) {
  // rParent has to be the submenu's parent: FollowEvent finds the menu to watch through
  // parentWidget().
  auto *submenu = new QMenu(tEffect::DisplayNameS(), rParent);
  for (int tag = 0; tag < int(std::size(kEntries)); ++tag) {
    if (kEntries[tag].fCaption)
      new tConfigMenuC(QString::fromLatin1(kEntries[tag].fCaption), tag, rEvent, submenu);
    else
      AddSeparator(submenu, tag);
  }
  QAction *item = rParent->addMenu(submenu);
  FollowEvent(item, submenu, rEvent, [](const tEventC *e) { return EffectOf(e) != nullptr; });
  return item;
}

QAction *BuildChoiceMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &) {
  return new tConfigMenuC(tEffect::DisplayNameS(), kChoiceTag, rEvent, rParent);
}

QWidget *CreateDialog(const tEventRefR &rEvent, QWidget *rParent) {
  return new TKenBurnsDialog(rEvent, rParent);
}

void RegisterUi() {
  tKindUiR kind;
  kind.fTypeName = tEffect::TypeNameS();
  kind.fBuildMenu = BuildMenu;
  kind.fBuildChoiceMenu = BuildChoiceMenu;
  kind.fCreateDialog = CreateDialog;
  RegisterKindUi(kind);
}

} // namespace ui::kenburns
