// The About, "Loading..." and progress boxes, shown offscreen and driven by
// real clicks and keys.

#include "project/options/ExRegistry.h"
#include "project/options/Options.h"
#include "support/TestApp.h"
#include "ui/DialogService.h"
#include "ui/dialogs/TAbout.h"
#include "ui/dialogs/TLoading.h"
#include "ui/dialogs/TProgress.h"
#include "ui/dialogs/TVideoReady.h"
#include "ui/dialogs/TVideoShared.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Each test gets its own settings file, because the test framework builds a new fixture, and with
// it a new temporary folder, for every test. TearDown runs before the fixture's members are
// destroyed, so the folder still exists when the settings path is reset.
class DialogsBoxesTest : public ::testing::Test {
protected:
  void SetUp() override { SetSettingsFile(fDir.filePath("settings.ini")); }
  void TearDown() override { SetSettingsFile(QString()); }
  QTemporaryDir fDir;
};

// Every button, label and bar of rDialog can be found by a screen reader.
void ExpectAllNamed(QWidget &rDialog) {
  // The search goes down through children at every depth and sees names as they are at the moment
  // of the call, so a box whose texts change has to be checked again afterwards.
  for (QWidget *child : rDialog.findChildren<QWidget *>()) {
    if (qobject_cast<QAbstractButton *>(child) || qobject_cast<QLabel *>(child) ||
        qobject_cast<QProgressBar *>(child))
      EXPECT_FALSE(child->accessibleName().isEmpty()) << child->metaObject()->className();
  }
}

// Counts the times a widget is shown.
class tShowCounterC : public QObject {
public:
  // Counting show events also catches a box that opened and closed again before the test could
  // look, which a later isVisible() would miss.
  int fShows = 0;
  bool eventFilter(QObject *, QEvent *rEvent) override {
    if (rEvent->type() == QEvent::Show)
      ++fShows;
    // False passes the event on, so the watched widget behaves as it would without the counter.
    return false;
  }
};

// Takes the URLs the program opens with the system's programs.
class tUrlCatcherC : public QObject {
  Q_OBJECT
public:
  QList<QUrl> fUrls;
public slots:
  // QDesktopServices calls this slot by its name, given as the string "Open" at registration.
  // Renaming it means changing those strings, and the class needs its Q_OBJECT and the .moc
  // include at the end.
  void Open(const QUrl &rUrl) { fUrls << rUrl; }
};

} // namespace

TEST_F(DialogsBoxesTest, AboutShowsTheLogoAndVersionAndClosesOnOk) {
  TAbout about;
  ExpectAllNamed(about);
  EXPECT_EQ(about.windowTitle(), "About");
  EXPECT_TRUE(QRegularExpression(R"(^Version \d+\.\d+\.\d+\.\d+$)")
                  .match(about.VersionLabel()->text())
                  .hasMatch())
      << about.VersionLabel()->text().toStdString();
  EXPECT_EQ(about.VersionLabel()->text(), "Version " + GetVersionString());
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  // The logo's navy film frame, as drawn.
  const QImage logo = about.Logo()->grab().toImage();
  // The picture is 320 by 96 and taken to be centred in its label: in a grab 340 wide and 100 high
  // it would start at (10, 2). The probe then lies 6 pixels in from its left edge, at half its
  // height.
  const QRect picture = QRect(QPoint(0, 0), QSize(320, 96))
                            .translated((logo.width() - 320) / 2, (logo.height() - 96) / 2);
  const QColor frame = logo.pixelColor(picture.topLeft() + QPoint(6, 48));
  // The tolerance allows for small differences in drawing: red may be 21 to 37 and blue 60 to 76.
  EXPECT_NEAR(frame.red(), 0x1d, 8);
  EXPECT_NEAR(frame.blue(), 0x44, 8);

  // The spy outlives the first closing, so the same box shown again and closed by Return brings
  // its count to 2.
  QSignalSpy finished(&about, &QDialog::finished);
  QTest::mouseClick(about.OkButton(), Qt::LeftButton);
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.first()[0].toInt(), QDialog::Accepted);
  EXPECT_FALSE(about.isVisible());
  // Enter presses the default button.
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  QTest::keyClick(&about, Qt::Key_Return);
  EXPECT_EQ(finished.count(), 2);
  EXPECT_EQ(finished.last()[0].toInt(), QDialog::Accepted);
}

