#pragma once
// The karaoke captions' settings frame: where the current line stands
// (bottom or top) and the font the lyrics are drawn in. The caller reads
// the choice after an accepted exec().

#include <QDialog>

class QFontComboBox;
class QPushButton;
class TRadioGroup;

class TLyricsSettings : public QDialog {
  Q_OBJECT
public:
  // rFont empty: Liberation Sans.
  TLyricsSettings(bool rTop, const QString &rFont, QWidget *rParent);

  bool Top() const;
  // The chosen family; empty when it is the default one.
  QString Font() const;

  TRadioGroup *fPositionRg;
  QFontComboBox *fFontCb;
  QPushButton *fOkBtn, *fCancelBtn;

  static QString DefaultFont() { return QStringLiteral("Liberation Sans"); }
};
