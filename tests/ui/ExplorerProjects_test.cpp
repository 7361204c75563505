// "My Projects" driven offscreen over real folders and a real settings file:
// what the list shows, opening a project by double click and from the
// "Previous Projects" menu, and the folders it remembers.

#include "ExplorerTestFolder.h"
#include "support/TestApp.h"
#include "ui/explorer/PathMenu.h"
#include "ui/explorer/PopupButton.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/explorer/TProjectsPage.h"

#include <QAction>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// What a window system delivers for a double click: a click, then a second
// press followed by the double-click event, then the release.
void DoubleClick(QWidget *rTo, QPoint rAt) {
  QTest::mouseClick(rTo, Qt::LeftButton, Qt::NoModifier, rAt);
  QTest::mousePress(rTo, Qt::LeftButton, Qt::NoModifier, rAt);
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(rAt), QPointF(rTo->mapToGlobal(rAt)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(rTo, &twice);
  QTest::mouseRelease(rTo, Qt::LeftButton, Qt::NoModifier, rAt);
}

class ExplorerProjectsTest : public ::testing::Test {
protected:
  void SetUp() override {
    fFrame.resize(900, 500);
    fFrame.show();
    fFrame.OpenGroup(TExplorerFrame::eSavedProjects);
    fPage = fFrame.ProjectsPage();
  }
  // Shows rFolder in the list and waits until rCount entries are listed.
  void ShowFolder(const QString &rFolder, int rCount) {
    fPage->SelectFolder(rFolder);
    ASSERT_TRUE(testapp::WaitUntil([&] { return fPage->Entries().size() == rCount; }));
    testapp::ProcessFor(50);
  }
  QModelIndex EntryIndex(const QString &rName) const {
    auto *model = qobject_cast<QFileSystemModel *>(fPage->List()->model());
    const QModelIndex root = fPage->List()->rootIndex();
    for (int i = 0; i < model->rowCount(root); ++i)
      if (model->fileName(model->index(i, 0, root)) == rName)
        return model->index(i, 0, root);
    return {};
  }

  tExplorerWorldC fWorld;
  TExplorerFrame fFrame;
  TProjectsPage *fPage = nullptr;
};

TEST_F(ExplorerProjectsTest, ListShowsFoldersAndProjectFilesOnly) {
  const QString folder = fWorld.Folder("projects");
  for (const char *name : {"a.cpf", "B.CPF", "c.zip", "d.ZIP", "e.txt", "f.jpg"})
    fWorld.File(QStringLiteral("projects/") + name);
  fWorld.Folder("projects/sub");
  ShowFolder(folder, 3);
  QStringList entries = fPage->Entries();
  entries.sort(Qt::CaseInsensitive);
  EXPECT_EQ(entries, (QStringList{"a.cpf", "B.CPF", "sub"}));
  EXPECT_EQ(QDir::cleanPath(fWorld.ReadString("StoredProjectsFolder")), folder);
}

TEST_F(ExplorerProjectsTest, DoubleClickOpensAProjectAndEntersAFolder) {
  const QString folder = fWorld.Folder("open");
  fWorld.File("open/song.cpf");
  const QString sub = fWorld.Folder("open/sub");
  ShowFolder(folder, 2);
  QSignalSpy opened(&fFrame, &TExplorerFrame::OnOpenProject);
  QListView *list = fPage->List();

  const QRect project = list->visualRect(EntryIndex("song.cpf"));
  ASSERT_TRUE(project.isValid());
  DoubleClick(list->viewport(), project.center());
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0][0].toString(), QDir::toNativeSeparators(QDir(folder).filePath("song.cpf")));
  EXPECT_EQ(opened[0][1].toInt(), 0);

  // A single click on a folder remembers it; a double click opens no
  // project but shows the folder.
  const QRect subRect = list->visualRect(EntryIndex("sub"));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, subRect.center());
  EXPECT_EQ(QDir::cleanPath(fWorld.ReadString("StoredProjectsFolder")), sub);
  DoubleClick(list->viewport(), subRect.center());
  EXPECT_EQ(opened.size(), 1);
  EXPECT_EQ(fPage->Folder(), sub);
}

TEST_F(ExplorerProjectsTest, PreviousProjectsMenuKeepsSevenAndOpensTheChosenOne) {
  QMenu *menu = fPage->ProjectsMenu();
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().first()->text(), "Empty...");
  EXPECT_EQ(fPage->ProjectsButton()->accessibleName(), "Previous Projects");

  QStringList paths;
  for (int i = 1; i <= 8; ++i) {
    paths << fWorld.Path(QString(50, QLatin1Char('d')) + QStringLiteral("/project%1.cpf").arg(i));
    fFrame.AddRecentProject(paths.last());
  }
  fFrame.AddRecentProject(paths[4]); // known: changes nothing
  ASSERT_EQ(menu->actions().size(), 7);
  const QFontMetrics metrics(menu->font());
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(PathOfMenuItem(menu, i), paths[i + 1]);
    EXPECT_LE(metrics.horizontalAdvance(menu->actions()[i]->text()), kPathMenuWidth);
  }
  QSignalSpy opened(&fFrame, &TExplorerFrame::OnOpenProject);
  menu->actions()[2]->trigger();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0][0].toString(), paths[3]);
  EXPECT_EQ(opened[0][1].toInt(), 0);

  // The next run builds the menu from the store.
  TExplorerFrame next;
  next.ConnectService();
  EXPECT_EQ(PathOfMenuItem(next.ProjectsPage()->ProjectsMenu(), 6), paths[8 - 1]);
}

TEST_F(ExplorerProjectsTest, SetUpFoldersReturnsToTheStoredProjectsFolder) {
  const QString stored = fWorld.Folder("mine");
  fWorld.WriteString("StoredProjectsFolder", QDir::toNativeSeparators(stored));
  fFrame.SetUpFolders();
  EXPECT_EQ(fPage->Folder(), stored);
  EXPECT_EQ(fPage->Tree()->currentIndex().data(QFileSystemModel::FilePathRole).toString(), stored);

  // A stored folder that is gone leaves the tree where it was.
  fWorld.WriteString("StoredProjectsFolder", fWorld.Path("gone"));
  fFrame.SetUpFolders();
  EXPECT_EQ(fPage->Folder(), stored);
}

} // namespace
