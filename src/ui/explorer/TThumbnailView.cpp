#include "TThumbnailView.h"

#include "PhotoDrag.h"
#include "ThumbnailCache.h"
#include "ThumbnailModel.h"
#include "ui/Accessible.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {
// Each line of a caption shortened on its own: a used photo's long path
// keeps its date line visible below it instead of wrapping over it.
class tCaptionDelegateC : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  void initStyleOption(QStyleOptionViewItem *rOption, const QModelIndex &rIndex) const override {
    QStyledItemDelegate::initStyleOption(rOption, rIndex);
    // The text's side margins in a cell, with room to spare.
    const int width = rOption->rect.width() - 12;
    if (width <= 0)
      return;
    // The delegate has already turned the caption's line breaks into line
    // separators.
    QStringList lines = rOption->text.split(QChar::LineSeparator);
    for (QString &line : lines)
      line = rOption->fontMetrics.elidedText(line, Qt::ElideMiddle, width);
    rOption->text = lines.join(QChar::LineSeparator);
  }
};
} // namespace

TThumbnailView::TThumbnailView(tThumbnailModelC *rModel, const QString &rName, QWidget *rParent)
    : QListView(rParent), fModel(rModel) {
  // The layout never waits for pictures: a cell's size is fixed.
  rModel->SetItemSize(QSize(kCell - 6, kCell - 6));
  setModel(rModel);
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  // One size for all: the view lays out hundreds of photos without asking
  // each for its picture, and asks only for the visible ones when painting.
  setUniformItemSizes(true);
  setGridSize(QSize(kCell, kCell));
  setIconSize(tThumbnailCacheC::kBox);
  setWordWrap(true);
  setTextElideMode(Qt::ElideMiddle);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false); // drags start here, by our own distance rule
  setItemDelegate(new tCaptionDelegateC(this));
  ui::SetAccessible(this, rName);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &rCurrent) {
            if (rCurrent.isValid())
              emit PhotoSelected(fModel->PathAt(rCurrent.row()));
          });
}

void TThumbnailView::SetLayoutSource(QWidget *rSource) {
  if (fLayoutSource)
    fLayoutSource->removeEventFilter(this);
  fLayoutSource = rSource;
  if (rSource)
    rSource->installEventFilter(this);
  ApplyLayout();
}

bool TThumbnailView::eventFilter(QObject *rObject, QEvent *rEvent) {
  if (rObject == fLayoutSource && rEvent->type() == QEvent::Resize)
    ApplyLayout();
  return QListView::eventFilter(rObject, rEvent);
}

void TThumbnailView::ApplyLayout() {
  const QWidget *source = fLayoutSource ? fLayoutSource.data() : this;
  // Wrapping at the cell size gives whole columns of 175 pixels; a low tab
  // shows everything in one row that scrolls sideways.
  const bool singleRow = source->height() <= kSingleRowHeight;
  if (singleRow == !isWrapping())
    return;
  setWrapping(!singleRow);
  setHorizontalScrollBarPolicy(singleRow ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

QString TThumbnailView::SelectedPath() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? fModel->PathAt(current.row()) : QString();
}

QStringList TThumbnailView::SelectedPaths() const {
  QList<int> rows;
  for (const QModelIndex &selected : selectionModel()->selectedIndexes())
    rows << selected.row();
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  QStringList paths;
  for (int row : rows)
    paths << fModel->PathAt(row);
  if (paths.isEmpty() && currentIndex().isValid())
    paths << SelectedPath();
  return paths;
}

void TThumbnailView::SelectPath(const QString &rPath) {
  const int row = fModel->RowOf(rPath);
  if (row < 0)
    return;
  const QModelIndex at = fModel->index(row);
  setCurrentIndex(at);
  scrollTo(at);
}

void TThumbnailView::mousePressEvent(QMouseEvent *rEvent) {
  QListView::mousePressEvent(rEvent);
  fPressRow = -1;
  if (rEvent->button() != Qt::LeftButton)
    return;
  const QModelIndex at = indexAt(rEvent->position().toPoint());
  if (!at.isValid())
    return;
  fPressRow = at.row();
  fPressPos = rEvent->position().toPoint();
}

void TThumbnailView::mouseMoveEvent(QMouseEvent *rEvent) {
  if (fPressRow >= 0 && (rEvent->buttons() & Qt::LeftButton)) {
    if (QLineF(fPressPos, rEvent->position()).length() > kDragDistance)
      StartDrag();
    return;
  }
  QListView::mouseMoveEvent(rEvent);
}

void TThumbnailView::mouseReleaseEvent(QMouseEvent *rEvent) {
  fPressRow = -1;
  QListView::mouseReleaseEvent(rEvent);
}

void TThumbnailView::StartDrag() {
  const int row = fPressRow;
  fPressRow = -1;
  const QRect cell = visualRect(fModel->index(row));
  // A press on a selected photo takes the whole selection; on another (a
  // Ctrl+press that just deselected it) that photo alone.
  QList<int> rows;
  if (selectionModel()->isSelected(fModel->index(row))) {
    for (const QModelIndex &selected : selectionModel()->selectedIndexes())
      rows << selected.row();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  } else {
    rows << row;
  }
  QStringList paths;
  for (int r : rows)
    paths << fModel->PathAt(r);
  // The pressed photo lies on top of the pile, the next ones behind it.
  QList<QImage> pile{fModel->ThumbnailAt(row)};
  for (int r : rows)
    if (r != row && pile.size() < kDragPileSize)
      pile << fModel->ThumbnailAt(r);
  auto *drag = new TImageX(this, paths, pile, fPressPos - cell.topLeft(), cell.size());
  emit PhotoDragStarted(drag);
  drag->exec(Qt::CopyAction);
  // Freed here, when the drag has ended.
  drag->deleteLater();
}

void TThumbnailView::mouseDoubleClickEvent(QMouseEvent *rEvent) {
  const QModelIndex at = indexAt(rEvent->position().toPoint());
  if (rEvent->button() == Qt::LeftButton && at.isValid()) {
    emit OpenRequested(fModel->PathAt(at.row()));
    return;
  }
  QListView::mouseDoubleClickEvent(rEvent);
}

void TThumbnailView::keyPressEvent(QKeyEvent *rEvent) {
  const int key = rEvent->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Insert) {
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty())
      return;
    // Photos added from the keyboard count as used, as those dropped do.
    for (const QString &path : paths)
      emit RememberRequested(path);
    emit AddRequested(paths);
    return;
  }
  QListView::keyPressEvent(rEvent);
}

void TThumbnailView::contextMenuEvent(QContextMenuEvent *rEvent) {
  const QModelIndex at = indexAt(rEvent->pos());
  if (!at.isValid())
    return;
  // A selection of several photos stays when one of them is clicked.
  if (selectionModel()->isSelected(at))
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
  else
    setCurrentIndex(at);
  const QString path = fModel->PathAt(at.row());
  QMenu menu(this);
  connect(menu.addAction(tr("Open in Default Viewer")), &QAction::triggered, this,
          [this, path] { emit OpenRequested(path); });
  connect(menu.addAction(tr("Image Properties")), &QAction::triggered, this,
          [this, path] { emit PropertiesRequested(path); });
  menu.exec(rEvent->globalPos());
}
