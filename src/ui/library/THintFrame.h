#pragma once
// The hint panel of a library entry's title: "Title - " and the song, its
// description and " Playing Time - " and its length, in a small window that
// follows the mouse 5 pixels right of and 20 pixels below it.

#include <QFrame>

class QLabel;

class THintFrame : public QFrame {
  Q_OBJECT
public:
  THintFrame(const QString &rSongName, const QString &rDescription, const QString &rLength,
             QWidget *rParent = nullptr);

  // Puts the panel beside rCursor (global coordinates).
  void Follow(const QPoint &rCursor);
  static constexpr QPoint cOffset{5, 20};

  QString TitleText() const;
  QString DescriptionText() const;
  QString LengthText() const;

private:
  QLabel *fTitle;
  QLabel *fDescription;
  QLabel *fLength;
};
