/*
 * Offers the shape transition in the menus, as a submenu of shapes and directions or as a single
 * choice item, and registers these builders with the settings frame. An item's tag carries its
 * meaning: Checked reads it against the event's transition to decide the check mark, and mOnSelect
 * turns it back into a field value, first giving the event a shape transition if it has none.
 */
#include "ui/kinds/ShapeTransitionMenu.h"

#include "project/Event.h"
#include "render/kinds/ShapeTransition.h"
#include "ui/kinds/KindUi.h"
#include "ui/kinds/ShapeDialog.h"

#include <QMenu>

namespace ui::shape {
namespace {
constexpr int kChoiceTag = -1;
// Tags 1-6 are the shapes 0-5, tag 7 the separator, 8 and 9 the directions.
constexpr int kFirstShapeTag = 1;
constexpr int kShapeCount = 6;
constexpr int kSeparatorTag = 7;
constexpr int kInTag = 8;
constexpr int kOutTag = 9;

// rEvent must not be null. The result is null both for an event without a transition and for one
// with another kind.
tShapeTransitionC *ShapeOf(const tEventC *rEvent) {
  return dynamic_cast<tShapeTransitionC *>(rEvent->Transition());
}

bool IsShapeTag(int rTag) {
  return rTag >= kFirstShapeTag && rTag < kFirstShapeTag + kShapeCount;
}

bool Checked(int rTag, const tShapeTransitionC *rShape) {
  if (!rShape)
    return false;
  if (IsShapeTag(rTag))
    return rShape->fShape == rTag - kFirstShapeTag;
  // Tag 9 less 8 gives 1, so "Out" is checked when fDirection is 1.
  if (rTag == kInTag || rTag == kOutTag)
    return rShape->fDirection == rTag - kInTag;
  // The choice item is checked for any shape transition; the separator's tag 7 also ends here and
  // gives false.
  return rTag == kChoiceTag;
}
} // namespace

tConfigMenuC::tConfigMenuC(const QString &rCaption, int rTag, const tEventRefR &rEvent,
                           QWidget *rParent)
    : tKindMenuItemC(rCaption, rTag, rEvent, rParent) {
  // Called in this constructor because during the base's a virtual call would not yet reach this
  // class's IsChecked.
  ShowChecked();
}

bool tConfigMenuC::IsChecked(const tEventC *rEvent) const {
  return Checked(Tag(), ShapeOf(rEvent));
}

void tConfigMenuC::mOnSelect(tEventC *rEvent) {
  const int tag = Tag();
  tShapeTransitionC *shape = ShapeOf(rEvent);
  // Choosing the kind again keeps the shape and direction already set.
  if (tag == kChoiceTag && shape)
    return;
  if (!shape) {
    auto made = std::make_unique<tShapeTransitionC>();
    // Taken before the move, which leaves made empty; the fields below are written through this
    // pointer.
    shape = made.get();
    rEvent->SetTransition(std::move(made));
  }
  if (IsShapeTag(tag))
    shape->fShape = std::uint8_t(tag - kFirstShapeTag);
  else if (tag == kInTag || tag == kOutTag)
    shape->fDirection = std::uint8_t(tag - kInTag);
  else
    shape->fShape = 0; // the kind chosen: a circle, opening in
  ContentChanged();
}

QAction *BuildMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &) {
  auto *submenu = new QMenu(tShapeTransitionC::ClassDisplayName(), rParent);
  const QStringList shapes = tShapeTransitionC::PresetNames();
  // value(i) gives an empty caption, not an invalid access, should the list hold fewer than six
  // names.
  for (int i = 0; i < kShapeCount; ++i)
    new tConfigMenuC(shapes.value(i), kFirstShapeTag + i, rEvent, submenu);
  AddSeparator(submenu, kSeparatorTag);
  new tConfigMenuC(QStringLiteral("In"), kInTag, rEvent, submenu);
  new tConfigMenuC(QStringLiteral("Out"), kOutTag, rEvent, submenu);
  QAction *item = rParent->addMenu(submenu);
  FollowEvent(item, submenu, rEvent, [](const tEventC *e) { return ShapeOf(e) != nullptr; });
  return item;
}

QAction *BuildChoiceMenu(const tEventRefR &rEvent, QMenu *rParent, const tKindMenuEnvR &) {
  return new tConfigMenuC(tShapeTransitionC::ClassDisplayName(), kChoiceTag, rEvent, rParent);
}

QWidget *CreateDialog(const tEventRefR &rEvent, QWidget *rParent) {
  return new TShapeDialog(rEvent, rParent);
}

void RegisterUi() {
  tKindUiR kind;
  kind.fTypeName = QString::fromLatin1(tShapeTransitionC::kTypeName);
  kind.fBuildMenu = BuildMenu;
  kind.fBuildChoiceMenu = BuildChoiceMenu;
  kind.fCreateDialog = CreateDialog;
  RegisterKindUi(kind);
}

} // namespace ui::shape
