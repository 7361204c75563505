/*
 * Lists one folder through a single file system model with two interchangeable views, an icon list
 * and a report, beside a picture view. Both lists share one selection model, so the current entry
 * survives a change of view and can be read from fIcons whichever list is in front. SetFolder
 * starts a listing; Loaded completes it when the model has the entries, makes the first one
 * current and announces the folder. A new current entry updates the picture and is reported by
 * EntrySelected, while mouse clicks are reported separately.
 */
#include "TFileViewTab.h"

#include "PopupButton.h"
#include "TImageView.h"
#include "ThumbnailModel.h"
#include "ui/Accessible.h"

#include <QActionGroup>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

TFileViewTab::TFileViewTab(QWidget *rParent) : QWidget(rParent) {
  fModel = new QFileSystemModel(this);
  // AllDirs lists subfolders whatever their names, so the photo name filters restrict only the
  // files.
  fModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
  fModel->setNameFilters(PhotoNameFilters());
  // Files that fail the filters are hidden instead of greyed out, which keeps them out of the row
  // counts and of Entries() too.
  fModel->setNameFilterDisables(false);
  // The model reports every directory it reads, not just the current one; Loaded sorts out which
  // reports matter.
  connect(fModel, &QFileSystemModel::directoryLoaded, this, &TFileViewTab::Loaded);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto *bar = new QHBoxLayout;
  fViewButton = new QToolButton(this);
  fViewButton->setText(tr("View"));
  fViewButton->setPopupMode(QToolButton::InstantPopup);
  ui::SetAccessible(fViewButton, tr("View"), tr("How the file list shows its files"));
  auto *menu = new QMenu(fViewButton);
  auto *group = new QActionGroup(menu);
  // The order must match tViewE, because SetView uses the enum value as an index into the menu's
  // actions.
  const std::pair<QString, tViewE> views[] = {{tr("Large Icons"), eLargeIcons},
                                              {tr("Small Icons"), eSmallIcons},
                                              {tr("List"), eList},
                                              {tr("Report"), eReport}};
  for (const auto &[text, view] : views) {
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(view == eReport);
    group->addAction(action);
    // The init-capture copies the view; before C++20 a structured binding cannot be captured by
    // its plain name.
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
  // Has to follow both setModel calls: each gives its view a new selection model, and a shared one
  // must belong to the model that both views show.
  fReport->setSelectionModel(fIcons->selectionModel());
  fReport->setRootIsDecorated(false);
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
  ui::SetAccessible(fReport, tr("File List"));
  fLists->addWidget(fIcons);
  fLists->addWidget(fReport);
  fImage = new TImageView(split);
  split->addWidget(fLists);
  split->addWidget(fImage);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  layout->addWidget(split, 1);

  // One connection covers both lists because they share the selection model. Clicks are signalled
  // by the views themselves and need a connection for each.
  connect(fIcons->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TFileViewTab::Current);
  // Double clicks open nothing: the lists only select.
  for (QAbstractItemView *list :
       {static_cast<QAbstractItemView *>(fIcons), static_cast<QAbstractItemView *>(fReport)})
    connect(list, &QAbstractItemView::clicked, this, &TFileViewTab::Clicked);
  // Needs the menu and both lists, so it stands at the end.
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
    // An empty size turns off the grid that an icon view may have set, so the items take their own
    // size.
    fIcons->setGridSize(QSize());
    // Entries fill a column downwards, then continue in the next column.
    fIcons->setFlow(QListView::TopToBottom);
    fIcons->setWrapping(true);
    fLists->setCurrentWidget(fIcons);
    break;
  case eReport:
    fLists->setCurrentWidget(fReport);
    break;
  }
  const QList<QAction *> actions = fViewButton->menu()->actions();
  // The action group unchecks the previous entry. setChecked does not emit triggered, so SetView
  // is not called again from here.
  actions.at(int(rView))->setChecked(true);
}

QAbstractItemView *TFileViewTab::CurrentList() const {
  return qobject_cast<QAbstractItemView *>(fLists->currentWidget());
}

void TFileViewTab::SetFolder(const QString &rFolder) {
  // Asking for the same folder again changes nothing, so the current entry is kept.
  if (rFolder == fFolder)
    return;
  fFolder = rFolder;
  fFolderBox->setText(QDir::toNativeSeparators(rFolder));
  // The model reads the folder in the background and the index can still be without children here;
  // the entries are then announced through directoryLoaded.
  const QModelIndex root = fModel->setRootPath(rFolder);
  fIcons->setRootIndex(root);
  fReport->setRootIndex(root);
  // A folder already known to the model reports no new loading.
  if (fModel->rowCount(root) > 0 || !fModel->canFetchMore(root))
    Loaded(rFolder);
}

// Finishes a listing, called either by the model or directly by SetFolder. Each run for the
// current folder makes its first entry current again.
void TFileViewTab::Loaded(const QString &rFolder) {
  // A report can concern another directory, such as one left before its reading ended. Comparing
  // as QDir instead of text makes "/photos/" and "/photos" equal.
  if (QDir(rFolder) != QDir(fFolder))
    return;
  const QModelIndex root = fModel->index(fFolder);
  fModel->sort(0);
  if (fModel->rowCount(root) > 0) {
    const QModelIndex first = fReport->model()->index(0, 0, root);
    // This change of the current item runs Current, which shows the photo if the first entry is a
    // file.
    fIcons->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
  }
  // Sent for an empty folder as well, where no entry was made current.
  emit FolderListed(fFolder);
}

bool TFileViewTab::IsEmpty() const {
  // Counts only the rows the model has so far, so a folder still being read also counts as empty.
  return fFolder.isEmpty() || fModel->rowCount(fModel->index(fFolder)) == 0;
}

QStringList TFileViewTab::Entries() const {
  QStringList names;
  const QModelIndex root = fModel->index(fFolder);
  // Subfolder names are included, since the model lists them beside the photos.
  for (int i = 0; i < fModel->rowCount(root); ++i)
    names << fModel->fileName(fModel->index(i, 0, root));
  return names;
}

void TFileViewTab::SelectFile(const QString &rPath) {
  const QModelIndex at = fModel->index(rPath);
  // Only direct entries of the folder are accepted: with "/a" listed, "/a/b/c.jpg" is ignored
  // because its parent is "/a/b".
  if (!at.isValid() || at.parent() != fModel->index(fFolder))
    return;
  fIcons->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
  // The selection is shared but the scroll position is not, so just the list in front is scrolled.
  CurrentList()->scrollTo(at);
}

QString TFileViewTab::SelectedPath() const {
  // The result can be a subfolder's path as well as a photo's.
  const QModelIndex current = fIcons->selectionModel()->currentIndex();
  return current.isValid() ? fModel->filePath(current) : QString();
}

void TFileViewTab::Current(const QModelIndex &rIndex) {
  if (!rIndex.isValid())
    return;
  const QFileInfo entry = fModel->fileInfo(rIndex);
  // A subfolder leaves the last photo in the picture view, but is still reported below.
  if (entry.isFile())
    fImage->ShowPhoto(entry.absoluteFilePath());
  emit EntrySelected(entry);
}

// Separate from Current: moving with the keyboard changes the current entry without a click, and
// clicking the entry that is already current reaches only this method.
void TFileViewTab::Clicked(const QModelIndex &rIndex) {
  const QFileInfo entry = fModel->fileInfo(rIndex);
  if (entry.isDir())
    emit FolderClicked(entry.absoluteFilePath());
  else
    emit FileClicked(entry.absoluteFilePath());
}
