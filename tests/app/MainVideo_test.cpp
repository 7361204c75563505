// Preview and videos from the main window: the checks before, the encoder
// off the window thread, cancelling, errors reaching the handler, the box
// that says a video is ready, where the video dialogs start, and the
// window's guidance balloons.

#include "support/MainFixture.h"
#include "support/MediaProbe.h"
#include "support/TestApp.h"

#include "ui/controls/TScaleRuler.h"
#include "ui/dialogs/FirstUsePopups.h"
#include "ui/dialogs/TBalloon.h"
#include "ui/dialogs/TFirstUseHelp.h"
#include "ui/dialogs/TProgress.h"
#include "ui/dialogs/TVideoReady.h"
#include "ui/preview/TPreview.h"

#include "project/Project.h"
#include "project/options/Options.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {
// Takes the URLs the window opens with the system's programs.
class tUrlCatcherC : public QObject {
  Q_OBJECT
public:
  QList<QUrl> fUrls;
public slots:
  // setUrlHandler finds this slot by its name and calls it with the URL, so the name, the slots
  // section and the single QUrl parameter have to stay as they are.
  void Open(const QUrl &rUrl) { fUrls << rUrl; }
};
} // namespace

class MainVideo : public tMainFixtureC {
protected:
  // Runs the video command on rName and waits for its end.
  QList<QVariant> MakeLocalVideo(const QString &rName) {
    // The spy is set up before the command is triggered, so that an end that comes early is still
    // counted.
    QSignalSpy finished(fMain.get(), &TMain::VideoFinished);
    // Queued before the trigger, because the save dialog takes the front answer of the queue as
    // soon as it is asked for.
    fAnswers.push_back(FileAnswer(fDir.filePath(rName)));
    Item("fMakeLocalItem")->trigger();
    // These checks run right after the trigger returns and before the wait: the command has only
    // started the video, while the window is already disabled and the progress box is up.
    EXPECT_TRUE(fMain->IsEncoding());
    EXPECT_FALSE(fMain->isEnabled()) << "the window waits for the video";
    EXPECT_TRUE(fMain->Progress()->isVisible());
    EXPECT_EQ(fMain->Progress()->Step(), "Making movie");
    EXPECT_TRUE(testapp::WaitUntil([&] { return finished.count() == 1; }, 180000));
    EXPECT_TRUE(fMain->isEnabled());
    EXPECT_FALSE(fMain->Progress()->isVisible());
    // After a timeout the list is empty, so a caller has to check for the three values before it
    // indexes them.
    return finished.isEmpty() ? QList<QVariant>() : finished.front();
  }
};

TEST_F(MainVideo, ChecksBeforeAVideo) {
  // In both texts %1 stands for the command's name, so one text serves two commands: the preview
  // button puts in "Preview Video", the menu item "Make Local Video".
  const QString noPhotos =
      "You must add photos to your project before you can %1. Select the \"Choose Pictures\" "
      "tab in the bottom window, navigate to your pictures and drag and drop them onto the time "
      "line at the location where you'd like them to appear in your video.";
  const QString notAtStart =
      "You have not placed a picture at the start of your video. You can either adjust your "
      "start position using the \"Set Start\" button above, or use the scroll bar below the "
      "timeline to position the timeline at the start of the video and drag and then drop "
      "pictures from the \"Choose Pictures\" view onto the timeline where the green start "
      "marker appears. Would you like to continue to %1 anyway?";
  struct tCaseR {
    const char *fProject;
    QString fEdit, fReplacement, fText;
  };
  // The first case takes out the events between the tags, which leaves no photos. The second moves
  // the time 0 to 2000, so there are pictures but none at the start.
  const tCaseR cases[] = {
      {"empty", "<Events>.*</Events>", "<Events></Events>", noPhotos},
      {"late", "<Time>0</Time>", "<Time>2000</Time>", notAtStart},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fProject);
    Open({{c.fEdit, c.fReplacement}});
    auto *preview = Child<QPushButton>("fPreviewBtn");
    ASSERT_TRUE(preview->isEnabled());
    // Requests made while opening are dropped, so that the two messages counted below come from
    // the two commands alone.
    fRequests.clear();
    // No answer is queued for either command, so the fixture's script falls back to its default,
    // which is No for a question without a Cancel button.
    QTest::mouseClick(preview, Qt::LeftButton); // answered No
    Item("fMakeLocalItem")->trigger();          // answered No
    ASSERT_EQ(Messages().size(), 2);
    EXPECT_EQ(Messages()[0], c.fText.arg("Preview Video"));
    EXPECT_EQ(Messages()[1], c.fText.arg("Make Local Video"));
    // The check comes before the file name is asked for: a command turned down here never gets to
    // the save dialog.
    EXPECT_EQ(CountRequests(ui::tDialogKindE::eSaveFile), 0);
    EXPECT_FALSE(fMain->Preview()->isVisible());
    // The next case's window is built before it replaces the one in fMain, so the old one is let
    // go here to keep two from existing at once.
    fMain.reset();
  }
}

