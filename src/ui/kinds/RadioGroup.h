#pragma once
// A captioned group of radio items with one index, as the settings frames
// use it: ItemIndex -1 shows no selection, and Clicked reports only the
// user's clicks, never a selection set from code.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
  Q_OBJECT
public:
  // The items stand one under the other from the top; rHint becomes every
  // item's and the group's accessible description.
  TRadioGroup(const QString &rCaption, const QStringList &rItems, const QString &rHint,
              QWidget *rParent);

  // Between two items, in logical pixels.
  static constexpr int kItemSpacing = 10;

  int ItemIndex() const;
  void SetItemIndex(int rIndex);
  // Replaces the items (their captions), keeping the selection's index.
  void SetItems(const QStringList &rItems);
  QRadioButton *Item(int rIndex) const;
  int Count() const;

signals:
  void Clicked(TRadioGroup *rSender, int rIndex);

private:
  QButtonGroup *fButtons;
  QString fHint;
};
