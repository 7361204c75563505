/*
 * Decodes the chosen photo on a worker thread, paints it centred and lets the user drag it out.
 * ShowPhoto empties the view at once, and the picture appears when the watcher reports the decoded
 * image. Painting, the press test and the drag's hot spot all take their geometry from
 * PictureRect, so they agree on where the picture lies. A press merely arms the drag, and a long
 * enough move starts it.
 */
#include "TImageView.h"

#include "PhotoDrag.h"
#include "TThumbnailView.h"
#include "imaging/PhotoDecoder.h"
#include "ui/Accessible.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

TImageView::TImageView(QWidget *rParent) : QWidget(rParent) {
  ui::SetAccessible(this, tr("Picture"), tr("The selected picture; drag it onto the timeline"));
  setMinimumSize(120, 90);
  connect(&fWatcher, &QFutureWatcher<QImage>::finished, this, [this] {
    // Only the last photo asked for is shown.
    if (fWatcher.future().isCanceled())
      return;
    fPicture = fWatcher.result();
    update();
    emit PictureShown();
  });
}

TImageView::~TImageView() {
  fWatcher.waitForFinished();
}

void TImageView::ShowPhoto(const QString &rPath) {
  // Asking again for the same path does not decode again, even if the first attempt gave no
  // picture.
  if (rPath == fPath)
    return;
  fPath = rPath;
  fPicture = QImage();
  update();
  if (rPath.isEmpty())
    return;
  // The task holds its own copy of the path and touches no member. A new future replaces the
  // watched one, so the result of an earlier decode never reaches fPicture.
  fWatcher.setFuture(QtConcurrent::run([rPath] {
    tDecodeOptionsR options;
    options.fFitPhotoBox = true;
    QString error;
    return DecodePhoto(rPath, options, error);
  }));
}

QRect TImageView::PictureRect() const {
  if (fPicture.isNull())
    return {};
  // The picture is shrunk to fit but never enlarged. In a 400 x 300 view, 800 x 400 is shown as
  // 400 x 200 starting 50 pixels down, while 100 x 80 keeps its size.
  const QSize shown =
      fPicture.size().scaled(size(), Qt::KeepAspectRatio).boundedTo(fPicture.size());
  return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void TImageView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  if (!fPicture.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PictureRect(), fPicture);
  }
}

void TImageView::mousePressEvent(QMouseEvent *rEvent) {
  // Without a picture the rectangle is empty and contains no point, so no drag can start before
  // decoding ends.
  fPressed =
      rEvent->button() == Qt::LeftButton && PictureRect().contains(rEvent->position().toPoint());
  fPressPos = rEvent->position().toPoint();
}

void TImageView::mouseMoveEvent(QMouseEvent *rEvent) {
  if (!fPressed || !(rEvent->buttons() & Qt::LeftButton))
    return;
  if (QLineF(fPressPos, rEvent->position()).length() <= TThumbnailView::kDragDistance)
    return;
  // Disarmed before exec, which runs its own event loop until the drag ends; the release may not
  // arrive here.
  fPressed = false;
  const QRect shown = PictureRect();
  // The hot spot is measured from the picture's corner, not the widget's, to match the size passed
  // with it.
  auto *drag = new TImageX2(this, fPath, fPicture, fPressPos - shown.topLeft(), shown.size());
  emit PhotoDragStarted(drag);
  drag->exec(Qt::CopyAction);
  drag->deleteLater();
}

void TImageView::mouseReleaseEvent(QMouseEvent *) {
  fPressed = false;
}
