#pragma once
// The single-image view of "File View": the selected photo fitted into the
// view, decoded off the window thread. Photos are dragged from it too.

#include <QDrag>
#include <QFutureWatcher>
#include <QImage>
#include <QPoint>
#include <QWidget>

class TImageView : public QWidget {
  Q_OBJECT
public:
  explicit TImageView(QWidget *rParent = nullptr);
  ~TImageView() override;

  void ShowPhoto(const QString &rPath);
  QString Path() const { return fPath; }
  const QImage &Picture() const { return fPicture; }

signals:
  void PhotoDragStarted(QDrag *rDrag);
  void PictureShown();

protected:
  void paintEvent(QPaintEvent *rEvent) override;
  void mousePressEvent(QMouseEvent *rEvent) override;
  void mouseMoveEvent(QMouseEvent *rEvent) override;
  void mouseReleaseEvent(QMouseEvent *rEvent) override;

private:
  QRect PictureRect() const;

  QString fPath;
  QImage fPicture;
  QFutureWatcher<QImage> fWatcher;
  QPoint fPressPos;
  bool fPressed = false;
};
