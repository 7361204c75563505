// The explorer's histories against a real settings file in a temporary
// folder: the limits of the folder and project lists, the rule that a photo
// is recorded once, and the store that cannot be opened.

#include "project/options/ExRegistry.h"
#include "ui/explorer/ExplorerHistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the explorer's histories against a settings file in a temporary folder and checks both what
// the calls return and what ends up stored. SetUp points the shared settings path at that file and
// creates the account key before a test body starts. RawList flushes the history and reads the
// lists through a registry object of its own, so a test sees the stored lines and not the
// history's own answers. The settings path outlives the fixture, so TearDown flushes while it
// still names the test's file and then resets it.
class ExplorerHistoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    SetSettingsFile(fDir.filePath("settings.ini"));
    ASSERT_TRUE(fHistory.CreateAccountKey());
  }
  void TearDown() override {
    tExplorerHistoryC::Flush();
    SetSettingsFile(QString());
  }

  // A list that cannot be read comes back empty, so the result does not tell a missing value from
  // one without lines.
  QStringList RawList(const char *rName) const {
    tExplorerHistoryC::Flush();
    TExRegistry store;
    EXPECT_TRUE(store.OpenKey(QString::fromLatin1(kAccountKey), false));
    QStringList list;
    try {
      store.ReadStringList(QString::fromLatin1(rName), list);
    } catch (const ERegistryException &) {
      list.clear();
    }
    return list;
  }
  // Builds a path without creating a file: Photo(1, "a.jpg") is f1/a.jpg below the temporary
  // folder.
  QString Photo(int rFolder, const char *rName = "p.jpg") const {
    return fDir.filePath(QStringLiteral("f%1/%2").arg(rFolder).arg(QLatin1String(rName)));
  }
  // The stored folder lines end in a separator and use the platform's own kind, so the expected
  // text is built the same way.
  QString Folder(int rFolder) const {
    return QDir::toNativeSeparators(fDir.filePath(QStringLiteral("f%1/").arg(rFolder)));
  }

  QTemporaryDir fDir;
  tExplorerHistoryC fHistory;
  const QDateTime fNow{QDate(2026, 3, 4), QTime(5, 6, 7)};
};

TEST_F(ExplorerHistoryTest, FolderAndProjectListsKeepTheSevenNewest) {
  for (int i = 1; i <= 9; ++i) {
    const auto remembered = fHistory.RememberImage(Photo(i), fNow);
    EXPECT_TRUE(remembered.fFolderAdded);
    EXPECT_TRUE(fHistory.AddRecentProject(fDir.filePath(QStringLiteral("p%1.cpf").arg(i))));
    const QStringList folders = RawList("PreviousImageFolder");
    const QStringList projects = RawList("PreviousProjects");
    // After the ninth round kept is 7, so the lists run from number 3 to number 9.
    const int kept = std::min(i, 7);
    // Fatal, because first() and last() below need a list that is not empty.
    ASSERT_EQ(folders.size(), kept) << "after " << i;
    ASSERT_EQ(projects.size(), kept) << "after " << i;
    // Oldest first: the first kept is the (i - kept + 1)th.
    EXPECT_EQ(folders.first(), Folder(i - kept + 1));
    EXPECT_EQ(folders.last(), Folder(i));
    EXPECT_EQ(projects.first(), fDir.filePath(QStringLiteral("p%1.cpf").arg(i - kept + 1)));
  }
  // Photos have no limit.
  EXPECT_EQ(RawList("PreviousImages").size(), 9);
  EXPECT_EQ(RawList("ImageHistory").size(), 9);
}

TEST_F(ExplorerHistoryTest, KnownFolderOrProjectIsNotAddedAgain) {
  fHistory.RememberImage(Photo(1, "a.jpg"), fNow);
  const auto second = fHistory.RememberImage(Photo(1, "b.jpg"), fNow);
  EXPECT_FALSE(second.fFolderAdded);
  EXPECT_TRUE(second.fImageAdded);
  EXPECT_EQ(RawList("PreviousImageFolder"), QStringList{Folder(1)});

  const QString project = fDir.filePath("x.cpf");
  EXPECT_TRUE(fHistory.AddRecentProject(project));
  EXPECT_FALSE(fHistory.AddRecentProject(project));
  EXPECT_EQ(RawList("PreviousProjects"), QStringList{project});
}