TEST_F(DialogsBoxesTest, LoadingDoneBeforeShowingKeepsTheBoxFromShowing) {
  TLoading loading;
  ExpectAllNamed(loading);
  tShowCounterC shows;
  loading.installEventFilter(&shows);
  // Should the box open anyway, this ends its modal loop after a while.
  bool rescued = false;
  // The timer can fire only while an event loop runs, so rescued stays false when ShowModal
  // returns at once. With the box as its context, the call is dropped if the box is destroyed
  // first.
  QTimer::singleShot(3000, &loading, [&] {
    rescued = true;
    loading.LoadingDone();
  });
  loading.BeginLoading();
  loading.LoadingDone();
  loading.ShowModal();
  EXPECT_FALSE(rescued);
  EXPECT_EQ(shows.fShows, 0);
  // Never armed: the same.
  TLoading idle;
  idle.ShowModal();
  EXPECT_FALSE(idle.isVisible());
}

TEST_F(DialogsBoxesTest, LoadingBoxStaysModalUntilToldAndIgnoresEscape) {
  TLoading loading;
  EXPECT_TRUE(loading.windowFlags() & Qt::FramelessWindowHint);
  // A late report of the previous load must not cut the next one short.
  loading.BeginLoading();
  loading.LoadingDone();
  loading.ShowModal();
  loading.LoadingDone();

  // Both flags are set only inside the modal loop. If the earlier LoadingDone still counted after
  // the next BeginLoading, ShowModal would return before the timer fired and both would stay
  // false.
  bool visibleAfterEscape = false, modal = false;
  // This has to be queued before ShowModal, which blocks until LoadingDone is called. The last
  // line of the lambda is therefore what lets the test go on.
  QTimer::singleShot(100, &loading, [&] {
    modal = loading.isVisible() && loading.isModal();
    QTest::keyClick(&loading, Qt::Key_Escape);
    // Escape and a window's close request reach a dialog by different ways, so both are tried.
    // sendEvent delivers at once, which makes the visibility read after it valid.
    QCloseEvent close;
    QCoreApplication::sendEvent(&loading, &close);
    visibleAfterEscape = loading.isVisible();
    loading.LoadingDone();
  });
  loading.BeginLoading();
  loading.ShowModal();
  EXPECT_TRUE(modal);
  EXPECT_TRUE(visibleAfterEscape);
  EXPECT_FALSE(loading.isVisible());
  EXPECT_FALSE(loading.IsLoading());
}

TEST_F(DialogsBoxesTest, ProgressBoxStartsEmptyEachTimeItIsShown) {
  TProgress progress;
  ExpectAllNamed(progress);
  EXPECT_TRUE(progress.windowFlags() & Qt::FramelessWindowHint);
  // Values set while the box is hidden must not survive its showing.
  progress.SetStep("Old step");
  progress.SetPosition(70);
  progress.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
  EXPECT_EQ(progress.Step(), "");
  EXPECT_EQ(progress.Position(), 0);

  // Pairs of the position set and the one shown: 150 is held to 100 and -5 to 0.
  const std::vector<std::pair<int, int>> positions = {{42, 42}, {150, 100}, {-5, 0}, {100, 100}};
  for (const auto &[set, shown] : positions) {
    progress.SetPosition(set);
    EXPECT_EQ(progress.Bar()->value(), shown) << set;
  }
  progress.SetStep("Making movie");
  EXPECT_EQ(progress.StepLabel()->text(), "Making movie");
  EXPECT_EQ(progress.StepLabel()->accessibleName(), "Making movie");
  progress.hide();
  progress.show();
  EXPECT_EQ(progress.Step(), "");
  EXPECT_EQ(progress.Position(), 0);
  // The step label takes its accessible name from its text, which is empty again here, yet it must
  // still have a name.
  ExpectAllNamed(progress);
}

