/*
 * Shows an event's caption overlay in two radio groups and a text box and writes changes back as
 * they are made. The size and position items do not stand in the order of the stored values, so
 * two tables translate between them: ItemOf searches a table for display, and the OfItem methods
 * index it for storing. Overlay() finds the overlay anew for each access.
 */
#include "ui/kinds/TextDialog.h"

#include "project/Event.h"
#include "render/kinds/TextOverlay.h"
#include "ui/Accessible.h"
#include "ui/kinds/RadioGroup.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace {
// Small, Medium, Large.
constexpr int kSizeOfItem[3] = {tTextOverlayC::eSmall, tTextOverlayC::eMedium,
                                tTextOverlayC::eLarge};
// Top, Center, Bottom.
constexpr int kPositionOfItem[3] = {tTextOverlayC::eTop, tTextOverlayC::eMiddle,
                                    tTextOverlayC::eBottom};

// A value missing from the table gives -1, which the radio group shows as no selection.
int ItemOf(const int (&rTable)[3], int rValue) {
  for (int i = 0; i < 3; ++i)
    if (rTable[i] == rValue)
      return i;
  return -1;
}
} // namespace

TTextDialog::TTextDialog(const tEventRefR &rEvent, QWidget *rParent)
    : QWidget(rParent), fEvent(rEvent) {
  setFixedSize(458, 298);
  ui::SetAccessible(this, QStringLiteral("Text"), QStringLiteral("Settings of the caption"));
  fSizeRg =
      new TRadioGroup(QStringLiteral("Size"),
                      {QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")},
                      QStringLiteral("The size of the caption's letters"), this);
  fSizeRg->setGeometry(24, 8, 190, 137);
  fPositionRg =
      new TRadioGroup(QStringLiteral("Position"),
                      {QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")},
                      QStringLiteral("The third of the picture that holds the caption"), this);
  fPositionRg->setGeometry(240, 8, 190, 137);
  fTextLbl = new QLabel(QStringLiteral("Text"), this);
  fTextLbl->move(24, 160);
  fTextLbl->adjustSize();
  fTextEdt = new QPlainTextEdit(this);
  fTextEdt->setGeometry(24, 176, 409, 89);
  fTextLbl->setBuddy(fTextEdt);
  ui::SetAccessible(fTextLbl, fTextLbl->text());
  ui::SetAccessible(fTextEdt, QStringLiteral("Text"),
                    QStringLiteral("The caption shown over the photo"));

  // Without an overlay the text box stays empty and the handlers below write nothing.
  if (const tTextOverlayC *overlay = Overlay()) {
    fSizeRg->SetItemIndex(SizeItemOf(overlay->fSize));
    fPositionRg->SetItemIndex(PositionItemOf(overlay->fPosition));
    fTextEdt->setPlainText(overlay->fText);
  }
  // Connected after the controls show the overlay, so that showing it
  // writes nothing back.
  connect(fSizeRg, &TRadioGroup::Clicked, this, [this](TRadioGroup *, int rIndex) {
    if (tTextOverlayC *overlay = Overlay())
      overlay->fSize = quint8(SizeOfItem(rIndex));
  });
  connect(fPositionRg, &TRadioGroup::Clicked, this, [this](TRadioGroup *, int rIndex) {
    if (tTextOverlayC *overlay = Overlay())
      overlay->fPosition = quint8(PositionOfItem(rIndex));
  });
  // The signal comes with every edit, so fText follows the typing with no confirming step. Unlike
  // Clicked it also reports text set from code, so a later setPlainText would be written to the
  // overlay.
  connect(fTextEdt, &QPlainTextEdit::textChanged, this, [this] {
    if (tTextOverlayC *overlay = Overlay())
      overlay->fText = fTextEdt->toPlainText();
  });
}

// eSmall is found at place 0, so the first item is selected.
int TTextDialog::SizeItemOf(int rSize) {
  return ItemOf(kSizeOfItem, rSize);
}
// The index is clamped to the table: -1, no selection, gives eSmall, and 5 gives eLarge.
int TTextDialog::SizeOfItem(int rItem) {
  return kSizeOfItem[qBound(0, rItem, 2)];
}
// eBottom is found at place 2, the last item.
int TTextDialog::PositionItemOf(int rPosition) {
  return ItemOf(kPositionOfItem, rPosition);
}
// Clamped like SizeOfItem, so -1 gives eTop.
int TTextDialog::PositionOfItem(int rItem) {
  return kPositionOfItem[qBound(0, rItem, 2)];
}

// Null when the event is gone, has no overlay or has one of another kind. The callers test for
// this each time, as the overlay may change while the frame is open.
tTextOverlayC *TTextDialog::Overlay() const {
  const tEventC *event = fEvent.Get();
  return event ? dynamic_cast<tTextOverlayC *>(event->Overlay()) : nullptr;
}
