// A project whose files moved opens with the missing-files box, driven by
// real clicks: the files found are relinked as one undo step, the rest are
// dropped and named as before.

#include "support/MainFixture.h"
#include "support/TestApp.h"

#include "app/document/Document.h"
#include "project/Project.h"
#include "project/options/Options.h"
#include "ui/dialogs/TRelinkDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

class MainRelink : public tMainFixtureC {
protected:
  // Opens rPath as the explorer would, with rDrive run on the missing-files
  // box once it shows (the box is modal: it runs from the box's own loop).
  // False when the box never showed.
  bool OpenWithBox(const QString &rPath, const std::function<void(TRelinkDialog &)> &rDrive) {
    bool shown = false;
    auto *poll = new QTimer(fMain.get());
    QObject::connect(poll, &QTimer::timeout, fMain.get(), [&, poll] {
      auto *box = fMain->findChild<TRelinkDialog *>("fRelinkDialog");
      if (!box || !box->isVisible())
        return;
      poll->stop();
      shown = true;
      rDrive(*box);
    });
    poll->start(20);
    fMain->OpenProject(rPath);
    poll->stop();
    delete poll;
    return shown;
  }
  void Click(QWidget *rWidget) { QTest::mouseClick(rWidget, Qt::LeftButton); }
  // The script's answer that has the real box shown.
  static ui::tDialogAnswerR RealBox() {
    ui::tDialogAnswerR answer;
    answer.fAnswer = ui::tAnswerE::eYes;
    return answer;
  }
};

// The sample's photos in nested folders, half of them renamed in capitals,
// the music beside them: one search with letter case ignored finds all.
TEST_F(MainRelink, OneSearchFindsEveryMovedFile) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  const QString project = CopySample();
  const QString sample = QFileInfo(project).absolutePath();
  const QString disk = fDir.filePath("disk");
  const QStringList photos = QDir(sample + "/photos").entryList(QDir::Files, QDir::Name);
  for (qsizetype i = 0; i < photos.size(); ++i) {
    const QString folder = disk + (i % 2 ? "/2019/summer" : "/2020");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::rename(sample + "/photos/" + photos[i],
                              folder + "/" + (i < 5 ? photos[i].toUpper() : photos[i])));
  }
  ASSERT_TRUE(QFile::rename(sample + "/pulse.mp3", disk + "/pulse.mp3"));

  fAnswers.push_back(RealBox());
  fAnswers.push_back(FileAnswer(disk));
  int listed = -1;
  const bool shown = OpenWithBox(project, [&](TRelinkDialog &rBox) {
    listed = rBox.MissingList()->count();
    EXPECT_TRUE(rBox.MessageLabel()->text().startsWith("11 files of this project"));
    Click(rBox.IgnoreCaseBox());
    Click(rBox.SearchButton());
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(listed, 11);
  ASSERT_TRUE(WaitLoaded());
  testapp::ProcessFor(700); // a dropped photo would be named by now
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("\n").toStdString();
  EXPECT_EQ(fMain->Project().Count(), 10);
  EXPECT_EQ(fMain->Project().fMusicFile, QDir::toNativeSeparators(disk + "/pulse.mp3"));
  EXPECT_EQ(fMain->Project().FileNameAt(0),
            QDir::toNativeSeparators(disk + "/2020/" + photos[0].toUpper()));
  EXPECT_TRUE(main.windowTitle().endsWith("*")) << main.windowTitle().toStdString();
  EXPECT_EQ(Item("fUndoItem")->text(), "&Undo Relink Files");
}

// What a search does not find stays missing; Skip opens the project
// without it, and it is dropped and named as when nothing was asked.
TEST_F(MainRelink, SkipDropsWhatIsStillMissing) {
  WriteOptionBool("DisableWizard", true);
  MakeMain();
  const QString project = CopySample();
  const QString photo = QFileInfo(project).absolutePath() + "/photos/03-tower.jpg";
  ASSERT_TRUE(QFile::remove(photo));
  QDir().mkpath(fDir.filePath("empty"));

  fAnswers.push_back(RealBox());
  fAnswers.push_back(FileAnswer(fDir.filePath("empty")));
  QString afterSearch;
  const bool shown = OpenWithBox(project, [&](TRelinkDialog &rBox) {
    Click(rBox.SearchButton());
    afterSearch = rBox.MessageLabel()->text();
    EXPECT_EQ(rBox.StillMissing(), QStringList{photo});
    Click(rBox.SkipButton());
  });
  ASSERT_TRUE(shown);
  EXPECT_TRUE(afterSearch.startsWith("None of them is in")) << afterSearch.toStdString();
  ASSERT_TRUE(WaitLoaded());
  ASSERT_TRUE(testapp::WaitUntil([&] { return !Messages().isEmpty(); }));
  EXPECT_EQ(Messages().back(),
            QString("The photo \"%1\" could not be read and was left out of the project.")
                .arg(QDir::toNativeSeparators(photo)));
  EXPECT_EQ(fMain->Project().Count(), 9);
  EXPECT_EQ(CountRequests(ui::tDialogKindE::eFolder), 1);
}

// Nothing missing, no box: a project moved with its photos opens as saved.
TEST_F(MainRelink, AMovedProjectFolderOpensWithoutTheBox) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  const QString project = CopySample();
  const QString moved = fDir.filePath("elsewhere/show");
  QDir().mkpath(fDir.filePath("elsewhere"));
  ASSERT_TRUE(QDir().rename(QFileInfo(project).absolutePath(), moved));
  const bool shown = OpenWithBox(moved + "/sample.cpf", [](TRelinkDialog &rBox) { rBox.reject(); });
  EXPECT_FALSE(shown);
  EXPECT_EQ(CountRequests(ui::tDialogKindE::eMissingFiles), 0);
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(fMain->Project().Count(), 10);
  EXPECT_FALSE(main.windowTitle().endsWith("*"));
}

// Where a script answers the box (the other tests of the window), a folder
// given is searched and nothing waits on a box nobody sees.
TEST_F(MainRelink, AScriptedAnswerSearchesTheFolderGiven) {
  WriteOptionBool("DisableWizard", true);
  MakeMain();
  const QString project = CopySample();
  const QString photo = QFileInfo(project).absolutePath() + "/photos/03-tower.jpg";
  QDir().mkpath(fDir.filePath("moved/deep"));
  ASSERT_TRUE(QFile::rename(photo, fDir.filePath("moved/deep/03-tower.jpg")));
  fAnswers.push_back(FileAnswer(fDir.filePath("moved")));
  ASSERT_TRUE(fMain->OpenProject(project));
  ASSERT_EQ(CountRequests(ui::tDialogKindE::eMissingFiles), 1);
  EXPECT_EQ(fRequests.front().fText, photo);
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(fMain->Project().Count(), 10);
  EXPECT_EQ(fMain->Project().FileNameAt(2),
            QDir::toNativeSeparators(fDir.filePath("moved/deep/03-tower.jpg")));
}
