// The thumbnail model lists a folder on a worker and receives its rows in
// batches: what the window sees while listings overlap, end or find nothing.

#include "support/TestApp.h"
#include "ui/explorer/ThumbnailCache.h"
#include "ui/explorer/ThumbnailModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ExplorerListingTest : public ::testing::Test {
protected:
  // A folder of rCount tiny real photos named "<rStem>NNN.jpg", with every
  // other name in capitals, so that the listing's order ignores case.
  QString Folder(const QString &rName, const QString &rStem, int rCount) {
    const QString folder = fDir.filePath(rName);
    QDir().mkpath(folder);
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (int i = 0; i < rCount; ++i) {
      QString name = QStringLiteral("%1%2.jpg").arg(rStem).arg(i, 3, 10, QChar('0'));
      if (i % 2)
        name = name.toUpper();
      EXPECT_TRUE(image.save(QDir(folder).filePath(name), "JPEG"));
    }
    return folder;
  }
  QStringList Names(const tThumbnailModelC &rModel) const {
    QStringList names;
    for (int i = 0; i < rModel.rowCount(); ++i)
      names << QFileInfo(rModel.PathAt(i)).fileName();
    return names;
  }
  static QStringList Sorted(QStringList rNames) {
    rNames.sort(Qt::CaseInsensitive);
    return rNames;
  }

  QTemporaryDir fDir;
  tThumbnailCacheC fCache{2};
};

TEST_F(ExplorerListingTest, AFolderOfManyBatchesArrivesInNameOrderAndEndsOnce) {
  const QString folder = Folder("many", "p", 150);
  QFile(QDir(folder).filePath("skip.ZIP")).open(QIODevice::WriteOnly);
  tThumbnailModelC model(fCache);
  QSignalSpy shown(&model, &tThumbnailModelC::AllShown);
  model.SetFolder(folder);
  // Nothing is listed yet, and the model does not claim to be done.
  EXPECT_FALSE(model.AllDone());
  ASSERT_TRUE(testapp::WaitUntil([&] { return model.AllDone(); }));
  testapp::ProcessFor(50);
  const QStringList names = Names(model);
  ASSERT_EQ(names.size(), 150);
  EXPECT_EQ(names, Sorted(names));
  EXPECT_EQ(shown.count(), 1);
  for (int row : {0, 77, 149}) {
    EXPECT_EQ(model.RowOf(model.PathAt(row)), row);
    EXPECT_TRUE(model.IsDone(row));
  }
}

TEST_F(ExplorerListingTest, OnlyTheLastFolderAskedForIsShown) {
  const QString first = Folder("first", "a", 200);
  const QString second = Folder("second", "b", 3);
  struct tCaseR {
    const char *fName;
    bool fClear; // Clear() instead of a second folder
  } const cases[] = {{"another folder while listing", false}, {"cleared while listing", true}};
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    tThumbnailModelC model(fCache);
    model.SetFolder(first);
    if (c.fClear)
      model.Clear();
    else
      model.SetFolder(second);
    ASSERT_TRUE(testapp::WaitUntil([&] { return model.AllDone(); }));
    // Batches of the first listing still on their way must not turn up.
    testapp::ProcessFor(200);
    EXPECT_EQ(Names(model),
              c.fClear ? QStringList() : QStringList({"b000.jpg", "B001.JPG", "b002.jpg"}));
  }
}

TEST_F(ExplorerListingTest, AFolderThatIsGoneOrEmptyEndsWithNoRows) {
  const QString empty = fDir.filePath("empty");
  QDir().mkpath(empty);
  for (const QString &folder : {fDir.filePath("gone"), empty}) {
    SCOPED_TRACE(folder.toStdString());
    tThumbnailModelC model(fCache);
    QSignalSpy shown(&model, &tThumbnailModelC::AllShown);
    model.SetFolder(folder);
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_TRUE(model.AllDone());
    EXPECT_EQ(model.rowCount(), 0);
  }
}

TEST_F(ExplorerListingTest, AModelDestroyedWhileListingLeavesNothingBehind) {
  const QString folder = Folder("big", "c", 200);
  {
    tThumbnailModelC model(fCache);
    model.SetFolder(folder);
  }
  // The listing's batches have no receiver any more; the cache stays usable.
  testapp::ProcessFor(200);
  tThumbnailModelC model(fCache);
  model.SetFolder(folder);
  ASSERT_TRUE(testapp::WaitUntil([&] { return model.AllDone(); }));
  EXPECT_EQ(model.rowCount(), 200);
}

} // namespace
