/*
 * Shows photos in a table view whose model carries a shape but no data. The owner's callback gives
 * the count, the layout turns count, viewport and photo size into rows and columns, and the model
 * is reshaped to match. Painting runs from the delegate back into the grid, which asks the owner
 * for the picture of the cell being drawn. Mouse handling tells a press from a drag and reports
 * the drag as a signal, leaving the drag itself to the owner.
 */
#include "TPhotoGrid.h"

#include "ui/Accessible.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cmath>

using namespace controls;

// Cells without data: the grid paints them itself.
class tPhotoGridModelC : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex &rParent = {}) const override {
    return rParent.isValid() ? 0 : fRows;
  }
  int columnCount(const QModelIndex &rParent = {}) const override {
    return rParent.isValid() ? 0 : fColumns;
  }
  QVariant data(const QModelIndex &, int) const override { return {}; }
  void SetShape(int rRows, int rColumns) {
    // A model reset makes the view drop its current cell and selection. Layout runs on each
    // resize, so an unchanged shape must not cause one.
    if (rRows == fRows && rColumns == fColumns)
      return;
    beginResetModel();
    fRows = rRows;
    fColumns = rColumns;
    endResetModel();
  }

private:
  int fRows = 1, fColumns = 1;
};

class tPhotoCellDelegateC : public QStyledItemDelegate {
public:
  explicit tPhotoCellDelegateC(TPhotoGrid *rGrid) : QStyledItemDelegate(rGrid), fGrid(rGrid) {}
  void paint(QPainter *rPainter, const QStyleOptionViewItem &rOption,
             const QModelIndex &rIndex) const override {
    // The highlight goes down first, so it stays visible around a picture smaller than its cell.
    // The base class is not called.
    if (rOption.state & QStyle::State_Selected)
      rPainter->fillRect(rOption.rect, rOption.palette.highlight());
    fGrid->paintCell(*rPainter, rOption.rect, rIndex.row(), rIndex.column());
  }

private:
  TPhotoGrid *fGrid;
};

namespace {
// Grid lines lie outside the cells, one pixel each.
constexpr int cGridLine = 1;
constexpr int cDragDistance = 5;
} // namespace

TPhotoGrid::TPhotoGrid(QWidget *rParent) : QTableView(rParent), fModel(new tPhotoGridModelC(this)) {
  setModel(fModel);
  setItemDelegate(new tPhotoCellDelegateC(this));
  horizontalHeader()->hide();
  verticalHeader()->hide();
  // Without this the headers impose a minimum taken from the font, and small photos would get
  // cells larger than asked for.
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setMinimumSectionSize(1);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::Box);
  ui::SetAccessible(this, QStringLiteral("Photos"), QStringLiteral("The chosen photos in order"));
  // The setters also size the header sections, which the field's default value alone does not do.
  SetPhotoWidth(200);
  SetPhotoHeight(150);
}

TPhotoGrid::~TPhotoGrid() = default;

void TPhotoGrid::SetOnGetCount(tGetCountF rGetCount) {
  fGetCount = std::move(rGetCount);
  layoutCells();
}

void TPhotoGrid::SetOnGetBitmap(tGetBitmapF rGetBitmap) {
  fGetBitmap = std::move(rGetBitmap);
  viewport()->update();
}

void TPhotoGrid::SetMaintainAspect(bool rMaintain) {
  fMaintainAspect = rMaintain;
  viewport()->update();
}

void TPhotoGrid::SetPhotoWidth(int rWidth) {
  fPhoto.setWidth(rWidth);
  // The grid line takes one pixel of the section: a width of 200 needs a section of 201.
  horizontalHeader()->setDefaultSectionSize(rWidth + cGridLine);
  layoutCells();
}

void TPhotoGrid::SetPhotoHeight(int rHeight) {
  fPhoto.setHeight(rHeight);
  verticalHeader()->setDefaultSectionSize(rHeight + cGridLine);
  layoutCells();
}

int TPhotoGrid::Count() const {
  int count = 0;
  if (fGetCount)
    fGetCount(count);
  return count;
}

