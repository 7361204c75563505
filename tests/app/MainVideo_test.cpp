// Preview and videos from the main window: the checks before, the encoder
// off the window thread, cancelling, and errors reaching the handler.

#include "support/MainFixture.h"
#include "support/MediaProbe.h"
#include "support/TestApp.h"

#include "ui/dialogs/TProgress.h"
#include "ui/preview/TPreview.h"

#include "project/Project.h"
#include "project/options/Options.h"

#include <QFileInfo>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Starts the preview and the video command on edited copies of the sample and checks what they
// refuse, what they write and how they end. The video command returns while the encoder is still
// working, so its end is taken from the VideoFinished signal, whose second argument is the error
// text and third tells whether it was cancelled. The preview, in contrast, holds up the click that
// opens it until it is closed. A project has to be open before either is used.
class MainVideo : public tMainFixtureC {
protected:
  // Runs the video command on rName and waits for its end.
  QList<QVariant> MakeLocalVideo(const QString &rName) {
    // The spy is attached before the command starts, so the signal can't be missed.
    QSignalSpy finished(fMain.get(), &TMain::VideoFinished);
    fAnswers.push_back(FileAnswer(fDir.filePath(rName)));
    Item("fMakeLocalItem")->trigger();
    EXPECT_TRUE(fMain->IsEncoding());
    EXPECT_FALSE(fMain->isEnabled()) << "the window waits for the video";
    EXPECT_TRUE(fMain->Progress()->isVisible());
    EXPECT_EQ(fMain->Progress()->Step(), "Making movie");
    EXPECT_TRUE(testapp::WaitUntil([&] { return finished.count() == 1; }, 180000));
    EXPECT_TRUE(fMain->isEnabled());
    EXPECT_FALSE(fMain->Progress()->isVisible());
    // After a timeout there is no signal to take, and front() on an empty list is undefined. The
    // empty result fails the caller's check for three arguments instead.
    return finished.isEmpty() ? QList<QVariant>() : finished.front();
  }
};

TEST_F(MainVideo, ChecksBeforeAVideo) {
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
  // The first edit removes all photos; the second moves the one at 0 to 2000 ms, so the video
  // would begin without a picture. The %1 in both texts is filled with the name of the command
  // that was stopped.
  const tCaseR cases[] = {
      {"empty", "<Events>.*</Events>", "<Events></Events>", noPhotos},
      {"late", "<Time>0</Time>", "<Time>2000</Time>", notAtStart},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fProject);
    Open({{c.fEdit, c.fReplacement}});
    auto *preview = Child<QPushButton>("fPreviewBtn");
    // The button stays enabled without photos: the check is made on the click, so that the user is
    // told what is lacking.
    ASSERT_TRUE(preview->isEnabled());
    fRequests.clear();
    QTest::mouseClick(preview, Qt::LeftButton); // answered No
    Item("fMakeLocalItem")->trigger();          // answered No
    ASSERT_EQ(Messages().size(), 2);
    EXPECT_EQ(Messages()[0], c.fText.arg("Preview Video"));
    EXPECT_EQ(Messages()[1], c.fText.arg("Make Local Video"));
    // The checks come before the file name is asked for, so a No leaves no save dialog behind.
    EXPECT_EQ(CountRequests(ui::tDialogKindE::eSaveFile), 0);
    EXPECT_FALSE(fMain->Preview()->isVisible());
    fMain.reset();
  }
}

TEST_F(MainVideo, PreviewShowsTheProjectModally) {
  TMain &main = Open();
  bool shown = false;
  // The timer is set before the click, because the click doesn't return while the preview is open.
  // It fires inside the preview's own event loop, notes the state and closes the window; without
  // it the test would hang.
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
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_FALSE(Messages()[0].isEmpty());
  EXPECT_FALSE(main.Preview()->isVisible());
  EXPECT_TRUE(Child<QPushButton>("fPreviewBtn")->isEnabled());
}

TEST_F(MainVideo, LocalVideosAreWrittenOffTheWindowThread) {
  // Cutting the range to 0 to 2000 ms keeps the encoding short and gives the 2.0 seconds expected
  // below.
  Open({{"<Stop>40000</Stop>", "<Stop>2000</Stop>"}});
  struct tCaseR {
    const char *fName, *fFormat, *fCodec;
  };
  // The file name's extension decides the container and the codec. The long name is how FFmpeg
  // reports its one reader for the whole MP4 and QuickTime family.
  const tCaseR cases[] = {{"clip.wmv", "asf", "wmv2"},
                          {"clip.mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264"}};
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    const QList<QVariant> result = MakeLocalVideo(c.fName);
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
  // The save dialog being the last request also shows that no message followed the second video.
  const ui::tDialogRequestR &dialog = fRequests.back();
  EXPECT_EQ(dialog.fKind, ui::tDialogKindE::eSaveFile);
  EXPECT_EQ(dialog.fDefaultExt, "wmv");
  EXPECT_EQ(dialog.fFilter, "Windows Media Video (*.wmv)|*.wmv|MPEG-4 Video (*.mp4)|*.mp4|"
                            "Any File (*.*)|*.*");
}

TEST_F(MainVideo, CancelStopsTheVideoAndLeavesNoFile) {
  // The whole 40 seconds are used, so that the encoder is still busy when the cancel comes.
  TMain &main = Open();
  QSignalSpy finished(&main, &TMain::VideoFinished);
  const QString path = fDir.filePath("cancelled.wmv");
  fAnswers.push_back(FileAnswer(path));
  Item("fMakeLocalItem")->trigger();
  QPushButton *cancel = main.Progress()->CancelButton();
  // Also ends when the video finishes early, so that case fails at once on the next check instead
  // of running into the timeout.
  ASSERT_TRUE(
      testapp::WaitUntil([&] { return main.Progress()->Position() >= 1 || !finished.isEmpty(); }));
  ASSERT_TRUE(finished.isEmpty()) << "the whole sample is made in more than a percent's time";
  // A click on a hidden or disabled button would do nothing, and the wait below would then fail
  // for the wrong reason.
  ASSERT_TRUE(cancel->isVisible() && cancel->isEnabled());
  QTest::mouseClick(cancel, Qt::LeftButton);
  // The click merely asks the encoder to stop; the file and the window are checked once it has
  // reported its end.
  ASSERT_TRUE(testapp::WaitUntil([&] { return finished.count() == 1; }, 60000));
  EXPECT_TRUE(finished.front()[2].toBool());
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_TRUE(main.isEnabled());
  EXPECT_FALSE(main.Progress()->isVisible());
  EXPECT_TRUE(Messages().isEmpty()) << "a cancel is no error";
}