TEST_F(MainVideo, PreviewShowsTheProjectModally) {
  TMain &main = Open();
  bool shown = false;
  // The timer is started before the click because the preview is modal: the click returns only
  // when the preview has closed, and this callback is what closes it.
  QTimer::singleShot(300, &main, [&] {
    shown = main.Preview()->isVisible() && main.Preview()->isModal();
    main.Preview()->close();
  });
  QTest::mouseClick(Child<QPushButton>("fPreviewBtn"), Qt::LeftButton);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(main.Preview()->isVisible());
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(MainVideo, AContentErrorIsShownAndTheWindowGoesOn) {
  // A range that starts after the music ends cannot be built.
  TMain &main = Open(
      {{"<Start>0</Start>", "<Start>90000</Start>"}, {"<Stop>40000</Stop>", "<Stop>95000</Stop>"}});
  QTest::mouseClick(Child<QPushButton>("fPreviewBtn"), Qt::LeftButton);
  // The error arrives as a dialog request that the fixture's script records, so it can be counted
  // without a box on the screen.
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_FALSE(Messages()[0].isEmpty());
  EXPECT_FALSE(main.Preview()->isVisible());
  EXPECT_TRUE(Child<QPushButton>("fPreviewBtn")->isEnabled());
}

TEST_F(MainVideo, LocalVideosAreWrittenOffTheWindowThread) {
  // Cutting the stop from 40000 to 2000 milliseconds keeps the encoding short and gives the
  // duration checked below: 2.0 seconds, with 1.8 to 2.2 accepted.
  Open({{"<Stop>40000</Stop>", "<Stop>2000</Stop>"}});
  struct tCaseR {
    const char *fName, *fFormat, *fCodec;
  };
  // The second format is one name that contains commas; it is compared whole, not as a list of
  // choices.
  const tCaseR cases[] = {{"clip.wmv", "asf", "wmv2"},
                          {"clip.mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264"}};
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    const QList<QVariant> result = MakeLocalVideo(c.fName);
    // The values are used by position: the second is the error text, empty on success, and the
    // third tells whether the video was cancelled.
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result[1].toString(), "");
    EXPECT_FALSE(result[2].toBool());
    const tMediaProbeR probe = ProbeMedia(fDir.filePath(c.fName));
    ASSERT_TRUE(probe.fOpened);
    EXPECT_EQ(probe.fFormat, c.fFormat);
    EXPECT_EQ(probe.fVideo.fCodec, c.fCodec);
    EXPECT_EQ(probe.fVideo.fWidth, 640);
    EXPECT_EQ(probe.fVideo.fHeight, 480);
    EXPECT_TRUE(probe.fAudio.fPresent);
    EXPECT_NEAR(probe.fDuration, 2.0, 0.2);
  }
  // The last request is the save dialog of the second case, since a video that succeeds adds no
  // message after it.
  const ui::tDialogRequestR &dialog = fRequests.back();
  EXPECT_EQ(dialog.fKind, ui::tDialogKindE::eSaveFile);
  // The project's name in the project's folder, for the kind "videos".
  EXPECT_EQ(dialog.fDirectory, fDir.filePath("sample/sample"));
  EXPECT_EQ(dialog.fFolderKind, ui::tFolderKindE::eVideos);
  EXPECT_EQ(dialog.fDefaultExt, "wmv");
  EXPECT_EQ(dialog.fFilter, "Windows Media Video (*.wmv)|*.wmv|MPEG-4 Video (*.mp4)|*.mp4|"
                            "Any File (*.*)|*.*");
}

