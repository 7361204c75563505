/*
 * Shows an event's pan-and-zoom settings as two radio groups and a check box, and writes the
 * user's clicks back. The effect is the only store: each click handler fetches it, changes it, and
 * calls ShowEffect to set all three controls from it. A pan or zoom click ends random movement,
 * while random movement leaves both groups without a selection.
 */
#include "ui/kinds/KenBurnsDialog.h"

#include "project/Event.h"
#include "render/kinds/KenBurnsEffect.h"
#include "ui/Accessible.h"
#include "ui/kinds/RadioGroup.h"

#include <QCheckBox>

namespace {
using tEffect = tKenBurnsEffectC;

// Position i in this table and in the next are counterparts and must agree with PanItemOf:
// eCropTop and eCropLeft both stand at 2, and PanItemOf gives 2 for either.
constexpr int kTallPans[5] = {tEffect::ePanDown, tEffect::ePanUp, tEffect::eCropTop,
                              tEffect::eCropCenter, tEffect::eCropBottom};
constexpr int kWidePans[5] = {tEffect::ePanRight, tEffect::ePanLeft, tEffect::eCropLeft,
                              tEffect::eCropCenter, tEffect::eCropRight};

QStringList PanCaptions(bool rTall) {
  QStringList captions;
  for (int i = 0; i < 5; ++i)
    captions << tEffect::DirectionName(TKenBurnsDialog::PanDirections(rTall)[i]);
  return captions;
}
} // namespace

TKenBurnsDialog::TKenBurnsDialog(const tEventRefR &rEvent, QWidget *rParent)
    : QWidget(rParent), fEvent(rEvent) {
  setFixedSize(458, 298);
  ui::SetAccessible(this, QStringLiteral("Crop, Zoom and Pan"),
                    QStringLiteral("Settings of the photo's movement"));
  // The captions are picked once, here; with no effect to ask, Tall() is false and the wide set is
  // used.
  fPanRg = new TRadioGroup(QStringLiteral("Pan"), PanCaptions(Tall()),
                           QStringLiteral("Where the view moves across the photo"), this);
  fPanRg->setGeometry(24, 8, 190, 225);
  // The zoom items have no table: an item's position goes to SetZoom as the value, and fZoom is
  // used as the position, so the order of these captions matters.
  fZoomRg = new TRadioGroup(
      QStringLiteral("Zoom"),
      {QStringLiteral("No Zoom"), QStringLiteral("Zoom In"), QStringLiteral("Zoom Out")},
      QStringLiteral("Whether the view closes in on the photo or draws back"), this);
  fZoomRg->setGeometry(240, 8, 190, 225);
  fRandomCb = new QCheckBox(QStringLiteral("Random Movement"), this);
  fRandomCb->move(24, 256);
  fRandomCb->adjustSize();
  ui::SetAccessible(fRandomCb, fRandomCb->text(),
                    QStringLiteral("A movement drawn at random instead of the choices above"));

  ShowEffect();
  // Only the user's clicks reach these: setting the controls from the
  // effect emits none of them.
  connect(fPanRg, &TRadioGroup::Clicked, this, [this](TRadioGroup *, int i) { mOnPanClick(i); });
  connect(fZoomRg, &TRadioGroup::Clicked, this, [this](TRadioGroup *, int i) { mOnZoomClick(i); });
  connect(fRandomCb, &QCheckBox::clicked, this, &TKenBurnsDialog::mOnRandomClick);
}

const int *TKenBurnsDialog::PanDirections(bool rTall) {
  return rTall ? kTallPans : kWidePans;
}

int TKenBurnsDialog::PanItemOf(int rDirection) {
  switch (rDirection) {
  case tEffect::ePanRight:
  case tEffect::ePanDown:
    return 0;
  case tEffect::ePanLeft:
  case tEffect::ePanUp:
    return 1;
  case tEffect::eCropLeft:
  case tEffect::eCropTop:
    return 2;
  case tEffect::eCropCenter:
    return 3;
  case tEffect::eCropRight:
  case tEffect::eCropBottom:
    return 4;
  default:
    return -1;
  }
}

tKenBurnsEffectC *TKenBurnsDialog::Effect() const {
  // Looked up at each use: once the event is gone, or its effect is another
  // kind's (or none), the clicks have nothing to change.
  const tEventC *event = fEvent.Get();
  return event ? dynamic_cast<tKenBurnsEffectC *>(event->Effect()) : nullptr;
}

bool TKenBurnsDialog::Tall() const {
  const tEffect *effect = Effect();
  return effect && effect->Orientation() == tOrientationE::eTall;
}

void TKenBurnsDialog::ShowEffect() {
  const tEffect *effect = Effect();
  if (!effect)
    return;
  // Index -1 matches no button, so SetItemIndex clears the group.
  fPanRg->SetItemIndex(effect->fRandom ? -1 : PanItemOf(effect->fDirection));
  fZoomRg->SetItemIndex(effect->fRandom ? -1 : int(effect->fZoom));
  fRandomCb->setChecked(effect->fRandom);
}

void TKenBurnsDialog::mOnPanClick(int rIndex) {
  tEffect *effect = Effect();
  if (!effect || rIndex < 0 || rIndex >= 5)
    return;
  effect->SetDirection(PanDirections(Tall())[rIndex]);
  // Has to come before ShowEffect, which clears both groups while fRandom is set. On a wide photo
  // item 1 sets ePanLeft, and PanItemOf turns ePanLeft back into 1.
  effect->SetRandom(false);
  ShowEffect();
}

void TKenBurnsDialog::mOnZoomClick(int rIndex) {
  tEffect *effect = Effect();
  if (!effect)
    return;
  effect->SetZoom(rIndex);
  effect->SetRandom(false);
  ShowEffect();
}

void TKenBurnsDialog::mOnRandomClick(bool rChecked) {
  tEffect *effect = Effect();
  if (!effect)
    return;
  effect->SetRandom(rChecked);
  // Unticking the box brings back the selections for the effect's direction and zoom.
  ShowEffect();
}