TEST_F(ExplorerHistoryTest, PhotoUsedAgainKeepsImageListsButRunsTheFolderStep) {
  const QString photo = Photo(0);
  const auto first = fHistory.RememberImage(photo, fNow);
  EXPECT_TRUE(first.fImageAdded);
  EXPECT_EQ(first.fWhen, tExplorerHistoryC::WhenText(fNow));
  // Seven other folders push the photo's folder out of the folder list.
  for (int i = 1; i <= 7; ++i)
    fHistory.RememberImage(Photo(i), fNow);
  // Folders 1 to 7 fill the list, which is what makes the next call add folder 0 again.
  ASSERT_FALSE(RawList("PreviousImageFolder").contains(Folder(0)));
  const QStringList images = RawList("PreviousImages");
  const QStringList times = RawList("ImageHistory");

  // A day later, so a time written anew would show up in ImageHistory.
  const auto again = fHistory.RememberImage(photo, fNow.addDays(1));
  EXPECT_FALSE(again.fImageAdded);
  EXPECT_TRUE(again.fFolderAdded);
  EXPECT_EQ(RawList("PreviousImages"), images);
  EXPECT_EQ(RawList("ImageHistory"), times);
  const QStringList folders = RawList("PreviousImageFolder");
  // Folder 0 goes in at the end and folder 1 drops out, which keeps the size at 7.
  EXPECT_EQ(folders.size(), 7);
  EXPECT_EQ(folders.last(), Folder(0));
}

TEST_F(ExplorerHistoryTest, UsedImagesArePairedOnlyWhenBothListsHoldLines) {
  fHistory.RememberImage(Photo(1, "a.jpg"), fNow);
  fHistory.RememberImage(Photo(1, "b.jpg"), fNow.addSecs(60));
  const auto used = fHistory.UsedImages();
  ASSERT_EQ(used.size(), 2);
  EXPECT_EQ(used[0].fPath, Photo(1, "a.jpg"));
  EXPECT_EQ(used[1].fWhen, tExplorerHistoryC::WhenText(fNow.addSecs(60)));
  EXPECT_TRUE(fHistory.HasUsedImages());

  {
    // The block flushes first and closes its registry object at the end, so the deletion works on
    // stored lists and is over before the history reads again.
    tExplorerHistoryC::Flush();
    TExRegistry store;
    ASSERT_TRUE(store.OpenKey(QString::fromLatin1(kAccountKey), false));
    store.DeleteValue(QStringLiteral("ImageHistory"));
  }
  EXPECT_TRUE(fHistory.UsedImages().isEmpty());
  // Paths without times cannot be paired, yet they still count as history that can be cleared.
  EXPECT_TRUE(fHistory.HasUsedImages());

  fHistory.ClearUsedImages();
  EXPECT_FALSE(fHistory.HasUsedImages());
  TExRegistry store;
  ASSERT_TRUE(store.OpenKey(QString::fromLatin1(kAccountKey), false));
  EXPECT_FALSE(store.ValueExists(QStringLiteral("PreviousImages")));
  EXPECT_FALSE(store.ValueExists(QStringLiteral("ImageHistory")));
}

TEST_F(ExplorerHistoryTest, StoreThatCannotBeOpenedReadsEmptyAndTakesNothing) {
  fHistory.RememberImage(Photo(1), fNow);
  fHistory.SetStoredImagesFolder(QStringLiteral("/somewhere"));
  tExplorerHistoryC::Flush();
  // A store below a plain file can never be created, whatever our rights.
  QFile blocker(fDir.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The same history object is used on; its next calls meet the new path, where no store can be
  // made.
  SetSettingsFile(fDir.filePath("blocker/settings.ini"));

  EXPECT_FALSE(fHistory.CreateAccountKey());
  EXPECT_TRUE(fHistory.ImageFolders().isEmpty());
  EXPECT_TRUE(fHistory.StoredImagesFolder().isEmpty());
  const auto remembered = fHistory.RememberImage(Photo(2), fNow);
  EXPECT_FALSE(remembered.fKeyOpen);
  EXPECT_FALSE(remembered.fFolderAdded);
  EXPECT_FALSE(fHistory.AddRecentProject(fDir.filePath("x.cpf")));
  // Returns nothing to check; the photo still listed in the real store below shows that the call
  // did not reach it.
  fHistory.ClearUsedImages();

  // The real store is untouched.
  SetSettingsFile(fDir.filePath("settings.ini"));
  EXPECT_EQ(RawList("PreviousImageFolder"), QStringList{Folder(1)});
  EXPECT_EQ(RawList("PreviousImages"), QStringList{Photo(1)});
  EXPECT_TRUE(RawList("PreviousProjects").isEmpty());
  EXPECT_EQ(fHistory.StoredImagesFolder(), QStringLiteral("/somewhere"));
}

} // namespace
