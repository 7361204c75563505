#include "TProjectsPage.h"

#include "PathMenu.h"
#include "PopupButton.h"
#include "ui/Accessible.h"

#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

TProjectsPage::TProjectsPage(QWidget *rParent) : QWidget(rParent) {
  ui::SetAccessible(this, tr("My Projects"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto *header = new QLabel(tr(" My Saved Projects"), this);
  QFont bold = header->font();
  bold.setBold(true);
  header->setFont(bold);
  ui::SetAccessible(header, tr("My Saved Projects"));
  layout->addWidget(header);

  fProjectsButton = new QToolButton(this);
  fProjectsButton->setText(tr("Previous Projects"));
  fProjectsButton->setPopupMode(QToolButton::InstantPopup);
  ui::SetAccessible(fProjectsButton, tr("Previous Projects"),
                    tr("Projects you opened or saved before"));
  fProjectsMenu = new QMenu(fProjectsButton);
  fProjectsMenu->addAction(tr("Empty..."));
  fProjectsButton->setMenu(fProjectsMenu);
  ui::LeaveRoomForArrow(fProjectsButton);
  layout->addWidget(fProjectsButton, 0, Qt::AlignLeft);

  auto *split = new QSplitter(Qt::Horizontal, this);
  fTreeModel = new QFileSystemModel(this);
  fTreeModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::Files | QDir::NoDotAndDotDot);
  fTreeModel->setNameFilters({QStringLiteral("*.cpf")});
  fTreeModel->setNameFilterDisables(false);
  fTreeModel->setRootPath(QString());
  fTree = new QTreeView(split);
  fTree->setModel(fTreeModel);
  for (int column = 1; column < fTreeModel->columnCount(); ++column)
    fTree->hideColumn(column);
  fTree->setHeaderHidden(true);
  fTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ui::SetAccessible(fTree, tr("Project Folders"), tr("Choose the folder of your projects"));
  connect(fTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TProjectsPage::TreeCurrent);
  connect(fTree, &QTreeView::doubleClicked, this, [this](const QModelIndex &rIndex) {
    if (rIndex.isValid() && !fTreeModel->isDir(rIndex))
      emit OnOpenProject(QDir::toNativeSeparators(fTreeModel->filePath(rIndex)), 0);
  });

  fListModel = new QFileSystemModel(this);
  fListModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
  // Project files only; a ".zip" never matches, whatever its case.
  fListModel->setNameFilters({QStringLiteral("*.cpf")});
  fListModel->setNameFilterDisables(false);
  connect(fListModel, &QFileSystemModel::directoryLoaded, this, [this](const QString &rFolder) {
    if (QDir(rFolder) == QDir(fFolder))
      emit FolderListed(fFolder);
  });
  fList = new QListView(split);
  fList->setModel(fListModel);
  fList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ui::SetAccessible(fList, tr("Projects"), tr("Double-click a project to open it"));
  connect(fList, &QListView::clicked, this, &TProjectsPage::ListClicked);
  connect(fList, &QListView::doubleClicked, this, &TProjectsPage::ListDoubleClicked);

  split->addWidget(fTree);
  split->addWidget(fList);
  split->setStretchFactor(1, 3);
  layout->addWidget(split, 1);
}

void TProjectsPage::SelectFolder(const QString &rFolder) {
  const QString folder = QDir::cleanPath(rFolder);
  const QModelIndex at = fTreeModel->index(folder);
  if (at.isValid() && fTree->currentIndex() != at) {
    fTree->setCurrentIndex(at);
    fTree->scrollTo(at);
  }
  if (fFolder == folder)
    return;
  fFolder = folder;
  fHistory.SetStoredProjectsFolder(QDir::toNativeSeparators(folder));
  fList->setRootIndex(fListModel->setRootPath(folder));
}

void TProjectsPage::TreeCurrent(const QModelIndex &rIndex) {
  if (rIndex.isValid() && fTreeModel->isDir(rIndex))
    SelectFolder(fTreeModel->filePath(rIndex));
}

void TProjectsPage::ListClicked(const QModelIndex &rIndex) {
  if (fListModel->isDir(rIndex))
    fHistory.SetStoredProjectsFolder(QDir::toNativeSeparators(fListModel->filePath(rIndex)));
}

void TProjectsPage::ListDoubleClicked(const QModelIndex &rIndex) {
  if (!rIndex.isValid())
    return;
  // A folder opens in the list; a project opens in the editor.
  if (fListModel->isDir(rIndex)) {
    SelectFolder(fListModel->filePath(rIndex));
    return;
  }
  emit OnOpenProject(QDir::toNativeSeparators(fListModel->filePath(rIndex)), 0);
}

QStringList TProjectsPage::Entries() const {
  QStringList names;
  const QModelIndex root = fListModel->index(fFolder);
  for (int i = 0; i < fListModel->rowCount(root); ++i)
    names << fListModel->fileName(fListModel->index(i, 0, root));
  return names;
}

void TProjectsPage::RebuildProjectMenu(const QStringList &rProjects) {
  FillPathMenu(fProjectsMenu, rProjects,
               [this](const QString &rPath) { emit OnOpenProject(rPath, 0); });
}
