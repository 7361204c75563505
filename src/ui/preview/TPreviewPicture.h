#pragma once
// The preview's picture: the latest frame drawn 1:1 from the top-left
// corner (centred, letterboxed, when it is narrower or lower than the
// picture), black before the first. It keeps its own copy of the frame's
// pixels, reused from frame to frame.

#include <QImage>
#include <QWidget>

class TPreviewPicture : public QWidget {
  Q_OBJECT
public:
  explicit TPreviewPicture(QWidget *rParent = nullptr);

  void ShowFrame(const QImage &rFrame);
  void Clear();
  const QImage &Picture() const { return fPicture; }

protected:
  void paintEvent(QPaintEvent *rEvent) override;

private:
  QImage fPicture;
};
