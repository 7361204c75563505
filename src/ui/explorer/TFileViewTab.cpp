/*
 * Lists one folder's subfolders and photos as icons or as a report, with the current photo shown
 * large beside them. Both lists look at one QFileSystemModel and share one selection model, so
 * changing the view keeps the selection. SetFolder points the model at a folder; once entries are
 * there, Loaded selects the first, and that change of current item runs Current, which shows the
 * photo and emits EntrySelected. Mouse and key events pass through eventFilter to ListEvent before
 * a list sees them, which is where drags and adding photos start.
 */
#include "TFileViewTab.h"

#include "ExplorerIcons.h"
#include "PhotoDrag.h"
#include "PopupButton.h"
#include "TImageView.h"
#include "TThumbnailView.h"
#include "ThumbnailModel.h"
#include "ui/Accessible.h"

#include <QActionGroup>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLineF>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

TFileViewTab::TFileViewTab(QWidget *rParent) : QWidget(rParent) {
  fModel = new QFileSystemModel(this);
  // Icons and type names told from the names, never asked of the theme or
  // read from the files.
  fModel->setIconProvider(&tExplorerIconsC::Shared());
  fModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
  fModel->setNameFilters(PhotoNameFilters());
  fModel->setNameFilterDisables(false);
  connect(fModel, &QFileSystemModel::directoryLoaded, this, &TFileViewTab::Loaded);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto *bar = new QHBoxLayout;
  fViewButton = new TPopupButton(this);
  fViewButton->setText(tr("View"));
  ui::SetAccessible(fViewButton, tr("View"), tr("How the file list shows its files"));
  auto *menu = new QMenu(fViewButton);
  ui::SetAccessible(menu, tr("View"));
  auto *group = new QActionGroup(menu);
  // The order must follow tViewE, because SetView uses the enum value as the position of the
  // action to check: eReport is 3, the fourth entry.
  const std::pair<QString, tViewE> views[] = {{tr("Large Icons"), eLargeIcons},
                                              {tr("Small Icons"), eSmallIcons},
                                              {tr("List"), eList},
                                              {tr("Report"), eReport}};
  for (const auto &[text, view] : views) {
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(view == eReport);
    group->addAction(action);
    // Connected to triggered, not toggled: SetView checks the action itself, and that must not
    // call SetView again.
    connect(action, &QAction::triggered, this, [this, v = view] { SetView(v); });
  }
  fViewButton->setMenu(menu);
  ui::LeaveRoomForArrow(fViewButton);
  fFolderBox = new QLineEdit(this);
  fFolderBox->setReadOnly(true);
  ui::SetAccessible(fFolderBox, tr("Folder"), tr("The folder the file list shows"));
  bar->addWidget(fViewButton);
  bar->addWidget(fFolderBox, 1);
  layout->addLayout(bar);

  auto *split = new QSplitter(Qt::Horizontal, this);
  fLists = new QStackedWidget(split);
  fIcons = new QListView(fLists);
  fIcons->setModel(fModel);
  fIcons->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fIcons->setResizeMode(QListView::Adjust);
  ui::SetAccessible(fIcons, tr("File List"));
  fReport = new QTreeView(fLists);
  fReport->setModel(fModel);
  // Must come after both setModel calls, as setModel gives a view a new selection model. From here
  // fIcons->selectionModel() stands for both lists.
  fReport->setSelectionModel(fIcons->selectionModel());
  fReport->setRootIsDecorated(false);
  fReport->setUniformRowHeights(true);
  fReport->setItemsExpandable(false);
  fReport->setSortingEnabled(true);
  fReport->sortByColumn(0, Qt::AscendingOrder);
  fReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The names take the width the size, type and date leave; those are never
  // cut.
  fReport->header()->setStretchLastSection(false);
  fReport->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < fModel->columnCount(); ++column)
    fReport->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  // Sized from the first rows only: measuring every row of a folder of
  // hundreds of photos held the window up each time the list changed.
  fReport->header()->setResizeContentsPrecision(64);
  ui::SetAccessible(fReport, tr("File List"));
  fLists->addWidget(fIcons);
  fLists->addWidget(fReport);
  fImage = new TImageView(split);
  split->addWidget(fLists);
  split->addWidget(fImage);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  layout->addWidget(split, 1);

  connect(fIcons->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TFileViewTab::Current);
  // Double clicks open nothing: the lists only select.
  for (QAbstractItemView *list : {IconList(), ReportList()}) {
    connect(list, &QAbstractItemView::clicked, this, &TFileViewTab::Clicked);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Keys reach the list, the mouse its viewport.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
  }
  SetView(eReport);
}