QImage TPhotoGrid::PictureOf(int rIndex) const {
  QImage picture;
  if (fGetBitmap)
    fGetBitmap(rIndex, picture);
  return picture;
}

int TPhotoGrid::SelectedIndex() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? fLayout.IndexAt(current.row(), current.column()) : -1;
}

void TPhotoGrid::SelectIndex(int rIndex) {
  setCurrentIndex(fModel->index(fLayout.RowOf(rIndex), fLayout.ColumnOf(rIndex)));
}

int TPhotoGrid::CellLeft(int rIndex) const {
  // visualRect is in viewport pixels, so the result shifts as the grid scrolls.
  return visualRect(fModel->index(fLayout.RowOf(rIndex), fLayout.ColumnOf(rIndex))).left();
}

int TPhotoGrid::CellTop(int rIndex) const {
  return visualRect(fModel->index(fLayout.RowOf(rIndex), fLayout.ColumnOf(rIndex))).top();
}

int TPhotoGrid::IndexAt(const QPoint &rPoint) const {
  const QModelIndex at = indexAt(rPoint);
  if (!at.isValid())
    return -1;
  const int index = fLayout.IndexAt(at.row(), at.column());
  // The shape can hold more cells than photos: with 5 photos in 2 rows of 3, the last cell is
  // empty and gives -1.
  return index < Count() ? index : -1;
}

void TPhotoGrid::Reset() {
  scrollToTop();
  horizontalScrollBar()->setValue(0);
  layoutCells();
}

// The grid cannot notice by itself that the owner's count has changed, so the owner must call
// Reset after adding or removing photos.
void TPhotoGrid::layoutCells() {
  fLayout.Layout(Count(), viewport()->size(), fPhoto);
  fModel->SetShape(fLayout.fRows, fLayout.fColumns);
  viewport()->update();
}

void TPhotoGrid::paintCell(QPainter &rPainter, const QRect &rCell, int rRow, int rColumn) const {
  const int index = fLayout.IndexAt(rRow, rColumn);
  // The count is asked for again here, which covers both the empty cells at the end and a count
  // that fell since the last layout.
  if (index >= Count())
    return;
  const QImage picture = PictureOf(index);
  if (picture.isNull())
    return;
  // The view uses the same painter for further cells, so the render hint must not outlast this
  // one.
  rPainter.save();
  rPainter.setRenderHint(QPainter::SmoothPixmapTransform);
  rPainter.drawImage(PictureTarget(rCell, picture.size(), fPhoto, fMaintainAspect), picture);
  rPainter.restore();
}

void TPhotoGrid::resizeEvent(QResizeEvent *rEvent) {
  QTableView::resizeEvent(rEvent);
  layoutCells();
}

void TPhotoGrid::mousePressEvent(QMouseEvent *rEvent) {
  QTableView::mousePressEvent(rEvent);
  fPressPoint = rEvent->position().toPoint();
  // Another button or an empty cell stores -1, which keeps later moves from starting a drag.
  fPressIndex = rEvent->button() == Qt::LeftButton ? IndexAt(fPressPoint) : -1;
  fDragStarted = false;
}

void TPhotoGrid::mouseMoveEvent(QMouseEvent *rEvent) {
  const QPoint moved = rEvent->position().toPoint() - fPressPoint;
  // The distance is a straight line: 3 across and 4 down makes 5 and starts the drag.
  if ((rEvent->buttons() & Qt::LeftButton) && fPressIndex != -1 && !fDragStarted &&
      std::hypot(double(moved.x()), double(moved.y())) >= cDragDistance) {
    // Set before the signal, because a slot may run the whole drag inside it; further moves then
    // cannot start a second one.
    fDragStarted = true;
    emit OnStartDrag(this, fPressIndex, fPressPoint);
    return;
  }
  // Once a drag has started, moves are kept from the base class, which would extend the selection
  // with them.
  if (!fDragStarted)
    QTableView::mouseMoveEvent(rEvent);
}

// A double click is swallowed: the grid raises no double-click event.
void TPhotoGrid::mouseDoubleClickEvent(QMouseEvent *) {}
