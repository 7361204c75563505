// The library's entry rows (TFrame1, TFrameTEM) and the wizard's download
// window (TDownload), real widgets on the offscreen platform driven by mouse
// and keys: the download states of a row, its hover colours and title face,
// the hint panel after 1.5 s following the mouse, and the window's progress,
// restart and cancel.

#include "ui/library/TDownload.h"
#include "ui/library/TDownloadManager.h"
#include "ui/library/TFrame1.h"
#include "ui/library/TFrameTEM.h"
#include "ui/library/THintFrame.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Puts real widgets in a shown window, sends them mouse and key events, and reads their child
// controls back. The rows and the download window are moved from state to state by direct calls in
// the order a download makes them: start, progress, restart, cancel, end. Signal spies take the
// place of the code that would react to clicks, so the test makes the next call itself. Hover
// tests need a second widget outside the row, which the fixture supplies.
class EntryRows : public ::testing::Test {
protected:
  // The window has to be exposed first: a child's isVisible() is false while its window is hidden.
  // The stretch takes the spare height, so the row can keep its own.
  void SetUp() override {
    auto *layout = new QVBoxLayout(&fWindow);
    layout->addWidget(fRow);
    layout->addWidget(fElsewhere);
    layout->addStretch();
    fRow->SetEntry("Pulse", "Vantorel", "0:40", "The sample track");
    fWindow.resize(640, 200);
    fWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fWindow));
  }
  // The row's colour where it draws only its background.
  QColor Background() {
    // The sample is the last pixel column at half height; in an image 620 wide that is x = 619.
    const QImage image = fRow->grab().toImage();
    return image.pixelColor(image.width() - 1, image.height() / 2);
  }

  // The window is declared before the two pointers because their initialisers pass its address as
  // parent. As parent it also deletes them, so the fixture has no destructor.
  QWidget fWindow;
  TFrame1 *fRow = new TFrame1(&fWindow);
  QLabel *fElsewhere = new QLabel("elsewhere", &fWindow);
};

