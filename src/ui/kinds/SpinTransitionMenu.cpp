/*
 * Offers the spin transition in the menus, driven by one table that gives each submenu entry its
 * tag, caption, target field and value. BuildMenu walks the table to make the items, Checked
 * compares an entry's value with the field it names, and mOnSelect writes that value, creating the
 * transition first if the event has none. RegisterUi hands the builders and the settings frame to
 * the registry.
 */
#include "ui/kinds/SpinTransitionMenu.h"

#include "project/Event.h"
#include "render/kinds/SpinTransition.h"
#include "ui/kinds/KindUi.h"
#include "ui/kinds/SpinDialog.h"

#include <QMenu>

namespace ui::spin {
namespace {
constexpr int kChoiceTag = -1;

// The submenu's entries by tag (1-6); the separator is tag 4.
struct tEntryR {
  int fTag;
  const char *fCaption; // null for the separator
  bool fIsZoom;         // sets fZoom, else fDirection
  int fValue;
};
constexpr tEntryR kEntries[] = {
    {1, "Spin Clockwise", false, 2}, {2, "Spin Counter-clockwise", false, 1},
    {3, "No Spin", false, 0},        {4, nullptr, false, 0},
    {5, "Zoom in", true, 0},         {6, "Zoom out", true, 1},
};

// rEvent must not be null; a missing transition and one of another kind both give null.
tSpinTransitionC *SpinOf(const tEventC *rEvent) {
  return dynamic_cast<tSpinTransitionC *>(rEvent->Transition());
}

// The separator has no caption and is never returned. Null therefore stands for a tag without a
// setting, which the callers take as the choice item.
const tEntryR *EntryOf(int rTag) {
  for (const tEntryR &entry : kEntries)
    if (entry.fTag == rTag && entry.fCaption)
      return &entry;
  return nullptr;
}

bool Checked(int rTag, const tSpinTransitionC *rSpin) {
  if (!rSpin)
    return false;
  const tEntryR *entry = EntryOf(rTag);
  if (!entry)
    return true; // the choice item: the event's transition is a spin
  // Tag 2 is checked when fDirection is 1, tag 6 when fZoom is 1, so one direction and one zoom
  // entry can be checked together.
  return (entry->fIsZoom ? rSpin->fZoom : rSpin->fDirection) == entry->fValue;
}
} // namespace

tConfigMenuC::tConfigMenuC(const QString &rCaption, int rTag, const tEventRefR &rEvent,
                           QWidget *rParent)
    : tKindMenuItemC(rCaption, rTag, rEvent, rParent) {
  // Called here because a virtual call made during the base's construction would not reach this
  // class's IsChecked.
  ShowChecked();
}

bool tConfigMenuC::IsChecked(const tEventC *rEvent) const {
  return Checked(Tag(), SpinOf(rEvent));
}

void tConfigMenuC::mOnSelect(tEventC *rEvent) {
  const int tag = Tag();
  tSpinTransitionC *spin = SpinOf(rEvent);
  // Picking the kind again must not reset a spin the user has already set up.
  if (tag == kChoiceTag && spin)
    return;
  if (!spin) {
    auto made = std::make_unique<tSpinTransitionC>();
    // The pointer is taken before made is moved from and becomes empty.
    spin = made.get();
    rEvent->SetTransition(std::move(made));
  }
  // The conditional yields the field itself, so the assignment writes to it: tag 6 stores 1 in
  // fZoom and leaves fDirection alone.
  if (const tEntryR *entry = EntryOf(tag))
    (entry->fIsZoom ? spin->fZoom : spin->fDirection) = std::uint8_t(entry->fValue);
  else
    spin->fDirection = 2; // the kind chosen: a clockwise spin, zooming in
  ContentChanged();
}

QAction *BuildMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &) {
  auto *submenu = new QMenu(tSpinTransitionC::ClassDisplayName(), rParent);
  for (const tEntryR &entry : kEntries) {
    if (entry.fCaption)
      new tConfigMenuC(QString::fromLatin1(entry.fCaption), entry.fTag, rEvent, submenu);
    else
      AddSeparator(submenu, entry.fTag);
  }
  QAction *item = rParent->addMenu(submenu);
  FollowEvent(item, submenu, rEvent, [](const tEventC *e) { return SpinOf(e) != nullptr; });
  return item;
}

QAction *BuildChoiceMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &) {
  return new tConfigMenuC(tSpinTransitionC::ClassDisplayName(), kChoiceTag, rEvent, rParent);
}

QWidget *CreateDialog(const tEventRefR &rEvent, QWidget *rParent) {
  return new TSpinDialog(rEvent, rParent);
}

void RegisterUi() {
  tKindUiR kind;
  kind.fTypeName = QString::fromLatin1(tSpinTransitionC::kTypeName);
  kind.fBuildMenu = BuildMenu;
  kind.fBuildChoiceMenu = BuildChoiceMenu;
  kind.fCreateDialog = CreateDialog;
  RegisterKindUi(kind);
}

} // namespace ui::spin
