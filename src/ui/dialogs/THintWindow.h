#pragma once
// A one-line hint in the tool-tip colours, placed by its owner (Qt paints
// every widget through a back buffer, so it does not flicker while it
// moves). Sized to the text's width plus 10 and its height.

#include <QWidget>

class THintWindow : public QWidget {
  Q_OBJECT
public:
  explicit THintWindow(QWidget *rParent = nullptr);

  // Shows rText with the window's top left corner at rAt (screen).
  void ShowHint(const QString &rText, QPoint rAt);
  QString Text() const { return fText; }
  QSize SizeFor(const QString &rText) const;

protected:
  void paintEvent(QPaintEvent *rEvent) override;

private:
  QString fText;
};