TEST_F(EntryRows, ADownloadGrowsTheRowShowsItsProgressAndEnds) {
  EXPECT_EQ(fRow->Title()->text(), "Pulse");
  EXPECT_EQ(fRow->Artist()->text(), "   Vantorel");
  EXPECT_EQ(fRow->Length()->text(), "0:40");
  EXPECT_EQ(fRow->accessibleName(), "Track: Pulse");
  EXPECT_EQ(fRow->height(), TEntryRow::cIdleHeight);
  EXPECT_FALSE(fRow->MakeProjectButton()->isEnabled());
  EXPECT_FALSE(fRow->ProgressText()->isVisible());

  QSignalSpy download(fRow, &TEntryRow::DownloadClicked);
  QTest::mouseClick(fRow->DownloadButton(), Qt::LeftButton);
  ASSERT_EQ(download.size(), 1);
  fRow->StartDownload();
  // A height change may reach the layout through posted events, so these run before the height is
  // read.
  QApplication::processEvents();
  EXPECT_EQ(fRow->height(), TEntryRow::cDownloadingHeight);
  EXPECT_TRUE(fRow->ProgressText()->isVisible());
  EXPECT_EQ(fRow->ProgressText()->text(), "Preparing...");
  EXPECT_TRUE(fRow->Separator()->isVisible());
  EXPECT_TRUE(fRow->CancelButton()->isEnabled());
  EXPECT_FALSE(fRow->DownloadButton()->isEnabled());
  // Starting alone keeps the disabled button in place; the first progress report swaps it for the
  // label.
  EXPECT_FALSE(fRow->DownloadingLabel()->isVisible());

  fRow->ShowProgress(512000, 1024000, "Downloading: 500.00 of 1,000.00 Kb proceed");
  EXPECT_FALSE(fRow->DownloadButton()->isVisible());
  EXPECT_TRUE(fRow->DownloadingLabel()->isVisible());
  EXPECT_EQ(fRow->DownloadingLabel()->text(), "Downloading....");
  EXPECT_TRUE(fRow->ProgressBar()->isVisible());
  // Comparing the ratio leaves the bar's scale free: 512000 of 1024000 is one half, so twice the
  // value is the maximum.
  EXPECT_EQ(fRow->ProgressBar()->value() * 2, fRow->ProgressBar()->maximum());
  EXPECT_EQ(fRow->ProgressText()->text(), "Downloading: 500.00 of 1,000.00 Kb proceed");
  // Beyond 2 GB the bar still holds the figures.
  fRow->ShowProgress(qint64(3) << 30, qint64(4) << 30, "big");
  // 3 << 30 is 3221225472, more than the int a QProgressBar holds, so the row has to scale its
  // figures. Three of four parts gives value * 4 == maximum * 3.
  EXPECT_EQ(fRow->ProgressBar()->value() * 4, fRow->ProgressBar()->maximum() * 3);

  fRow->ShowRestart();
  EXPECT_EQ(fRow->DownloadingLabel()->text(), "Restarting...");
  EXPECT_EQ(fRow->ProgressBar()->value(), 0);
  EXPECT_EQ(fRow->ProgressText()->text(), "Preparing Restart....");

  // One click gives one signal and then disables the button, so a second click cannot ask again
  // while the download is stopping.
  QSignalSpy cancel(fRow, &TEntryRow::CancelClicked);
  QTest::mouseClick(fRow->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(cancel.size(), 1);
  EXPECT_FALSE(fRow->CancelButton()->isEnabled());

  fRow->EndDownload(false); // cancelled or failed
  QApplication::processEvents();
  EXPECT_EQ(fRow->height(), TEntryRow::cIdleHeight);
  EXPECT_TRUE(fRow->DownloadButton()->isVisible());
  EXPECT_TRUE(fRow->DownloadButton()->isEnabled());
  EXPECT_FALSE(fRow->MakeProjectButton()->isEnabled());
  EXPECT_FALSE(fRow->ProgressBar()->isVisible());
  EXPECT_FALSE(fRow->DownloadingLabel()->isVisible());

  // The same row starts again after a cancelled download. This time it ends with true, which
  // leaves the download button disabled and opens the project button instead.
  fRow->StartDownload();
  fRow->EndDownload(true); // finished
  EXPECT_FALSE(fRow->DownloadButton()->isEnabled());
  ASSERT_TRUE(fRow->MakeProjectButton()->isEnabled());
  QSignalSpy make(fRow, &TEntryRow::MakeProjectClicked);
  QTest::mouseClick(fRow->MakeProjectButton(), Qt::LeftButton);
  EXPECT_EQ(make.size(), 1);
}

TEST_F(EntryRows, TheMouseOverTheRowAndItsTitleChangesTheirFaceAndShowsTheHint) {
  EXPECT_EQ(Background(), TEntryRow::cBackground);
  // The length label is a child of the row, so the mouse over it counts as hovering the row but
  // leaves the title's font plain.
  QTest::mouseMove(fRow->Length(), fRow->Length()->rect().center());
  EXPECT_TRUE(fRow->IsHovered());
  EXPECT_EQ(Background(), TEntryRow::cHoverBackground);
  EXPECT_FALSE(fRow->Title()->font().bold());

  QTest::mouseMove(fRow->Title(), QPoint(5, 5));
  EXPECT_TRUE(fRow->Title()->font().bold());
  EXPECT_TRUE(fRow->Title()->font().underline());
  // At half the delay there must be no panel. The wait after it returns as soon as the panel
  // shows; 3000 ms is just its limit.
  QTest::qWait(TEntryRow::cHintDelayMs / 2);
  EXPECT_EQ(fRow->Hint(), nullptr); // not yet
  ASSERT_TRUE(QTest::qWaitFor([&] { return fRow->Hint() && fRow->Hint()->isVisible(); }, 3000));
  EXPECT_EQ(fRow->Hint()->TitleText(), "Title - Pulse");
  EXPECT_EQ(fRow->Hint()->DescriptionText(), "The sample track");
  EXPECT_EQ(fRow->Hint()->LengthText(), " Playing Time - 0:40");

  // It follows the mouse along the title.
  QTest::mouseMove(fRow->Title(), QPoint(25, 6));
  // Nothing is awaited between the move and this check, so the panel must already have moved when
  // mouseMove returns.
  EXPECT_EQ(fRow->Hint()->pos(), fRow->Title()->mapToGlobal(QPoint(25, 6)) + THintFrame::cOffset);

  QSignalSpy clicked(fRow, &TEntryRow::TitleClicked);
  QTest::mouseClick(fRow->Title(), Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_EQ(clicked.size(), 1);

  // Off the title the hint goes; off the row its colour does.
  QTest::mouseMove(fRow->Length(), fRow->Length()->rect().center());
  // The two hover levels end separately: the length label is off the title but still inside the
  // row.
  EXPECT_EQ(fRow->Hint(), nullptr);
  EXPECT_FALSE(fRow->Title()->font().bold());
  EXPECT_TRUE(fRow->IsHovered());
  QTest::mouseMove(fElsewhere, fElsewhere->rect().center());
  EXPECT_FALSE(fRow->IsHovered());
  EXPECT_EQ(Background(), TEntryRow::cBackground);
  // And it does not come back by itself.
  QTest::qWait(TEntryRow::cHintDelayMs + 200);
  // The wait is 200 ms longer than the full delay, so a timer left running when the mouse went
  // away would have shown the panel by now.
  EXPECT_EQ(fRow->Hint(), nullptr);
}

// This row is never shown, so its texts, height and enabled states must be right without a window.
// The search through the children is recursive and covers controls added later.
TEST(TemplateRow, SharesTheRowLayout) {
  TFrameTEM row;
  row.SetEntry("Pulse", "Vantorel", "0:40", "Ten photos");
  EXPECT_EQ(row.accessibleName(), "Template: Pulse");
  EXPECT_EQ(row.height(), TEntryRow::cIdleHeight);
  EXPECT_EQ(row.ProgressText()->text(), "Preparing...");
  EXPECT_FALSE(row.MakeProjectButton()->isEnabled());
  // Every control is named for screen readers.
  for (QWidget *control : row.findChildren<QWidget *>())
    if (qobject_cast<QPushButton *>(control) || qobject_cast<QLabel *>(control) ||
        qobject_cast<QProgressBar *>(control))
      EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
}

TEST(DownloadWindow, ShowsProgressRestartsAndClosesOnlyWhenTheDownloadEnds) {
  TDownload window("Pulse");
  EXPECT_EQ(window.windowTitle(), "Download");
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window.Caption()->text(), "Downloading: Pulse");

  QSignalSpy cancel(&window, &TDownload::CancelRequested);
  int result = -1;
  // exec() blocks, so the steps are queued beforehand and run inside its event loop. They use
  // EXPECT, as a failing ASSERT would leave the lambda before Finish and exec() would never
  // return.
  QTimer::singleShot(0, &window, [&] {
    window.ShowProgress(300 << 10, 600 << 10,
                        "speed 1.00 Kb/sec, elapsed 0.50 min, remains 0.50 min");
    EXPECT_EQ(window.ProgressBar()->value() * 2, window.ProgressBar()->maximum());
    EXPECT_EQ(window.ProgressText()->text(),
              "speed 1.00 Kb/sec, elapsed 0.50 min, remains 0.50 min");
    window.ShowRestart();
    EXPECT_EQ(window.ProgressBar()->value(), 0);
    EXPECT_EQ(window.ProgressText()->text(), "Restarting......");
    // Cancel and Escape ask; the window stays until the download stopped.
    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
    // Escape normally rejects a QDialog. Here it has to become a second cancel request, hence two
    // signals: one from the click, one from the key.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(cancel.size(), 2);
    EXPECT_TRUE(window.isVisible());
    window.Finish(true);
  });
  result = window.exec();
  EXPECT_EQ(result, QDialog::Accepted);

  // The same window is run a second time, and false must come back as Rejected.
  QTimer::singleShot(0, &window, [&] { window.Finish(false); });
  EXPECT_EQ(window.exec(), QDialog::Rejected);
}

TEST(DownloadManager, RowsShowTheirDownloadAndAreClosedOnceItEnded) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *manager = new TDownloadManager("Music downloads", &window);
  layout->addWidget(manager);
  TDownloadRow *pulse = manager->AddRow("1", "Pulse");
  TDownloadRow *tide = manager->AddRow("2", "Slow Tide");
  window.resize(600, 120);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(manager->Row("2"), tide);
  EXPECT_EQ(manager->Row("3"), nullptr);
  EXPECT_FALSE(pulse->CloseButton()->isVisible());

  pulse->ShowProgress(600 << 10, 600 << 10, "  Downloading: 600.00 of 600.00 Kb");
  EXPECT_EQ(pulse->Status()->text(), "  Downloading: 600.00 of 600.00 Kb");
  EXPECT_EQ(pulse->Bar()->value(), pulse->Bar()->maximum());
  // The bar's colour, inside its white frame.
  const QImage bar = pulse->Bar()->grab().toImage();
  // The bar is full here, so x = 4 lies on its filled part while x = 0 lies on the frame.
  EXPECT_EQ(bar.pixelColor(4, bar.height() / 2), TDownloadRow::cBarColour);
  EXPECT_EQ(bar.pixelColor(0, bar.height() / 2), QColor(Qt::white));

  tide->ShowRestart();
  EXPECT_EQ(tide->Status()->text(), "  Restarting Download...");
  // Cancelled is a final state: it hides the bar and offers the close button, whereas a finished
  // row keeps its bar.
  tide->ShowCancelled();
  EXPECT_EQ(tide->Status()->text(), "  Cancelled::");
  EXPECT_FALSE(tide->Bar()->isVisible());
  // A block that was under way when the cancel came changes nothing.
  tide->ShowProgress(1, 2, "  Downloading: late");
  EXPECT_EQ(tide->Status()->text(), "  Cancelled::");
  ASSERT_TRUE(tide->CloseButton()->isVisible());
  EXPECT_TRUE(tide->CloseButton()->isEnabled());

  pulse->ShowFinished();
  EXPECT_EQ(pulse->Status()->text(), "  Finished ");
  EXPECT_TRUE(pulse->Bar()->isVisible());
  EXPECT_TRUE(pulse->CloseButton()->isVisible());
  // A row also works without a manager or parent; it is never shown, so just its text is checked.
  TDownloadRow failed(QString("9"), QString("Other"));
  failed.ShowFailed();
  EXPECT_EQ(failed.Status()->text(), "  Failed:: ");

  QSignalSpy doubled(manager, &TDownloadManager::RowDoubleClicked);
  // The double click lands on a label inside the row, yet the manager reports it with the id given
  // to AddRow.
  QTest::mouseDClick(pulse->Caption(), Qt::LeftButton);
  ASSERT_EQ(doubled.size(), 1);
  EXPECT_EQ(doubled[0][0].toString(), "1");

  // Removal may follow after the click has returned, so the test waits for it. The tide pointer
  // must not be used from here on; the row is looked up by id.
  QTest::mouseClick(tide->CloseButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return manager->Rows().size() == 1; }));
  EXPECT_EQ(manager->Row("2"), nullptr);
  EXPECT_EQ(manager->Row("1"), pulse);
}

} // namespace