void TFileViewTab::SetView(tViewE rView) {
  fView = rView;
  switch (rView) {
  case eLargeIcons:
    fIcons->setViewMode(QListView::IconMode);
    fIcons->setIconSize(QSize(48, 48));
    fIcons->setGridSize(QSize(96, 80));
    fLists->setCurrentWidget(fIcons);
    break;
  case eSmallIcons:
    fIcons->setViewMode(QListView::IconMode);
    fIcons->setIconSize(QSize(16, 16));
    fIcons->setGridSize(QSize(120, 24));
    fLists->setCurrentWidget(fIcons);
    break;
  case eList:
    fIcons->setViewMode(QListView::ListMode);
    fIcons->setIconSize(QSize(16, 16));
    // An empty grid size drops the grid the icon modes set, so items take their own size.
    fIcons->setGridSize(QSize());
    fIcons->setFlow(QListView::TopToBottom);
    fIcons->setWrapping(true);
    fLists->setCurrentWidget(fIcons);
    break;
  case eReport:
    fLists->setCurrentWidget(fReport);
    break;
  }
  const QList<QAction *> actions = fViewButton->menu()->actions();
  actions.at(int(rView))->setChecked(true);
}

QAbstractItemView *TFileViewTab::ReportList() const {
  return fReport;
}

QAbstractItemView *TFileViewTab::IconList() const {
  return fIcons;
}

QAbstractItemView *TFileViewTab::CurrentList() const {
  return qobject_cast<QAbstractItemView *>(fLists->currentWidget());
}

void TFileViewTab::SetFolder(const QString &rFolder) {
  // Setting the same folder again must not move the selection back to the first entry, as Loaded
  // would.
  if (rFolder == fFolder)
    return;
  fFolder = rFolder;
  fFolderBox->setText(QDir::toNativeSeparators(rFolder));
  const QModelIndex root = fModel->setRootPath(rFolder);
  fIcons->setRootIndex(root);
  fReport->setRootIndex(root);
  // A folder already known to the model reports no new loading.
  if (fModel->rowCount(root) > 0 || !fModel->canFetchMore(root))
    Loaded(rFolder);
}

void TFileViewTab::Loaded(const QString &rFolder) {
  // Loading runs in the background, so this can be news of a folder left meanwhile. QDir compares
  // rather than the strings, so a trailing slash makes no difference.
  if (QDir(rFolder) != QDir(fFolder))
    return;
  const QModelIndex root = fModel->index(fFolder);
  // Sorted before row 0 is taken, so that the entry selected is the first in name order and not
  // the first to arrive.
  fModel->sort(0);
  if (fModel->rowCount(root) > 0) {
    const QModelIndex first = fReport->model()->index(0, 0, root);
    fIcons->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
  }
  emit FolderListed(fFolder);
}

bool TFileViewTab::IsEmpty() const {
  // Also true while no entry has been loaded yet, so it does not prove that the folder on disk has
  // none.
  return fFolder.isEmpty() || fModel->rowCount(fModel->index(fFolder)) == 0;
}

QStringList TFileViewTab::Entries() const {
  QStringList names;
  const QModelIndex root = fModel->index(fFolder);
  for (int i = 0; i < fModel->rowCount(root); ++i)
    names << fModel->fileName(fModel->index(i, 0, root));
  return names;
}

void TFileViewTab::SelectFile(const QString &rPath) {
  const QModelIndex at = fModel->index(rPath);
  // The model also knows paths outside the shown folder, so the parent is checked: with /photos
  // shown, /photos/2020/a.jpg is ignored, as is a path without an index.
  if (!at.isValid() || at.parent() != fModel->index(fFolder))
    return;
  // Already current (the gallery following this list): the selection of
  // several files stays.
  if (fIcons->selectionModel()->currentIndex() == at)
    return;
  fIcons->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
  CurrentList()->scrollTo(at);
}

QString TFileViewTab::SelectedPath() const {
  const QModelIndex current = fIcons->selectionModel()->currentIndex();
  return current.isValid() ? fModel->filePath(current) : QString();
}

void TFileViewTab::Current(const QModelIndex &rIndex) {
  if (!rIndex.isValid())
    return;
  const QFileInfo entry = fModel->fileInfo(rIndex);
  // A folder leaves the last photo in the image view but is still reported.
  if (entry.isFile())
    fImage->ShowPhoto(entry.absoluteFilePath());
  emit EntrySelected(entry);
}

// Unlike Current, this answers clicks alone: the arrow keys do not get here, while a click on the
// item already current does.
void TFileViewTab::Clicked(const QModelIndex &rIndex) {
  const QFileInfo entry = fModel->fileInfo(rIndex);
  if (entry.isDir())
    emit FolderClicked(entry.absoluteFilePath());
  else
    emit FileClicked(entry.absoluteFilePath());
}