TEST_F(MainVideo, CancelStopsTheVideoAndLeavesNoFile) {
  TMain &main = Open();
  QSignalSpy finished(&main, &TMain::VideoFinished);
  const QString path = fDir.filePath("cancelled.wmv");
  fAnswers.push_back(FileAnswer(path));
  Item("fMakeLocalItem")->trigger();
  QPushButton *cancel = main.Progress()->CancelButton();
  // Waiting for the first percent makes sure that the cancel meets a video under way. The wait
  // also stops when the video has ended, so that the next check fails at once instead of after a
  // timeout.
  ASSERT_TRUE(
      testapp::WaitUntil([&] { return main.Progress()->Position() >= 1 || !finished.isEmpty(); }));
  ASSERT_TRUE(finished.isEmpty()) << "the whole sample is made in more than a percent's time";
  ASSERT_TRUE(cancel->isVisible() && cancel->isEnabled());
  QTest::mouseClick(cancel, Qt::LeftButton);
  ASSERT_TRUE(testapp::WaitUntil([&] { return finished.count() == 1; }, 60000));
  // The third value, the cancelled flag, is what tells this end apart from a finished video.
  EXPECT_TRUE(finished.front()[2].toBool());
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_TRUE(main.isEnabled());
  EXPECT_FALSE(main.Progress()->isVisible());
  EXPECT_TRUE(Messages().isEmpty()) << "a cancel is no error";
  // The box may not have been created yet when no video has succeeded, so a null pointer counts as
  // not shown.
  EXPECT_TRUE(!main.VideoReady() || !main.VideoReady()->isVisible()) << "nothing is ready";
}