TEST_F(DialogsBoxesTest, ProgressCancelWorksWhileTheOwnerIsDisabledAndAsksOncePerShowing) {
  QWidget owner;
  owner.resize(300, 200);
  owner.show();
  TProgress progress(&owner);
  QSignalSpy cancel(&progress, &TProgress::CancelRequested);
  progress.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
  // The main window disables itself while a video is made.
  owner.setEnabled(false);
  // Disabling a widget reaches its children too, and the box is a child of owner, so the button
  // has to be checked after the owner is disabled.
  ASSERT_TRUE(progress.CancelButton()->isEnabled());
  QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);
  EXPECT_EQ(cancel.count(), 1);
  // Asked once: more clicks or Escape add nothing, and the box stays up
  // until its owner hides it.
  QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);
  QTest::keyClick(&progress, Qt::Key_Escape);
  EXPECT_EQ(cancel.count(), 1);
  EXPECT_TRUE(progress.isVisible());
  progress.hide();
  // The next showing can be cancelled again, by Escape too.
  progress.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
  QTest::keyClick(&progress, Qt::Key_Escape);
  // The spy counts across both showings: one request from each.
  EXPECT_EQ(cancel.count(), 2);
  EXPECT_TRUE(progress.isVisible());
}

TEST_F(DialogsBoxesTest, ProgressEstimatesTheTimeLeftOnceEnoughIsDone) {
  qint64 now = 100000;
  TProgress progress;
  // The clock reads a local variable, so the test moves time without waiting. It is set before
  // show(), which makes 100000 the zero of the elapsed time.
  progress.SetClock([&now] { return now; });
  progress.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
  const int emptyHeight = progress.height();
  EXPECT_EQ(progress.Estimate(), "");
  EXPECT_FALSE(progress.EstimateLabel()->accessibleName().isEmpty());
  struct tStepR {
    qint64 fAt; // ms since the box was shown
    int fPercent;
    QString fEstimate;
  };
  // The time left is the elapsed time times the percentage still to do, divided by the percentage
  // done: 4000 ms at 10 % gives 4000 * 90 / 10 = 36 s, shown as 0:40. The rows run in order on one
  // box, so the estimate must also be able to rise, as from 0:35 to 1:00.
  const tStepR steps[] = {
      {500, 1, ""},                   // too soon and too little
      {1500, 10, ""},                 // too soon
      {3000, 2, ""},                  // too little
      {4000, 10, "About 0:40 left"},  // 36 s, rounded up to 5 s
      {8000, 20, "About 0:35 left"},  // 32 s
      {8100, 20, "About 0:35 left"},  // 32.4 s: the same words
      {20000, 25, "About 1:00 left"}, // 60 s exactly
      {20000, 20, "About 1:20 left"}, // 80 s: past a minute, 10 s steps
      {60000, 99, "About 0:05 left"}, // 0.6 s, never "0:00"
      {60000, 100, ""},               // done
  };
  for (const tStepR &step : steps) {
    now = 100000 + step.fAt;
    progress.SetPosition(step.fPercent);
    EXPECT_EQ(progress.EstimateLabel()->text(), step.fEstimate) << step.fAt;
    if (!step.fEstimate.isEmpty())
      EXPECT_EQ(progress.EstimateLabel()->accessibleName(), step.fEstimate) << step.fAt;
  }
  // The line kept its room all along: the box did not grow when it filled.
  progress.SetPosition(20);
  // The 100 % row emptied the line and the call above filled it again; pending layout work has to
  // run before the height is compared.
  QApplication::processEvents();
  EXPECT_EQ(progress.height(), emptyHeight);
  EXPECT_EQ(progress.Elapsed(), 60000);

  // A new showing starts a new count.
  progress.hide();
  // Time passes while the box is hidden, so an elapsed time of 0 shows that counting restarts at
  // the showing.
  now += 5000;
  progress.show();
  EXPECT_EQ(progress.Elapsed(), 0);
  EXPECT_EQ(progress.EstimateLabel()->text(), "");
}

TEST(ProgressDurations, MinutesAndSecondsHoursInFront) {
  // Milliseconds round to the nearest second, so 499 gives 0:00 and 500 gives 0:01. 3909000 ms is
  // one hour and 309 s, hence 1:05:09 with the minutes padded; negative times count as zero.
  const std::pair<qint64, QString> cases[] = {
      {0, "0:00"},          {499, "0:00"},        {500, "0:01"},
      {42000, "0:42"},      {80000, "1:20"},      {599000, "9:59"},
      {3600000, "1:00:00"}, {3909000, "1:05:09"}, {-100, "0:00"}};
  for (const auto &[ms, text] : cases)
    EXPECT_EQ(TProgress::FormatDuration(ms), text) << ms;
}