QStringList TFileViewTab::SelectedPhotos() const {
  QList<QModelIndex> photos;
  // A report row selected by mouse brings one index per column, so three photos in four columns
  // give twelve; keeping column 0 leaves each once.
  for (const QModelIndex &selected : fIcons->selectionModel()->selectedIndexes())
    if (selected.column() == 0 && !fModel->isDir(selected) &&
        IsListedPhoto(fModel->fileName(selected)))
      photos << selected;
  // The model is kept sorted as the list shows it.
  std::sort(photos.begin(), photos.end(),
            [](const QModelIndex &rA, const QModelIndex &rB) { return rA.row() < rB.row(); });
  QStringList paths;
  for (const QModelIndex &photo : photos)
    paths << fModel->filePath(photo);
  return paths;
}

bool TFileViewTab::eventFilter(QObject *rObject, QEvent *rEvent) {
  for (QAbstractItemView *list : {IconList(), ReportList()})
    if ((rObject == list || rObject == list->viewport()) && ListEvent(list, rEvent))
      return true;
  return QWidget::eventFilter(rObject, rEvent);
}

bool TFileViewTab::ListEvent(QAbstractItemView *rList, QEvent *rEvent) {
  switch (rEvent->type()) {
  case QEvent::KeyPress: {
    const int key = static_cast<QKeyEvent *>(rEvent)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Insert)
      return false;
    const QStringList photos = SelectedPhotos();
    if (!photos.isEmpty())
      emit AddRequested(photos);
    // Swallowed even with no photo selected, so the list does not act on these keys itself.
    return true;
  }
  case QEvent::MouseButtonPress: {
    const auto *mouse = static_cast<QMouseEvent *>(rEvent);
    // Each press starts afresh; one on a folder, on empty space or with another button leaves this
    // invalid, and moves are then left to the list.
    fPressed = QPersistentModelIndex();
    const QModelIndex at = rList->indexAt(mouse->position().toPoint());
    if (mouse->button() == Qt::LeftButton && at.isValid() && !fModel->isDir(at)) {
      // The press may be on the size or date, but the drag measures from the name cell. A
      // persistent index follows its row when the model is sorted or gains rows.
      fPressed = at.siblingAtColumn(0);
      fPressPos = mouse->position().toPoint();
    }
    // Passed on, so the list updates its selection before StartDrag reads it.
    return false;
  }
  case QEvent::MouseMove: {
    if (!fPressed.isValid())
      return false;
    const auto *mouse = static_cast<QMouseEvent *>(rEvent);
    if (!(mouse->buttons() & Qt::LeftButton)) {
      fPressed = QPersistentModelIndex();
      return false;
    }
    // A press on a photo drags it (or the selection) rather than selecting
    // more files on the way.
    if (QLineF(fPressPos, mouse->position()).length() > TThumbnailView::kDragDistance)
      StartDrag(rList);
    // Shorter moves are swallowed too, or the list would begin selecting: from (10, 10) to (13,
    // 14) is a distance of 5, which starts a drag only if kDragDistance is less.
    return true;
  }
  case QEvent::MouseButtonRelease:
    fPressed = QPersistentModelIndex();
    return false;
  default:
    return false;
  }
}

void TFileViewTab::StartDrag(QAbstractItemView *rList) {
  const QModelIndex pressed = fPressed;
  // Cleared before the drag runs its own event loop, so that further moves cannot start a second
  // one for the same press.
  fPressed = QPersistentModelIndex();
  const QString pressedPath = fModel->filePath(pressed);
  QStringList paths = SelectedPhotos();
  // A press on a file outside the selection (Ctrl just took it out) drags
  // that file alone.
  if (!paths.contains(pressedPath))
    paths = QStringList{pressedPath};
  const auto thumbnail = [this](const QString &rPath) {
    // An empty std::function throws when called, so without SetThumbnails the answer is a null
    // image.
    return fThumbnailOf ? fThumbnailOf(rPath) : QImage();
  };
  // The pressed photo comes first, then others in list order up to kDragPileSize. Pressing B of A,
  // B, C gives the pile B, A, C if the limit allows, while paths keeps list order.
  QList<QImage> pile{thumbnail(pressedPath)};
  for (const QString &path : paths)
    if (path != pressedPath && pile.size() < kDragPileSize)
      pile << thumbnail(path);
  const QRect cell = rList->visualRect(pressed);
  // Both points are in viewport coordinates, so the difference is where in the cell the mouse went
  // down: (130, 45) in a cell at (100, 40) gives (30, 5).
  auto *drag = new TImageX(this, paths, pile, fPressPos - cell.topLeft(), cell.size());
  // Emitted before exec, which returns when the drag is over, so that listeners hear of the drag
  // before it runs.
  emit PhotoDragStarted(drag);
  drag->exec(Qt::CopyAction);
  // Freed here, when the drag has ended.
  drag->deleteLater();
}
