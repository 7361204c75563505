#pragma once
// "My Projects", the page of the group "My Saved Projects": a project tree
// and a list of the folders and project files of the chosen folder.

#include "ExplorerHistory.h"

#include <QWidget>

class QFileSystemModel;
class QListView;
class QMenu;
class QModelIndex;
class TPopupButton;
class tPlacesModelC;
class QTreeView;

class TProjectsPage : public QWidget {
  Q_OBJECT
public:
  explicit TProjectsPage(QWidget *rParent = nullptr);

  void SelectFolder(const QString &rFolder);
  QString Folder() const { return fFolder; }
  // The "Previous Projects" menu from the project list.
  void RebuildProjectMenu(const QStringList &rProjects);
  // The names listed in the current folder (loaded so far).
  QStringList Entries() const;

  TPopupButton *ProjectsButton() const { return fProjectsButton; }
  QMenu *ProjectsMenu() const { return fProjectsMenu; }
  QTreeView *Tree() const { return fTree; }
  QListView *List() const { return fList; }

signals:
  void OnOpenProject(const QString &rFileName, int rFromTemplate);
  void FolderListed(const QString &rFolder);

private:
  void TreeCurrent(const QModelIndex &rIndex);
  void ListClicked(const QModelIndex &rIndex);
  void ListDoubleClicked(const QModelIndex &rIndex);

  tExplorerHistoryC fHistory;
  QString fFolder;
  TPopupButton *fProjectsButton;
  QMenu *fProjectsMenu;
  tPlacesModelC *fTreeModel;
  QFileSystemModel *fListModel;
  QTreeView *fTree;
  QListView *fList;
};
