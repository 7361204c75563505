#include "ui/kinds/RadioGroup.h"

#include "ui/Accessible.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString &rCaption, const QStringList &rItems, const QString &rHint,
                         QWidget *rParent)
    : QGroupBox(rCaption, rParent), fButtons(new QButtonGroup(this)), fHint(rHint) {
  ui::SetAccessible(this, rCaption, rHint);
  // The items stand at one pitch from the top, so that the rows of two
  // groups side by side line up whatever their number of items; spread
  // over the height, a group of two looked as if items were missing.
  auto *layout = new QVBoxLayout(this);
  layout->setSpacing(kItemSpacing);
  for (int i = 0; i < rItems.size(); ++i) {
    auto *item = new QRadioButton(this);
    fButtons->addButton(item, i);
    layout->addWidget(item);
  }
  layout->addStretch(1);
  SetItems(rItems);
  connect(fButtons, &QButtonGroup::idClicked, this,
          [this](int rIndex) { emit Clicked(this, rIndex); });
}

int TRadioGroup::ItemIndex() const {
  return fButtons->checkedId();
}

void TRadioGroup::SetItemIndex(int rIndex) {
  if (QAbstractButton *item = fButtons->button(rIndex)) {
    item->setChecked(true);
    return;
  }
  // An exclusive group cannot uncheck its checked item; lift the rule for
  // the moment it takes to clear the selection.
  fButtons->setExclusive(false);
  for (QAbstractButton *item : fButtons->buttons())
    item->setChecked(false);
  fButtons->setExclusive(true);
}

void TRadioGroup::SetItems(const QStringList &rItems) {
  for (int i = 0; i < Count() && i < rItems.size(); ++i) {
    Item(i)->setText(rItems[i]);
    ui::SetAccessible(Item(i), rItems[i], fHint);
  }
}

QRadioButton *TRadioGroup::Item(int rIndex) const {
  return qobject_cast<QRadioButton *>(fButtons->button(rIndex));
}

int TRadioGroup::Count() const {
  return int(fButtons->buttons().size());
}