TEST_F(MainVideo, AMadeVideoIsAnnouncedWithPlayShowInFolderAndTheTimeItTook) {
  tUrlCatcherC catcher;
  // URLs with the scheme "file" now go to the catcher's slot, so the box's buttons start no player
  // or file manager.
  QDesktopServices::setUrlHandler("file", &catcher, "Open");
  TMain &main = Open({{"<Stop>40000</Stop>", "<Stop>1000</Stop>"}});
  // A failed video is told as before, and nothing claims it is ready.
  const QList<QVariant> failed = MakeLocalVideo("missing folder/clip.wmv");
  ASSERT_EQ(failed.size(), 3);
  EXPECT_FALSE(failed[1].toString().isEmpty());
  // The one message is the error of the failed video; the count is checked again at the end to
  // show that nothing was added to it.
  EXPECT_EQ(Messages().size(), 1);
  EXPECT_TRUE(!main.VideoReady() || !main.VideoReady()->isVisible());

  // Only this folder is created. The one named in the failed attempt is left missing, which is
  // what makes that attempt fail.
  QDir(fDir.path()).mkdir("out");
  const QList<QVariant> made = MakeLocalVideo("out/clip.mp4");
  ASSERT_EQ(made.size(), 3);
  ASSERT_EQ(made[1].toString(), "");
  TVideoReady *ready = main.VideoReady();
  ASSERT_NE(ready, nullptr);
  EXPECT_TRUE(ready->isVisible());
  EXPECT_TRUE(main.isEnabled()) << "the box does not hold the window";
  const QString path = fDir.filePath("out/clip.mp4");
  EXPECT_EQ(ready->Path(), path);
  EXPECT_EQ(ready->TitleLabel()->text(), "Your video is ready");
  EXPECT_EQ(ready->FileLabel()->text(), "clip.mp4 is in " + fDir.filePath("out") + ".");
  EXPECT_TRUE(
      QRegularExpression(R"(^Made in \d+:\d\d\.$)").match(ready->TimeLabel()->text()).hasMatch())
      << ready->TimeLabel()->text().toStdString();
  QTest::mouseClick(ready->PlayButton(), Qt::LeftButton);
  QTest::mouseClick(ready->FolderButton(), Qt::LeftButton);
  ASSERT_EQ(catcher.fUrls.size(), 2);
  // Play opens the video itself and the folder button opens the folder that holds it, in the order
  // of the clicks.
  EXPECT_EQ(catcher.fUrls[0], QUrl::fromLocalFile(path));
  EXPECT_EQ(catcher.fUrls[1], QUrl::fromLocalFile(fDir.filePath("out")));
  QTest::mouseClick(ready->CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(ready->isVisible());
  // Still the message of the failed video: neither the finished one nor the two buttons raised
  // another.
  EXPECT_EQ(Messages().size(), 1);
  QDesktopServices::unsetUrlHandler("file");

  // The folder of the video is the videos' from now on: an unsaved
  // project's video is suggested there.
  EXPECT_EQ(ui::tLastFoldersC::Last(ui::tFolderKindE::eVideos), fDir.filePath("out"));
  main.NewProject();
  // A new project has no name to offer, so "My Video" is used, without an extension, in the folder
  // remembered from the last video.
  EXPECT_EQ(main.SuggestedVideoPath(), fDir.filePath("out/My Video"));
}

TEST_F(MainVideo, TheProgressBoxTellsTheTimeLeft) {
  TMain &main = Open();
  // The clock given to the progress box reads this variable by reference, so assigning to it moves
  // the box's time without waiting.
  qint64 now = 0;
  QSignalSpy finished(&main, &TMain::VideoFinished);
  fAnswers.push_back(FileAnswer(fDir.filePath("estimated.wmv")));
  Item("fMakeLocalItem")->trigger();
  // The clock is the test's from here: ten seconds pass at once.
  main.Progress()->SetClock([&now] { return now; });
  now = 10000;
  // The estimate is read once at least five percent are done. As in the cancel test, an early end
  // also stops the wait, and the next line then reports it.
  ASSERT_TRUE(testapp::WaitUntil(
      [&] { return main.Progress()->Position() >= 5 || !finished.isEmpty(); }, 60000));
  ASSERT_TRUE(finished.isEmpty()) << "the whole sample is made in more than a few percent's time";
  const int done = main.Progress()->Position();
  const QString estimate = main.Progress()->EstimateLabel()->text();
  EXPECT_TRUE(QRegularExpression(R"(^About \d+:\d\d left$)").match(estimate).hasMatch())
      << estimate.toStdString() << " at " << done << "%";
  // The accessible name has to follow the text, so that a screen reader tells the same time left
  // as the label shows.
  EXPECT_EQ(main.Progress()->EstimateLabel()->accessibleName(), estimate);
  // The rest of the video is not needed. Cancelling and then waiting for the end leaves no
  // encoding running when the test returns.
  QTest::mouseClick(main.Progress()->CancelButton(), Qt::LeftButton);
  ASSERT_TRUE(testapp::WaitUntil([&] { return finished.count() == 1; }, 60000));
  main.Progress()->SetClock([] { return qint64(0); }); // this test's clock goes with it
}

TEST_F(MainVideo, BalloonsGoBesideTheirTargetAndCloseOnTheirActionAndOnAnotherProject) {
  // Only the "Set Start" tip is in play; the others come whenever loading
  // ends.
  for (int kind = 0; kind < ePopupKindCount; ++kind)
    if (kind != eClickStart)
      SetPopupShown(kind);
  TMain &main = Open();
  TBalloon *balloon = main.FirstUseHelp()->Balloon();
  TScaleRuler *ruler = main.ScaleRuler();
  const QRect rulerRect = TFirstUseHelp::TargetOf(ruler);
  // "Set Start" asks to click on the ruler: the balloon is beside the
  // ruler, and the click it asks for closes it.
  QTest::mouseClick(Child<QPushButton>("fSetStartBtn"), Qt::LeftButton);
  ASSERT_TRUE(testapp::WaitUntil([&] { return balloon->isVisible(); }, 5000));
  // The text is compared with the one for eClickStart, so a different tip popping up here would
  // not pass.
  EXPECT_EQ(balloon->Text(), tFirstUsePopupsC::Text(eClickStart));
  EXPECT_FALSE(balloon->geometry().intersects(rulerRect));
  // A click in the middle of the ruler is the action the tip asks for, and the balloon has to be
  // gone as soon as the click returns.
  QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(ruler->width() / 2, ruler->height() / 2));
  EXPECT_FALSE(balloon->isVisible());

  // Another project closes a balloon on show.
  WriteOptionBool("Popup-6", false);
  // The flag cleared just above lets the tip, which has been shown once already, come up a second
  // time.
  QTest::mouseClick(Child<QPushButton>("fSetStartBtn"), Qt::LeftButton);
  ASSERT_TRUE(testapp::WaitUntil([&] { return balloon->isVisible(); }, 5000));
  main.NewProject();
  EXPECT_FALSE(balloon->isVisible());
  // The balloon is checked again after 700 milliseconds, so that one brought back by a delayed
  // timer would be noticed too.
  testapp::ProcessFor(700);
  EXPECT_FALSE(balloon->isVisible());
}

#include "MainVideo_test.moc"
