/*
 * Shows an event's spin transition in a zoom group and a spin group and stores each click in the
 * matching field. Both the first display and the handlers go through Spin(), which finds the
 * transition afresh, so a click acts on the one the event has at that moment.
 */
#include "ui/kinds/SpinDialog.h"

#include "project/Event.h"
#include "render/kinds/SpinTransition.h"
#include "ui/Accessible.h"
#include "ui/kinds/RadioGroup.h"

TSpinDialog::TSpinDialog(const tEventRefR &rEvent, QWidget *rParent)
    : QWidget(rParent), fEvent(rEvent) {
  setFixedSize(458, 298);
  ui::SetAccessible(this, QStringLiteral("Zoom"), QStringLiteral("Settings of the transition"));
  fZoomRg = new TRadioGroup(
      QStringLiteral("Zoom"), {QStringLiteral("Zoom In"), QStringLiteral("Zoom Out")},
      QStringLiteral("Whether the new photo grows or the old one shrinks"), this);
  fZoomRg->setGeometry(24, 8, 190, 225);
  fSpinRg = new TRadioGroup(
      QStringLiteral("Spin"),
      {QStringLiteral("No Spin"), QStringLiteral("Spin Left"), QStringLiteral("Spin Right")},
      QStringLiteral("Whether the photo turns on its way"), this);
  fSpinRg->setGeometry(240, 8, 190, 225);

  if (const tSpinTransitionC *spin = Spin()) {
    fZoomRg->SetItemIndex(spin->fZoom);
    fSpinRg->SetItemIndex(spin->fDirection);
  }
  connect(fZoomRg, &TRadioGroup::Clicked, this, [this](TRadioGroup *, int rIndex) {
    if (tSpinTransitionC *spin = Spin())
      spin->fZoom = std::uint8_t(rIndex);
  });
  // Item indexes are stored unchanged, so their order must match the field's values: "Spin Right",
  // the third item, stores 2.
  connect(fSpinRg, &TRadioGroup::Clicked, this, [this](TRadioGroup *, int rIndex) {
    if (tSpinTransitionC *spin = Spin())
      spin->fDirection = std::uint8_t(rIndex);
  });
}

// Null when the event is gone or its transition is not a spin, and the callers then skip their
// work.
tSpinTransitionC *TSpinDialog::Spin() const {
  const tEventC *event = fEvent.Get();
  return event ? dynamic_cast<tSpinTransitionC *>(event->Transition()) : nullptr;
}
