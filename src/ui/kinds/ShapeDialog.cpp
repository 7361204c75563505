/*
 * Shows an event's shape transition in two radio groups and writes the user's clicks straight into
 * its fields. Shape() looks the transition up anew for the first display and inside both click
 * handlers, so no pointer to it is held between clicks.
 */
#include "ui/kinds/ShapeDialog.h"

#include "project/Event.h"
#include "render/kinds/ShapeTransition.h"
#include "ui/Accessible.h"
#include "ui/kinds/RadioGroup.h"

TShapeDialog::TShapeDialog(const tEventRefR &rEvent, QWidget *rParent)
    : QWidget(rParent), fEvent(rEvent) {
  setFixedSize(458, 298);
  ui::SetAccessible(this, QStringLiteral("Shape"), QStringLiteral("Settings of the transition"));
  fShapeRg = new TRadioGroup(QStringLiteral("Shape"), tShapeTransitionC::PresetNames(),
                             QStringLiteral("The silhouette the photo appears through"), this);
  fShapeRg->setGeometry(24, 8, 190, 225);
  fZoomRg = new TRadioGroup(QStringLiteral("Zoom"),
                            {QStringLiteral("Zoom In"), QStringLiteral("Zoom Out")},
                            QStringLiteral("Whether the shape opens or closes"), this);
  fZoomRg->setGeometry(240, 8, 190, 225);

  if (const tShapeTransitionC *shape = Shape()) {
    fShapeRg->SetItemIndex(shape->fShape);
    fZoomRg->SetItemIndex(shape->fDirection);
  }
  // The item order is the stored value: a click on the second item of fZoomRg, "Zoom Out", stores
  // 1 in fDirection.
  connect(fShapeRg, &TRadioGroup::Clicked, this, [this](TRadioGroup *, int rIndex) {
    if (tShapeTransitionC *shape = Shape())
      shape->fShape = std::uint8_t(rIndex);
  });
  connect(fZoomRg, &TRadioGroup::Clicked, this, [this](TRadioGroup *, int rIndex) {
    if (tShapeTransitionC *shape = Shape())
      shape->fDirection = std::uint8_t(rIndex);
  });
}

// Null when the event is gone, has no transition or has one of another kind; a click then changes
// nothing.
tShapeTransitionC *TShapeDialog::Shape() const {
  const tEventC *event = fEvent.Get();
  return event ? dynamic_cast<tShapeTransitionC *>(event->Transition()) : nullptr;
}