TEST_F(DialogsBoxesTest, VideoReadyPlaysAndShowsTheFolderWithTheSystemsPrograms) {
  tUrlCatcherC catcher;
  // The handler and the dialog script below apply to the whole program and refer to locals of this
  // test, so both are removed at its end.
  QDesktopServices::setUrlHandler("file", &catcher, "Open");
  QStringList messages;
  // Records the text of any message box instead of showing it; the list must stay empty after both
  // buttons are used.
  ui::tDialogServiceC::SetScript([&](const ui::tDialogRequestR &rRequest) {
    messages << rRequest.fText;
    return ui::tDialogAnswerR{};
  });
  const QString path = QDir(fDir.path()).filePath("holiday.mp4");
  TVideoReady ready;
  // 42400 ms rounds down to the 0:42 expected below.
  ready.ShowFor(path, 42400);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ready));
  EXPECT_FALSE(ready.isModal()) << "the window goes on meanwhile";
  ExpectAllNamed(ready);
  EXPECT_EQ(ready.TitleLabel()->text(), "Your video is ready");
  EXPECT_EQ(ready.FileLabel()->text(), "holiday.mp4 is in " + fDir.path() + ".");
  EXPECT_EQ(ready.TimeLabel()->text(), "Made in 0:42.");
  EXPECT_EQ(ready.TimeLabel()->accessibleName(), "Made in 0:42.");
  EXPECT_EQ(ready.PlayButton()->accessibleName(), "Play");
  EXPECT_EQ(ready.FolderButton()->accessibleName(), "Show in Folder");
  EXPECT_EQ(ready.CloseButton()->accessibleName(), "Close");

  QTest::mouseClick(ready.PlayButton(), Qt::LeftButton);
  QTest::mouseClick(ready.FolderButton(), Qt::LeftButton);
  // The size is asserted because the entries are indexed next. The second is the folder itself,
  // not the video in it.
  ASSERT_EQ(catcher.fUrls.size(), 2);
  EXPECT_EQ(catcher.fUrls[0], QUrl::fromLocalFile(path));
  EXPECT_EQ(catcher.fUrls[1], QUrl::fromLocalFile(fDir.path()));
  EXPECT_TRUE(ready.isVisible());
  EXPECT_TRUE(messages.isEmpty());
  // Return plays: the default button.
  QTest::keyClick(&ready, Qt::Key_Return);
  EXPECT_EQ(catcher.fUrls.size(), 3);
  QTest::mouseClick(ready.CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(ready.isVisible());
  QDesktopServices::unsetUrlHandler("file");
  ui::tDialogServiceC::SetScript(nullptr);
}

// After a share: the page's address, copied for sending and opened in the
// browser; Return copies.
TEST_F(DialogsBoxesTest, VideoSharedCopiesAndOpensThePagesAddress) {
  tUrlCatcherC catcher;
  QDesktopServices::setUrlHandler("http", &catcher, "Open");
  const QString address = "http://127.0.0.1:8642/v/0123456789abcdef0123456789abcdef";
  TVideoShared shared;
  shared.ShowFor(address);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shared));
  EXPECT_FALSE(shared.isModal());
  ExpectAllNamed(shared);
  EXPECT_EQ(shared.AddressLabel()->text(), address);
  EXPECT_EQ(shared.AddressLabel()->accessibleName(), address);
  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(shared.CopyButton(), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
  // Cleared again so that the check after Return cannot pass on the text the button copied.
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(&shared, Qt::Key_Return);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
  QTest::mouseClick(shared.OpenButton(), Qt::LeftButton);
  // One address after two copies and one opening: copying opens nothing.
  ASSERT_EQ(catcher.fUrls.size(), 1);
  EXPECT_EQ(catcher.fUrls[0], QUrl(address));
  QTest::mouseClick(shared.CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(shared.isVisible());
  QDesktopServices::unsetUrlHandler("http");
}

#include "DialogsBoxes_test.moc"
