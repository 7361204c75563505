/*
 * Shows project folders twice, as a tree of places and as a list of one folder, each over its own
 * file system model. A new current folder in the tree and a double-click on a folder in the list
 * both go through SelectFolder, which moves the tree, stores the folder and gives the list its new
 * root. Project files from the tree, the list and the menu leave through OnOpenProject.
 */
#include "TProjectsPage.h"

#include "ExplorerIcons.h"
#include "ExplorerPage.h"
#include "PathMenu.h"
#include "PlacesModel.h"
#include "PopupButton.h"
#include "ui/Accessible.h"

#include <QFileSystemModel>
#include <QListView>
#include <QStandardPaths>
#include <QTreeView>

TProjectsPage::TProjectsPage(QWidget *rParent) : QWidget(rParent) {
  ui::SetAccessible(this, tr("My Projects"));
  auto *folders = new QFileSystemModel(this);
  // Icons told from the names, never asked of the theme.
  folders->setIconProvider(&tExplorerIconsC::Shared());
  folders->setFilter(QDir::AllDirs | QDir::Drives | QDir::Files | QDir::NoDotAndDotDot);
  folders->setNameFilters({QStringLiteral("*.cpf")});
  // With false, files that miss the filter are hidden instead of shown greyed out. QDir::AllDirs
  // exempts folders from the name filter.
  folders->setNameFilterDisables(false);
  folders->setRootPath(QString());
  fTreeModel = new tPlacesModelC(
      folders,
      tPlacesModelC::Places({QStandardPaths::DocumentsLocation, QStandardPaths::DesktopLocation}),
      this);

  fListModel = new QFileSystemModel(this);
  fListModel->setIconProvider(&tExplorerIconsC::Shared());
  fListModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
  // Project files only; a ".zip" never matches, whatever its case.
  fListModel->setNameFilters({QStringLiteral("*.cpf")});
  fListModel->setNameFilterDisables(false);
  // A late report for a folder left in the meantime is dropped here.
  connect(fListModel, &QFileSystemModel::directoryLoaded, this, [this](const QString &rFolder) {
    if (QDir(rFolder) == QDir(fFolder))
      emit FolderListed(fFolder);
  });

  const tExplorerPagePartsR parts =
      BuildExplorerPage(this,
                        {tr(" My Saved Projects"), tr("My Saved Projects"), tr("Previous Projects"),
                         tr("Projects you opened or saved before"), tr("Empty..."),
                         tr("Project Folders"), tr("Choose the folder of your projects")},
                        fTreeModel, [this](QWidget *rParent) {
                          fList = new QListView(rParent);
                          return fList;
                        });
  // The callback above sets fList while BuildExplorerPage runs, so the list can be set up only
  // after that call.
  fList->setModel(fListModel);
  fList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ui::SetAccessible(fList, tr("Projects"), tr("Double-click a project to open it"));
  connect(fList, &QListView::clicked, this, &TProjectsPage::ListClicked);
  connect(fList, &QListView::doubleClicked, this, &TProjectsPage::ListDoubleClicked);
  fProjectsButton = parts.fHistoryButton;
  fProjectsMenu = parts.fHistoryMenu;
  fTree = parts.fTree;
  // Tied to the selection model the tree has now; setting another model on the tree would replace
  // it and silence TreeCurrent.
  connect(fTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TProjectsPage::TreeCurrent);
  connect(fTree, &QTreeView::doubleClicked, this, [this](const QModelIndex &rIndex) {
    if (rIndex.isValid() && !fTreeModel->IsDir(rIndex))
      emit OnOpenProject(QDir::toNativeSeparators(fTreeModel->FilePath(rIndex)), 0);
  });
}

void TProjectsPage::SelectFolder(const QString &rFolder) {
  const QString folder = QDir::cleanPath(rFolder);
  PointTreeAt(fTree, fTreeModel, folder);
  // If PointTreeAt moves the tree's current row, TreeCurrent calls back into this method. The
  // inner call then does the work, and the outer one finds fFolder already equal and stops.
  if (fFolder == folder)
    return;
  // Set before setRootPath starts loading, because the directoryLoaded handler compares against
  // fFolder.
  fFolder = folder;
  fHistory.SetStoredProjectsFolder(QDir::toNativeSeparators(folder));
  fList->setRootIndex(fListModel->setRootPath(folder));
}

void TProjectsPage::TreeCurrent(const QModelIndex &rIndex) {
  if (rIndex.isValid() && fTreeModel->IsDir(rIndex))
    SelectFolder(fTreeModel->FilePath(rIndex));
}

void TProjectsPage::ListClicked(const QModelIndex &rIndex) {
  // A single click on a folder only stores it; the list and fFolder stay as they are until a
  // double-click.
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
  // Rows come in from a background thread, so the names are complete only after FolderListed.
  const QModelIndex root = fListModel->index(fFolder);
  for (int i = 0; i < fListModel->rowCount(root); ++i)
    names << fListModel->fileName(fListModel->index(i, 0, root));
  return names;
}

void TProjectsPage::RebuildProjectMenu(const QStringList &rProjects) {
  FillPathMenu(fProjectsMenu, rProjects,
               [this](const QString &rPath) { emit OnOpenProject(rPath, 0); });
}
