#pragma once
// A grid of photo thumbnails that owns no photos: it asks its owner how many
// there are and, cell by cell while painting, for each picture. It lays them
// out in as many columns as fit, or in one row when it is less than two
// thumbnails high. The wizard starts photo drags from it.

#include "GridLayout.h"

#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <functional>

class tPhotoGridModelC;

class TPhotoGrid : public QTableView {
  Q_OBJECT
public:
  // The owner reports the number of photos.
  using tGetCountF = std::function<void(int &rCount)>;
  // The owner gives the picture of photo rIndex. A picture is a value: the
  // grid keeps no copy after drawing it, so nothing is left to free.
  using tGetBitmapF = std::function<void(int rIndex, QImage &rBitmap)>;

  explicit TPhotoGrid(QWidget *rParent = nullptr);
  ~TPhotoGrid() override;

  void SetOnGetCount(tGetCountF rGetCount);
  void SetOnGetBitmap(tGetBitmapF rGetBitmap);

  bool MaintainAspect() const { return fMaintainAspect; }
  void SetMaintainAspect(bool rMaintain);
  int PhotoWidth() const { return fPhoto.width(); }
  void SetPhotoWidth(int rWidth);
  int PhotoHeight() const { return fPhoto.height(); }
  void SetPhotoHeight(int rHeight);

  int Count() const;
  QImage PictureOf(int rIndex) const;
  int SelectedIndex() const;
  void SelectIndex(int rIndex);
  int CellLeft(int rIndex) const;
  int CellTop(int rIndex) const;
  // The index of the cell under rPoint (viewport pixels); -1 for none.
  int IndexAt(const QPoint &rPoint) const;
  const controls::tGridLayoutC &Layout() const { return fLayout; }
  // Top-left to the first cell, lay out again, repaint.
  void Reset();

signals:
  // The pointer moved 5 pixels with the left button held since pressing on
  // photo rIndex at rPressPoint (viewport pixels).
  void OnStartDrag(TPhotoGrid *rSender, int rIndex, QPoint rPressPoint);

protected:
  void resizeEvent(QResizeEvent *rEvent) override;
  void mousePressEvent(QMouseEvent *rEvent) override;
  void mouseMoveEvent(QMouseEvent *rEvent) override;
  void mouseDoubleClickEvent(QMouseEvent *rEvent) override;

private:
  friend class tPhotoCellDelegateC;
  void layoutCells();
  void paintCell(QPainter &rPainter, const QRect &rCell, int rRow, int rColumn) const;

  tPhotoGridModelC *fModel;
  controls::tGridLayoutC fLayout;
  tGetCountF fGetCount;
  tGetBitmapF fGetBitmap;
  bool fMaintainAspect = true;
  QSize fPhoto{200, 150};
  QPoint fPressPoint;
  int fPressIndex = -1;
  bool fDragStarted = false;
};
