// "My Pictures" driven offscreen: real folders and photos, real settings,
// thumbnails from the real loader threads, mouse and key events on the real
// views and pixel probes of what they show.

#include "ExplorerTestFolder.h"
#include "media/MessageBox.h"
#include "support/ExifJpeg.h"
#include "support/TestApp.h"
#include "ui/DialogService.h"
#include "ui/explorer/PathMenu.h"
#include "ui/explorer/PhotoDrag.h"
#include "ui/explorer/PopupButton.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/explorer/TFileViewTab.h"
#include "ui/explorer/TImagePropertiesDialog.h"
#include "ui/explorer/TImageView.h"
#include "ui/explorer/TLibraryPage.h"
#include "ui/explorer/TPicturesPage.h"
#include "ui/explorer/TProjectsPage.h"
#include "ui/explorer/TThumbnailView.h"
#include "ui/explorer/ThumbnailCache.h"
#include "ui/explorer/ThumbnailModel.h"

#include <QAccessible>
#include <QAction>
#include <QBuffer>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <memory>

namespace {

// Answers every question as the test says and remembers what was asked.
class tScriptedBoxC : public IMessageBox {
public:
  // Puts itself in place as the current box for its lifetime. The destructor sets null rather than
  // the box that was there before, so two of these must not overlap.
  explicit tScriptedBoxC(tMessageAnswerE rAnswer) : fAnswer(rAnswer) { SetCurrentMessageBox(this); }
  ~tScriptedBoxC() override { SetCurrentMessageBox(nullptr); }
  void ShowMessage(const QString &rText) override { fShown << rText; }
  tMessageAnswerE Ask(const QString &rCaption, const QString &rText, tMessageIconE rIcon,
                      tMessageButtonsE rButtons) override {
    // Caption and text go into one string joined by a bar, so a single comparison checks both.
    fAsked << rCaption + QLatin1Char('|') + rText;
    // Unlike fAsked, which grows with each question, the icon and buttons hold the last question's
    // values only.
    fIcon = rIcon;
    fButtons = rButtons;
    return fAnswer;
  }
  tMessageAnswerE fAnswer;
  QStringList fShown, fAsked;
  tMessageIconE fIcon{};
  tMessageButtonsE fButtons{};
};

// Delivers one mouse event straight to the widget, and returns once it has been handled. rAt is in
// rTo's own coordinates. rButton is the button that caused the event and rHeld the buttons down
// after it: a press is Left/Left, a drag move NoButton/Left, a release Left/NoButton.
void SendMouse(QWidget *rTo, QEvent::Type rType, QPoint rAt, Qt::MouseButton rButton,
               Qt::MouseButtons rHeld) {
  QMouseEvent event(rType, QPointF(rAt), QPointF(rTo->mapToGlobal(rAt)), rButton, rHeld,
                    Qt::NoModifier);
  QApplication::sendEvent(rTo, &event);
}

// Gives each test a fresh settings and folder world, a thumbnail cache and a frame that is not yet
// shown. fWorld is declared first, so it is built before the frame and outlives it.
class ExplorerPicturesTest : public ::testing::Test {
protected:
  void SetUp() override {
    fCache = std::make_unique<tThumbnailCacheC>(2);
    // The frame gets a plain pointer to the cache; the fixture stays the owner of both.
    fFrame = std::make_unique<TExplorerFrame>(nullptr, fCache.get());
    fFrame->resize(1000, 600);
    fPage = fFrame->PicturesPage();
  }
  void TearDown() override {
    // The frame goes first because it was given a pointer to the cache; the other order would
    // leave it pointing at a deleted object.
    fFrame.reset();
    fCache.reset();
  }
  // Selects a folder and processes events until the gallery's model is done. Only the gallery is
  // waited for: the file view lists on its own, so tests that read it wait for its entries as
  // well. A failed ASSERT here leaves this helper only, and the calling test runs on.
  void ShowFolder(const QString &rFolder) {
    fPage->SelectFolder(rFolder);
    ASSERT_TRUE(testapp::WaitUntil([&] { return fPage->Gallery()->Thumbnails()->AllDone(); }));
  }
  // The used photos in the order of their rows, which is the order the user sees.
  QStringList UsedPaths() const {
    QStringList paths;
    const tThumbnailModelC *used = fPage->UsedImages()->Thumbnails();
    for (int i = 0; i < used->rowCount(); ++i)
      paths << used->PathAt(i);
    return paths;
  }

  tExplorerWorldC fWorld;
  std::unique_ptr<tThumbnailCacheC> fCache;
  std::unique_ptr<TExplorerFrame> fFrame;
  TPicturesPage *fPage = nullptr;
};

// Runs on a frame whose ConnectService has not been called, so the library pages and the folder
// menu show their unconnected, empty state.
TEST_F(ExplorerPicturesTest, FrameOpensItsGroupsAndLibraryPagesAreNotConnected) {
  const QString captions[] = {"Select Music", "Choose Pictures", "My Saved Projects",
                              "Quick-Start Templates"};
  fFrame->show();
  // The order ends with 1, "Choose Pictures", which leaves the pictures group open. The numbers
  // are cast to tGroupE and also index captions, so both must keep the same order.
  for (int i : {0, 2, 3, 1}) {
    QAbstractButton *button = fFrame->GroupButton(TExplorerFrame::tGroupE(i));
    EXPECT_EQ(button->text(), captions[i]);
    EXPECT_EQ(button->accessibleName(), captions[i]);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(fFrame->CurrentGroup(), i);
    EXPECT_TRUE(button->isChecked());
  }
  EXPECT_EQ(fFrame->MusicPage()->StateText(), "Not connected to the library");
  EXPECT_EQ(fFrame->TemplatesPage()->StateText(), "Not connected to the library");
  EXPECT_FALSE(fFrame->MusicPage()->IsConnected());
  QStringList tabs;
  for (int i = 0; i < fPage->Tabs()->count(); ++i)
    tabs << fPage->Tabs()->tabText(i);
  EXPECT_EQ(tabs, (QStringList{"Gallery", "File View", "Previously Used Images"}));
  // An empty history is still one action: the placeholder text stands in the menu, so a count of 1
  // does not mean one folder.
  EXPECT_EQ(fPage->FoldersMenu()->actions().size(), 1);
  EXPECT_EQ(fPage->FoldersMenu()->actions().first()->text(), "No Folders....");
  // With no photo selected the panes hold their bare labels; a selection adds the value after the
  // colon.
  EXPECT_EQ(fPage->StatusTexts(), (QStringList{"File:", "Size:", "Modified:", "Type:"}));
  EXPECT_EQ(fPage->ClearButton()->accessibleName(), "Clear Stored");
  EXPECT_EQ(fPage->Gallery()->accessibleName(), "Gallery");
}

TEST_F(ExplorerPicturesTest, SetUpFoldersPointsTheTreeAtTheStoredFolderOnlyWhenItExists) {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The expected fallback must lie inside the test's own home folder. Without this check a wrong
  // setup would compare against, and list, the pictures of whoever runs the test.
  ASSERT_EQ(pictures, fWorld.Path("home/Pictures"));
  const QString kept = fWorld.Folder("kept");
  // A stored folder that exists is kept; a missing one and an empty string both fall back to the
  // pictures folder.
  const struct {
    QString fStored;
    QString fExpected;
  } cases[] = {{kept, kept}, {fWorld.Path("gone"), pictures}, {QString(), pictures}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fStored.toStdString());
    // The setting has to be written before SetUpFolders, which takes the start folder from it.
    // Each case builds its own frame, so nothing carries over from the case before.
    fWorld.WriteString("StoredImagesFolder", c.fStored);
    TExplorerFrame frame(nullptr, fCache.get());
    frame.SetUpFolders();
    TPicturesPage *page = frame.PicturesPage();
    EXPECT_EQ(page->Folder(), c.fExpected);
    EXPECT_EQ(page->Tree()->currentIndex().data(QFileSystemModel::FilePathRole).toString(),
              c.fExpected);
    // The folder in use is also what the store holds afterwards: in the "gone" case the missing
    // path has been replaced by the pictures folder. cleanPath evens out spelling such as a
    // trailing slash.
    EXPECT_EQ(QDir::cleanPath(fWorld.ReadString("StoredImagesFolder")), c.fExpected);
    EXPECT_EQ(page->FileView()->Folder(), c.fExpected);
  }
}

// The file view must show photos and folders, the gallery photos only, and neither an archive,
// whatever the case of its extension.
TEST_F(ExplorerPicturesTest, ListsPhotosAndFoldersButNeverZipArchives) {
  const QString folder = fWorld.Folder("mixed");
  fWorld.Photo("mixed/c.jpg", Qt::red);
  fWorld.Photo("mixed/D.JPG", Qt::green);
  fWorld.File("mixed/a.ZIP", "PK");
  fWorld.File("mixed/b.zip", "PK");
  fWorld.File("mixed/e.Zip", "PK");
  fWorld.File("mixed/notes.txt");
  fWorld.Folder("mixed/sub");
  ShowFolder(folder);
  // Waits for at least three entries, not exactly three: an archive listed by mistake then fails
  // the comparison below, where the names can be seen, and not a timeout here.
  ASSERT_TRUE(testapp::WaitUntil([&] { return fPage->FileView()->Entries().size() >= 3; }));
  // Gives an unwanted entry that arrives late the time to turn up before the lists are read.
  testapp::ProcessFor(100);
  QStringList entries = fPage->FileView()->Entries();
  // The file view's order is not under test here, so its names are sorted. The gallery's names
  // below are compared as they come: "c.jpg" must precede "D.JPG", although by character code 'D'
  // (68) comes before 'c' (99).
  entries.sort(Qt::CaseInsensitive);
  EXPECT_EQ(entries, (QStringList{"c.jpg", "D.JPG", "sub"}));
  QStringList gallery;
  for (int i = 0; i < fPage->Gallery()->Thumbnails()->rowCount(); ++i)
    gallery << QFileInfo(fPage->Gallery()->Thumbnails()->PathAt(i)).fileName();
  EXPECT_EQ(gallery, (QStringList{"c.jpg", "D.JPG"}));
  // Bare names are passed, without a folder, so the answer rests on the name and its mixed-case
  // extension.
  for (const QString &name : {"a.ZIP", "b.zip", "x.zIP"})
    EXPECT_FALSE(IsListedPhoto(name)) << name.toStdString();
  EXPECT_TRUE(IsListedPhoto("x.JpG"));
}

// Checks the gallery by its pixels: each cell must hold enough pixels of its photo's colour to
// account for the whole thumbnail.
TEST_F(ExplorerPicturesTest, GalleryShowsEachPhotoAndSelectsTheFirst) {
  const QString folder = fWorld.Folder("colours");
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  fWorld.Photo("colours/1.jpg", colours[0], {400, 300});
  fWorld.Photo("colours/2.jpg", colours[1], {300, 400});
  fWorld.Photo("colours/3.jpg", colours[2], {40, 30});
  fFrame->show();
  ShowFolder(folder);
  TThumbnailView *gallery = fPage->Gallery();
  // Listing alone selects the first photo, and that selection is written to the settings without a
  // click.
  EXPECT_EQ(gallery->SelectedPath(), QDir(folder).filePath("1.jpg"));
  EXPECT_EQ(QDir::cleanPath(fWorld.ReadString("StoredSelectedImage")),
            QDir(folder).filePath("1.jpg"));
  gallery->clearSelection(); // the selection colour would tint the probe
  testapp::ProcessFor(50);
  // The grab is read with the view's own coordinates, which matches pixel for pixel at a device
  // pixel ratio of 1. The cells must also lie inside the viewport, or the probe would read outside
  // the image.
  const QImage shown = gallery->viewport()->grab().toImage();
  for (int i = 0; i < 3; ++i) {
    const QImage thumb = gallery->Thumbnails()->ThumbnailAt(i);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_LE(thumb.width(), tThumbnailCacheC::kBox.width());
    EXPECT_LE(thumb.height(), tThumbnailCacheC::kBox.height());
    // The cell shows the whole thumbnail in the photo's colour.
    const QRect cell = gallery->visualRect(gallery->model()->index(i, 0));
    // Counts the pixels within 40 of the photo's colour on each channel, since JPEG and scaling
    // shift colours a little. A cell may be larger than its thumbnail, so the count is held
    // against the thumbnail's area: 160 x 120 is 19200 pixels, of which nine tenths, 17280, must
    // match.
    int matching = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x) {
        const QColor c = shown.pixelColor(x, y);
        matching += std::abs(c.red() - colours[i].red()) < 40 &&
                    std::abs(c.green() - colours[i].green()) < 40 &&
                    std::abs(c.blue() - colours[i].blue()) < 40;
      }
    EXPECT_GE(matching, thumb.width() * thumb.height() * 9 / 10) << i;
  }
  // Photos shrink to a height of 120 and keep their shape: 400 x 300 times 0.4 gives 160 x 120,
  // and 300 x 400 times 0.3 gives 90 x 120. The 40 x 30 photo is already small and is not
  // enlarged.
  EXPECT_EQ(gallery->Thumbnails()->ThumbnailAt(0).size(), QSize(160, 120));
  EXPECT_EQ(gallery->Thumbnails()->ThumbnailAt(1).size(), QSize(90, 120));
  EXPECT_EQ(gallery->Thumbnails()->ThumbnailAt(2).size(), QSize(40, 30));
}

// The thumbnail views switch between a grid and a single row by the height they get. The last case
// repeats the first, so the way back to the grid is tested too.
TEST_F(ExplorerPicturesTest, ThumbnailViewsUseWholeColumnsOrOneLowRow) {
  const QString folder = fWorld.Folder("many");
  for (int i = 0; i < 12; ++i)
    fWorld.Photo(QStringLiteral("many/%1.jpg").arg(i, 2, 10, QLatin1Char('0')), Qt::gray);
  fFrame->show();
  ShowFolder(folder);
  TThumbnailView *gallery = fPage->Gallery();
  const struct {
    int fFrameHeight;
    bool fSingleRow;
  } cases[] = {{600, false}, {260, true}, {600, false}};
  for (const auto &c : cases) {
    fFrame->resize(1000, c.fFrameHeight);
    testapp::ProcessFor(50);
    const int tabHeight = fPage->Tabs()->widget(0)->height();
    SCOPED_TRACE(tabHeight);
    // Checks the test's own premise: the frame heights must put the tab on the intended side of
    // the limit. If other fonts or styles moved it across, the test stops here and the layout
    // checks don't mislead.
    ASSERT_EQ(tabHeight <= TThumbnailView::kSingleRowHeight, c.fSingleRow);
    EXPECT_EQ(gallery->IsSingleRow(), c.fSingleRow);
    // The used images are on a tab that is not in front, yet must have switched as well.
    EXPECT_EQ(fPage->UsedImages()->IsSingleRow(), c.fSingleRow);
    QList<int> xs, ys;
    for (int i = 0; i < 12; ++i) {
      const QRect cell = gallery->visualRect(gallery->model()->index(i, 0));
      xs << cell.x();
      ys << cell.y();
    }
    if (c.fSingleRow) {
      // All twelve cells share one y, so nothing has wrapped to a second row.
      EXPECT_EQ(ys.count(ys.first()), 12);
    } else {
      // The division drops the rest: a viewport three and a half cells wide has three columns.
      const int columns = gallery->viewport()->width() / TThumbnailView::kCell;
      ASSERT_GT(columns, 1);
      // The cells that share the first one's y make up the first row. Item number "columns" is
      // then the first of the second row and must start at the same x as item 0. This needs more
      // photos than columns, which twelve provide at this frame width.
      EXPECT_EQ(ys.count(ys.first()), columns);
      EXPECT_EQ(xs[columns], xs[0]);
      EXPECT_EQ(xs[1] - xs[0], TThumbnailView::kCell);
    }
  }
}

// Sends raw press, move and release events to the viewport and watches which of them start a drag,
// then checks what the drag carries.
TEST_F(ExplorerPicturesTest, DragFromAThumbnailCarriesThePhotoOnlyPastTenPixels) {
  const QString folder = fWorld.Folder("drag");
  fWorld.Photo("drag/a.jpg", Qt::red, {400, 300});
  fFrame->show();
  ShowFolder(folder);
  TThumbnailView *gallery = fPage->Gallery();
  QWidget *surface = gallery->viewport();
  testapp::ProcessFor(50); // the view lays its items out
  const QRect cell = gallery->visualRect(gallery->model()->index(0, 0));
  // The offset of 40, 30 inside the cell comes back in the hot spot check at the end, so both must
  // change together.
  const QPoint start = cell.topLeft() + QPoint(40, 30);

  QList<QDrag *> started;
  QString carried, carriedUri;
  QSize dragImage;
  QPoint hotSpot;
  QDrag *keptByFrame = nullptr;
  // What the test needs is copied while the signal is handled, because the drag object may be
  // deleted once the drag is over. Afterwards the stored QDrag pointers are only compared, never
  // followed. The timer is set here so that it can fire inside the drag's own event loop, which
  // would otherwise wait for a user.
  QObject::connect(fPage, &TPicturesPage::PhotoDragStarted, fPage, [&](QDrag *rDrag) {
    started << rDrag;
    carried = PhotoPathOf(rDrag->mimeData());
    const QList<QUrl> urls = rDrag->mimeData()->urls();
    carriedUri = urls.isEmpty() ? QString() : urls.first().toLocalFile();
    dragImage = rDrag->pixmap().size();
    hotSpot = rDrag->hotSpot();
    keptByFrame = fFrame->CurrentDrag();
    // Whatever the platform does with the drag, it ends here.
    QTimer::singleShot(20, [] {
      if (QWidget *focus = QApplication::focusWidget())
        QTest::keyClick(focus, Qt::Key_Escape);
      else
        QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape);
    });
  });

  // Within ten pixels (straight line: 6,8 is exactly 10) nothing starts.
  SendMouse(surface, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  SendMouse(surface, QEvent::MouseMove, start + QPoint(6, 8), Qt::NoButton, Qt::LeftButton);
  SendMouse(surface, QEvent::MouseButtonRelease, start + QPoint(6, 8), Qt::LeftButton,
            Qt::NoButton);
  EXPECT_TRUE(started.isEmpty());
  // A release before the move cancels too.
  SendMouse(surface, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  // After this release the next move, 30 pixels off and well past the limit, arrives with no
  // button held and must start nothing.
  SendMouse(surface, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
  SendMouse(surface, QEvent::MouseMove, start + QPoint(30, 0), Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(started.isEmpty());

  SendMouse(surface, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  // 7, 8 is the first step past the limit: the square root of 49 + 64 is about 10.6, against
  // exactly 10 for 6, 8.
  SendMouse(surface, QEvent::MouseMove, start + QPoint(7, 8), Qt::NoButton, Qt::LeftButton);
  testapp::ProcessFor(100);
  ASSERT_EQ(started.size(), 1);
  // The photo travels in two forms, as the path PhotoPathOf reads and as a file URL, and both must
  // name the same file.
  EXPECT_EQ(carried, QDir(folder).filePath("a.jpg"));
  EXPECT_EQ(carriedUri, QDir(folder).filePath("a.jpg"));
  EXPECT_EQ(dragImage, QSize(176, 132));
  // The pointer keeps its relative place on the picture, so the press offset is scaled from the
  // cell to the drag image. In a cell 160 wide, 40 * 176 / 160 would give 44.
  EXPECT_EQ(hotSpot, QPoint(40 * 176 / cell.width(), 30 * 132 / cell.height()));
  EXPECT_EQ(keptByFrame, started.first());
}

// The stored photos and their times are two parallel lists, read when the frame connects.
TEST_F(ExplorerPicturesTest, UsedImagesAtStartNeedBothListsAndSkipMissingPhotos) {
  const QString a = fWorld.Photo("a.jpg", Qt::red);
  const QString b = fWorld.Photo("b.jpg", Qt::green);
  const QString gone = fWorld.Path("gone.jpg");
  // Photos without times show nothing, yet Clear is enabled because something is stored. With both
  // lists the rows appear in reverse of the stored order and the missing file is left out.
  const struct {
    QStringList fImages;
    QStringList fTimes;
    QStringList fShown;
    bool fClearEnabled;
  } cases[] = {
      {{a, b}, {}, {}, true},
      {{a, gone, b}, {"t1", "t2", "t3"}, {b, a}, true},
      {{}, {}, {}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fImages.join(',').toStdString());
    fWorld.WriteList("PreviousImages", c.fImages);
    fWorld.WriteList("ImageHistory", c.fTimes);
    TExplorerFrame frame(nullptr, fCache.get());
    frame.ConnectService();
    TThumbnailView *used = frame.PicturesPage()->UsedImages();
    ASSERT_TRUE(testapp::WaitUntil([&] { return used->Thumbnails()->AllDone(); }));
    QStringList shown;
    for (int i = 0; i < used->Thumbnails()->rowCount(); ++i)
      shown << used->Thumbnails()->PathAt(i);
    EXPECT_EQ(shown, c.fShown);
    EXPECT_EQ(frame.PicturesPage()->ClearButton()->isEnabled(), c.fClearEnabled);
    if (!c.fShown.isEmpty()) {
      const QModelIndex first = used->model()->index(0, 0);
      // b is third in the stored list and keeps the third time although the photo before it is
      // skipped. Pairing the times after dropping "gone" would have given it "t2".
      EXPECT_EQ(first.data().toString(), QDir::toNativeSeparators(b) + "\nt3");
      EXPECT_EQ(first.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
    }
  }
}

// Runs the same click with each answer: Cancel must leave the store, the row and the button as
// they were, and OK must clear all three.
TEST_F(ExplorerPicturesTest, ClearStoredAsksAndOnlyOkForgets) {
  const QString a = fWorld.Photo("a.jpg", Qt::red);
  for (const tMessageAnswerE answer : {tMessageAnswerE::eCancel, tMessageAnswerE::eOk}) {
    const bool ok = answer == tMessageAnswerE::eOk;
    SCOPED_TRACE(ok);
    // Both lists are written anew for each answer and before ConnectService, which reads them.
    fWorld.WriteList("PreviousImages", {a});
    fWorld.WriteList("ImageHistory", {"when"});
    TExplorerFrame frame(nullptr, fCache.get());
    frame.resize(900, 600);
    frame.show();
    frame.ConnectService();
    TPicturesPage *page = frame.PicturesPage();
    page->Tabs()->setCurrentIndex(2);
    // A click on a disabled button does nothing, so the button must have been enabled before it is
    // clicked.
    ASSERT_TRUE(testapp::WaitUntil([&] { return page->ClearButton()->isEnabled(); }));
    // Ask answers at once, without an event loop, so the results can be checked as soon as the
    // click returns.
    tScriptedBoxC box(answer);
    QTest::mouseClick(page->ClearButton(), Qt::LeftButton);
    ASSERT_EQ(box.fAsked.size(), 1);
    EXPECT_EQ(box.fAsked.first(), "Delete Previous Image History|Are you sure you want to clear "
                                  "the previous used History List?");
    EXPECT_EQ(box.fIcon, tMessageIconE::eWarning);
    EXPECT_EQ(box.fButtons, tMessageButtonsE::eOkCancel);
    // OK removes the values themselves; an empty list left in the settings would not pass.
    EXPECT_EQ(fWorld.ValueExists("PreviousImages"), !ok);
    EXPECT_EQ(fWorld.ValueExists("ImageHistory"), !ok);
    EXPECT_EQ(page->UsedImages()->Thumbnails()->rowCount(), ok ? 0 : 1);
    EXPECT_EQ(page->ClearButton()->isEnabled(), !ok);
  }
}

// The editor installs the dialog service's box: the question reaches the
// service, where a script or the real message box answers it, and only OK
// forgets.
TEST_F(ExplorerPicturesTest, ClearStoredAsksThroughTheEditorsDialogService) {
  const QString a = fWorld.Photo("a.jpg", Qt::red);
  // fAnswer counts only in the scripted cases and fHit only in the others. NoButton in an
  // unscripted case stands for the Escape key.
  const struct {
    const char *fName;
    bool fScripted;
    ui::tAnswerE fAnswer;             // the script's
    QMessageBox::StandardButton fHit; // on the real box; none: Escape
    bool fCleared;
  } cases[] = {
      {"script says OK", true, ui::tAnswerE::eOk, QMessageBox::NoButton, true},
      {"script says Cancel", true, ui::tAnswerE::eCancel, QMessageBox::NoButton, false},
      {"OK clicked", false, {}, QMessageBox::Ok, true},
      {"Cancel clicked", false, {}, QMessageBox::Cancel, false},
      {"Escape", false, {}, QMessageBox::NoButton, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    fWorld.WriteList("PreviousImages", {a});
    fWorld.WriteList("ImageHistory", {"when"});
    TExplorerFrame frame(nullptr, fCache.get());
    frame.resize(900, 600);
    frame.show();
    frame.ConnectService();
    TPicturesPage *page = frame.PicturesPage();
    page->Tabs()->setCurrentIndex(2);
    ASSERT_TRUE(testapp::WaitUntil([&] { return page->ClearButton()->isEnabled(); }));

    // The box and the script are set per case, because the script refers to the case's own answer
    // and request list.
    ui::tDialogMessageBoxC box(&frame);
    SetCurrentMessageBox(&box);
    QList<ui::tDialogRequestR> requests;
    if (c.fScripted)
      ui::tDialogServiceC::SetScript([&](const ui::tDialogRequestR &rRequest) {
        requests << rRequest;
        return ui::tDialogAnswerR{c.fAnswer, {}};
      });
    // Undoes both settings at the end of each case, also when an ASSERT leaves the test early. It
    // is declared after box and requests and is therefore destroyed before them, so neither the
    // script nor the current box can outlive what it refers to.
    struct tRestoreR {
      ~tRestoreR() {
        ui::tDialogServiceC::SetScript(nullptr);
        SetCurrentMessageBox(nullptr);
      }
    } restore;
    // The real box is answered with a real click or key once it shows.
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // The click on Clear does not return while the real box is open, so the answer has to come
    // from a timer that runs inside the box's event loop.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      // The box may not be up yet, or another window may be modal; the timer then simply tries
      // again 10 ms later.
      if (!shown || !shown->isVisible())
        return;
      // Stopped before answering, so no later tick can answer twice. The stopped timer is also the
      // proof, checked below, that a box was found.
      answer.stop();
      // The box's properties are copied before it is answered, since it may be gone once the click
      // returns.
      title = shown->windowTitle();
      text = shown->text();
      icon = shown->icon();
      buttons = shown->standardButtons();
      if (c.fHit != QMessageBox::NoButton)
        QTest::mouseClick(shown->button(c.fHit), Qt::LeftButton);
      else
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    if (!c.fScripted)
      answer.start();

    QTest::mouseClick(page->ClearButton(), Qt::LeftButton);
    if (c.fScripted) {
      ASSERT_EQ(requests.size(), 1);
      const ui::tDialogRequestR &request = requests.first();
      EXPECT_EQ(request.fKind, ui::tDialogKindE::eQuestion);
      // Puts the request's caption and text into the same variables the timer fills, so one pair
      // of checks below serves both ways of answering.
      title = request.fCaption;
      text = request.fText;
      EXPECT_EQ(request.fIcon, tMessageIconE::eWarning);
      EXPECT_EQ(request.fButtons, tMessageButtonsE::eOkCancel);
      EXPECT_TRUE(request.fWithCancel);
    } else {
      // Had no box appeared, the click would have returned with the timer still running.
      EXPECT_FALSE(answer.isActive()); // the box was shown and answered
      EXPECT_EQ(icon, QMessageBox::Warning);
      EXPECT_EQ(buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }
    EXPECT_EQ(title, "Delete Previous Image History");
    EXPECT_EQ(text, "Are you sure you want to clear the previous used History List?");
    EXPECT_EQ(fWorld.ValueExists("PreviousImages"), !c.fCleared);
    EXPECT_EQ(fWorld.ValueExists("ImageHistory"), !c.fCleared);
    EXPECT_EQ(page->UsedImages()->Thumbnails()->rowCount(), c.fCleared ? 0 : 1);
    EXPECT_EQ(page->ClearButton()->isEnabled(), !c.fCleared);
  }
}

// Remembering a photo feeds two lists, the menu of folders and the used images, and neither may
// gain a second entry for a photo or folder it already has.
TEST_F(ExplorerPicturesTest, RememberImageFillsTheMenuAndTheUsedImages) {
  // Sixty letters make the path too wide for the menu, which forces the shortening checked below.
  const QString longFolder = fWorld.Folder(QString(60, QLatin1Char('n')) + "/deep");
  const QString photo = fWorld.Photo(QString(60, QLatin1Char('n')) + "/deep/p.jpg", Qt::red);
  const QString other = fWorld.Photo("o.jpg", Qt::green);
  fFrame->RememberImage(photo);
  fFrame->RememberImage(other);
  fFrame->RememberImage(photo);
  QMenu *menu = fPage->FoldersMenu();
  // Three calls but two folders: the repeated photo adds none.
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(PathOfMenuItem(menu, 0), QDir::toNativeSeparators(longFolder + "/"));
  // The text shown must fit the menu's width and so differs from the full path, which
  // PathOfMenuItem still returns. Code that needs the folder must use that and not the action's
  // text.
  const QFontMetrics metrics(menu->font());
  EXPECT_LE(metrics.horizontalAdvance(menu->actions().first()->text()), kPathMenuWidth);
  EXPECT_NE(menu->actions().first()->text(), PathOfMenuItem(menu, 0));
  // Remembering photo a second time neither adds a row nor moves it to the front: other stays
  // first.
  EXPECT_EQ(UsedPaths(), (QStringList{other, photo}));

  // Choosing a folder shows it.
  menu->actions().first()->trigger();
  EXPECT_EQ(fPage->Folder(), longFolder);

  // Enter in the gallery counts as using the selected photo.
  ShowFolder(fWorld.Folder("."));
  fFrame->show();
  fPage->Gallery()->setFocus();
  fPage->Gallery()->SelectPath(other);
  QTest::keyClick(fPage->Gallery(), Qt::Key_Return);
  EXPECT_EQ(UsedPaths(), (QStringList{other, photo}));

  // While the store cannot be opened the menu keeps what it shows.
  QFile blocker(fWorld.Path("blocker"));
  // An ordinary file stands where the settings file's folder should be, so "blocker/settings.ini"
  // cannot be created or opened.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  tExplorerHistoryC::Flush();
  SetSettingsFile(fWorld.Path("blocker/settings.ini"));
  fWorld.Folder("x");
  // A photo in a new folder would normally give the menu a third entry; with no store to write to,
  // it stays at two.
  fFrame->RememberImage(fWorld.Photo("x/new.jpg", Qt::blue));
  EXPECT_EQ(menu->actions().size(), 2);
}

// Follows one selection through the page: from the gallery to the file list, the status panes and
// the single image view.
TEST_F(ExplorerPicturesTest, FileViewSelectionFillsStatusPanesAndFollowsTheGallery) {
  const QString folder = fWorld.Folder("files");
  fWorld.Photo("files/a.jpg", Qt::red);
  const QString b = fWorld.Photo("files/b.jpg", Qt::blue, {200, 100});
  fFrame->show();
  ShowFolder(folder);
  TFileViewTab *files = fPage->FileView();
  // ShowFolder has waited for the gallery only, so the file view's own listing is awaited here.
  ASSERT_TRUE(testapp::WaitUntil([&] { return files->Entries().size() == 2; }));
  // The first entry is selected when the folder is listed.
  ASSERT_TRUE(testapp::WaitUntil([&] { return !files->SelectedPath().isEmpty(); }));
  EXPECT_EQ(files->SelectedPath(), QDir(folder).filePath("a.jpg"));
  // A thumbnail chosen in the gallery is chosen in the list too.
  fPage->Gallery()->SelectPath(b);
  EXPECT_EQ(files->SelectedPath(), b);
  const QStringList status = fPage->StatusTexts();
  EXPECT_EQ(status[0], "File: b.jpg");
  // The expected texts are built with the same locale and MIME database calls from the file
  // itself, so the test does not depend on the machine's language.
  EXPECT_EQ(status[1], "Size: " + QLocale().formattedDataSize(QFileInfo(b).size()));
  EXPECT_EQ(status[2],
            "Modified: " + QLocale().toString(QFileInfo(b).lastModified(), QLocale::ShortFormat));
  EXPECT_EQ(status[3], "Type: " + QMimeDatabase().mimeTypeForFile(b).comment());
  // The picture may arrive after the selection, so it is waited for, while the path and the panes
  // are set by then.
  ASSERT_TRUE(testapp::WaitUntil([&] { return !files->ImageView()->Picture().isNull(); }));
  EXPECT_EQ(files->ImageView()->Path(), b);

  // "View" switches the list's look; "Report" at start.
  EXPECT_EQ(files->View(), TFileViewTab::eReport);
  const QList<QAction *> views = files->ViewButton()->menu()->actions();
  QStringList texts;
  for (QAction *view : views)
    texts << view->text();
  EXPECT_EQ(texts, (QStringList{"Large Icons", "Small Icons", "List", "Report"}));
  // Changing the look of the list must not lose the selected photo.
  views[0]->trigger();
  EXPECT_EQ(files->View(), TFileViewTab::eLargeIcons);
  EXPECT_EQ(files->SelectedPath(), b);
}

// The same drag as from a thumbnail, but started on the large picture in the file view.
TEST_F(ExplorerPicturesTest, DragFromTheSingleImageViewUsesTheShownPicture) {
  const QString folder = fWorld.Folder("single");
  const QString photo = fWorld.Photo("single/a.jpg", Qt::red, {400, 300});
  fFrame->show();
  ShowFolder(folder);
  fPage->Tabs()->setCurrentWidget(fPage->FileView());
  TImageView *view = fPage->FileView()->ImageView();
  // The drag image is made from the picture shown, so it must be loaded before the press.
  ASSERT_TRUE(testapp::WaitUntil([&] { return !view->Picture().isNull(); }));
  testapp::ProcessFor(50);
  QString carried;
  QImage picture;
  QObject::connect(view, &TImageView::PhotoDragStarted, view, [&](QDrag *rDrag) {
    carried = PhotoPathOf(rDrag->mimeData());
    picture = rDrag->pixmap().toImage();
    QTimer::singleShot(20, [] { QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape); });
  });
  const QPoint centre = view->rect().center();
  SendMouse(view, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
  // Eleven pixels to the side is just over the ten a drag needs.
  SendMouse(view, QEvent::MouseMove, centre + QPoint(11, 0), Qt::NoButton, Qt::LeftButton);
  testapp::ProcessFor(100);
  EXPECT_EQ(carried, photo);
  // The size is asserted first because the probes below read fixed positions that must lie inside
  // the image.
  ASSERT_EQ(picture.size(), QSize(176, 132));
  // Stretched over the whole drag image: red to its corners.
  EXPECT_GT(qRed(picture.pixel(2, 2)), 180);
  // 173, 129 is two pixels in from the last pixel, 175, 131, as 2, 2 is from the first. A limit of
  // 180 leaves room for what JPEG and scaling do to full red.
  EXPECT_GT(qRed(picture.pixel(173, 129)), 180);
}

// The dialog is only constructed, never shown: its fields must be filled by then.
TEST_F(ExplorerPicturesTest, ImagePropertiesShowsFileAndPictureFacts) {
  fWorld.Folder("props");
  const QString taken = fWorld.Path("props/taken.jpg");
  QImage yellow(120, 80, QImage::Format_RGB32);
  yellow.fill(Qt::yellow);
  fWorld.File("props/taken.jpg", JpegWithExif(yellow, 90, {"2021:07:15 13:45:10", 0, QImage()}));
  const QString plain = fWorld.Photo("props/plain.jpg", Qt::red, {33, 22});
  const QLocale locale;
  // The date taken comes from the photo's EXIF data. The plain photo has none, so the field stays
  // empty and does not fall back to the file's time.
  const struct {
    QString fPath;
    QString fDimensions;
    QString fTaken;
  } cases[] = {
      {taken, "120 x 80 pixels",
       locale.toString(QDateTime(QDate(2021, 7, 15), QTime(13, 45, 10)), QLocale::ShortFormat)},
      {plain, "33 x 22 pixels", QString()},
  };
  for (const auto &c : cases) {
    TImagePropertiesDialog dialog(c.fPath);
    EXPECT_EQ(dialog.Field("Name"), QFileInfo(c.fPath).fileName());
    EXPECT_EQ(dialog.Field("Folder"), QDir::toNativeSeparators(fWorld.Path("props")));
    // The exact number of bytes with the locale's separators, unlike the rounded size in the
    // status pane.
    EXPECT_EQ(dialog.Field("Size"), locale.toString(QFileInfo(c.fPath).size()) + " bytes");
    EXPECT_EQ(dialog.Field("Dimensions"), c.fDimensions);
    EXPECT_EQ(dialog.Field("Date Taken"), c.fTaken);
    EXPECT_EQ(dialog.Field("Modified"),
              locale.toString(QFileInfo(c.fPath).lastModified(), QLocale::ShortFormat));
  }
}

} // namespace

namespace {

// A click on a view's item with the modifiers held, as the mouse sends it.
void ClickItem(QAbstractItemView *rView, const QModelIndex &rAt,
               Qt::KeyboardModifiers rHeld = Qt::NoModifier) {
  // visualRect is in the viewport's coordinates, so the click goes to the viewport and not to the
  // view around it. The item must be scrolled into sight, or the point would miss it.
  QTest::mouseClick(rView->viewport(), Qt::LeftButton, rHeld, rView->visualRect(rAt).center());
}

// The red of the number's badge on a drag picture (no photo here is red).
bool IsBadge(QColor rColour) {
  // All three channels count: Qt::gray (160, 160, 164) passes on red but fails on green, and
  // Qt::darkMagenta (128, 0, 128) already fails on red.
  return rColour.red() > 150 && rColour.green() < 90 && rColour.blue() < 90;
}

// The photo lists of "My Pictures" that select several photos.
struct tPhotoListR {
  const char *fName;
  bool fFileView;
};
const tPhotoListR kPhotoLists[] = {{"gallery", false}, {"file view", true}};

// Runs the same checks on both photo lists. ShowSix must come first: it sets fFolder and fList, on
// which the other helpers rely.
class ExplorerSelectionTest : public ExplorerPicturesTest {
protected:
  // Six photos "a.jpg" to "f.jpg" shown in both lists; rList is brought up.
  void ShowSix(const tPhotoListR &rList) {
    fFolder = fWorld.Folder("six");
    const QColor colours[] = {Qt::darkGreen,  Qt::darkBlue, Qt::darkCyan,
                              Qt::darkYellow, Qt::gray,     Qt::darkMagenta};
    // Writes "a.jpg" for 0 to "f.jpg" for 5. A second call in the same test overwrites the same
    // files.
    for (int i = 0; i < 6; ++i)
      fWorld.Photo(QStringLiteral("six/%1.jpg").arg(QChar('a' + i)), colours[i], {80, 60});
    fFrame->show();
    ShowFolder(fFolder);
    TFileViewTab *files = fPage->FileView();
    // Counts photos only, because one test also puts a subfolder here, which the file view lists
    // too.
    ASSERT_TRUE(testapp::WaitUntil(
        [&] { return files->Entries().filter(QStringLiteral(".jpg")).size() == 6; }));
    // Only the file view is brought to the front here; the gallery is expected to be there
    // already, which is why the tests go back to tab 0 after each list.
    if (rList.fFileView)
      fPage->Tabs()->setCurrentWidget(files);
    // The cast gives both branches one common type, as the two views are different classes.
    fList =
        rList.fFileView ? files->ReportList() : static_cast<QAbstractItemView *>(fPage->Gallery());
    fList->setFocus();
    testapp::ProcessFor(100); // laid out, sorted
  }
  QString Photo(char rName) const {
    return QDir(fFolder).filePath(QStringLiteral("%1.jpg").arg(rName));
  }
  // Finds a photo's index in the list under test. The gallery goes by the row its thumbnail model
  // gives for the path, the file view asks its file system model directly. The cast needs that
  // model to be the view's own; with a proxy in between it would yield null.
  QModelIndex IndexOf(char rName) const {
    if (fList == fPage->Gallery())
      return fList->model()->index(fPage->Gallery()->Thumbnails()->RowOf(Photo(rName)), 0);
    return qobject_cast<QFileSystemModel *>(fList->model())->index(Photo(rName));
  }
  QStringList Selected() const {
    return fList == fPage->Gallery() ? fPage->Gallery()->SelectedPaths()
                                     : fPage->FileView()->SelectedPhotos();
  }
  // Turns a string of letters into full paths in the same order: "bdf" gives b.jpg, d.jpg and
  // f.jpg.
  QStringList Photos(const char *rNames) const {
    QStringList paths;
    for (const char *name = rNames; *name; ++name)
      paths << Photo(*name);
    return paths;
  }

  QString fFolder;
  QAbstractItemView *fList = nullptr;
};

// Click, Shift+click, Ctrl+click and Ctrl+A select as in a file manager; a
// drag from a selected photo carries the whole selection in the order shown,
// under a pile of thumbnails with their number; one photo keeps its picture.
TEST_F(ExplorerSelectionTest, SeveralPhotosAreSelectedAndDraggedInTheirShownOrder) {
  for (const tPhotoListR &list : kPhotoLists) {
    SCOPED_TRACE(list.fName);
    ShowSix(list);
    // Builds the selection step by step: b, then Shift to d gives b, c, d; Ctrl adds f, and Ctrl
    // on the selected c takes it out, which leaves b, d, f.
    ClickItem(fList, IndexOf('b'));
    ClickItem(fList, IndexOf('d'), Qt::ShiftModifier);
    EXPECT_EQ(Selected(), Photos("bcd"));
    ClickItem(fList, IndexOf('f'), Qt::ControlModifier);
    ClickItem(fList, IndexOf('c'), Qt::ControlModifier);
    EXPECT_EQ(Selected(), Photos("bdf"));

    QStringList carried, carriedUris;
    QImage picture;
    int drags = 0;
    const auto caught = [&](QDrag *rDrag) {
      ++drags;
      carried = PhotoPathsOf(rDrag->mimeData());
      // Emptied for each drag, since the handler runs twice in a pass and the URLs are appended.
      carriedUris.clear();
      for (const QUrl &url : rDrag->mimeData()->urls())
        carriedUris << url.toLocalFile();
      picture = rDrag->pixmap().toImage();
      QTimer::singleShot(20, [] {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : QApplication::activeWindow(), Qt::Key_Escape);
      });
    };
    QMetaObject::Connection watch =
        QObject::connect(fPage, &TPicturesPage::PhotoDragStarted, fPage, caught);
    // Presses on the middle of a photo and moves 12 pixels, past the ten-pixel limit. No release
    // is sent; the Escape from the timer above ends the drag while events are processed.
    const auto dragFrom = [&](char rName) {
      const QPoint at = fList->visualRect(IndexOf(rName)).center();
      SendMouse(fList->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
      SendMouse(fList->viewport(), QEvent::MouseMove, at + QPoint(12, 0), Qt::NoButton,
                Qt::LeftButton);
      testapp::ProcessFor(100);
    };
    // Pressed on the middle one of three: all three, in their order.
    dragFrom('d');
    // The press on d, already selected, must not have reduced the selection to d alone.
    ASSERT_EQ(drags, 1);
    EXPECT_EQ(carried, Photos("bdf"));
    EXPECT_EQ(carriedUris, Photos("bdf"));
    ASSERT_EQ(picture.size(), kDragImageSize);
    // The count's badge in the top right corner.
    EXPECT_TRUE(IsBadge(picture.pixelColor(kDragImageSize.width() - 6, 12)));

    // Ctrl+A takes every photo.
    QTest::keyClick(fList, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selected(), Photos("abcdef"));

    // A photo alone keeps the plain picture: no badge.
    ClickItem(fList, IndexOf('e'));
    EXPECT_EQ(Selected(), Photos("e"));
    dragFrom('e');
    ASSERT_EQ(drags, 2);
    EXPECT_EQ(carried, Photos("e"));
    EXPECT_FALSE(IsBadge(picture.pixelColor(kDragImageSize.width() - 6, 12)));
    // The handler refers to variables of this pass, while fPage lives on. Left connected, it would
    // run again in the next pass with references to variables that are gone.
    QObject::disconnect(watch);
    fPage->Tabs()->setCurrentIndex(0);
  }
}

// Return or Insert on the gallery or the file view asks the window to add
// the selected photos, in the order shown; folders are never among them.
TEST_F(ExplorerSelectionTest, ReturnOrInsertAsksToAddTheSelectedPhotos) {
  // The subfolder sits beside the photos in both passes, so the file view has an entry that is not
  // a photo.
  fWorld.Folder("six/sub");
  for (const tPhotoListR &list : kPhotoLists) {
    SCOPED_TRACE(list.fName);
    ShowSix(list);
    QSignalSpy added(fFrame.get(), &TExplorerFrame::OnAddPhotos);
    ClickItem(fList, IndexOf('e'));
    // e is clicked before a, but "ae" is expected below: the order is that of the list and not of
    // the clicks.
    ClickItem(fList, IndexOf('a'), Qt::ControlModifier);
    QTest::keyClick(fList, Qt::Key_Return);
    ClickItem(fList, IndexOf('c'));
    QTest::keyClick(fList, Qt::Key_Insert);
    // Key_Enter is the keypad's key and Key_Return the main one; both must add, as Insert does.
    // That makes three signals in all.
    QTest::keyClick(fList, Qt::Key_Enter);
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(added[0][0].toStringList(), Photos("ae"));
    EXPECT_EQ(added[1][0].toStringList(), Photos("c"));
    EXPECT_EQ(added[2][0].toStringList(), Photos("c"));
    if (list.fFileView) {
      // The subfolder alone: nothing to add.
      auto *model = qobject_cast<QFileSystemModel *>(fList->model());
      ClickItem(fList, model->index(QDir(fFolder).filePath("sub")));
      QTest::keyClick(fList, Qt::Key_Return);
      // The count stays at three: a selection without photos sends no signal at all, not one with
      // an empty list.
      EXPECT_EQ(added.size(), 3);
    }
    fPage->Tabs()->setCurrentIndex(0);
  }
}

// While a folder is listed the gallery shows a busy sign with a name a
// screen reader reads; it goes once every row is in.
TEST_F(ExplorerPicturesTest, TheGalleryShowsItIsListingUntilEveryPhotoIsIn) {
  const QString folder = fWorld.Folder("busy");
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  for (int i = 0; i < 300; ++i)
    ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("p%1.jpg").arg(i)), "JPEG"));
  const QString empty = fWorld.Folder("empty");
  fFrame->show();
  QWidget *busy = fPage->ListingIndicator();
  // Before a folder is chosen nothing is being listed, although the frame is already visible.
  EXPECT_FALSE(busy->isVisible());
  // The empty folder comes second and must show and hide the sign just as the full one does; with
  // no rows to arrive, only the end of the listing can hide it.
  for (const auto &[shown, rows] : {std::pair{folder, 300}, std::pair{empty, 0}}) {
    SCOPED_TRACE(shown.toStdString());
    fPage->SelectFolder(shown);
    // Checked straight after the call, before any events are processed: the sign must come up
    // within SelectFolder itself.
    EXPECT_TRUE(busy->isVisible());
    EXPECT_EQ(busy->accessibleName(), "Listing photos...");
    ASSERT_TRUE(testapp::WaitUntil([&] { return !busy->isVisible(); }));
    EXPECT_FALSE(fPage->Gallery()->Thumbnails()->IsListing());
    EXPECT_EQ(fPage->Gallery()->Thumbnails()->rowCount(), rows);
  }
}

// A screen reader opens both history menus through the buttons' "ShowMenu"
// action and finds each menu, with its items, as the button's child.
TEST_F(ExplorerPicturesTest, HistoryMenusOpenOnTheAccessibilityActionAndAreInTheTree) {
  const QString projectA = fWorld.Path("one.cpf"), projectB = fWorld.Path("two.cpf");
  // The histories must be stored before ConnectService, which fills the menus from them.
  fWorld.WriteList("PreviousImageFolder",
                   {fWorld.Folder("x") + "/", QDir(fWorld.Path(".")).absolutePath() + "/"});
  // The project files are never created here, so the menu lists them from the store alone.
  fWorld.WriteList("PreviousProjects", {projectA, projectB});
  fFrame->show();
  fFrame->ConnectService();
  const struct {
    const char *fName;
    TExplorerFrame::tGroupE fGroup;
    TPopupButton *fButton;
    QMenu *fMenu;
  } cases[] = {
      {"Previously Opened Folders", TExplorerFrame::eChoosePictures, fPage->FoldersButton(),
       fPage->FoldersMenu()},
      {"Previous Projects", TExplorerFrame::eSavedProjects,
       fFrame->ProjectsPage()->ProjectsButton(), fFrame->ProjectsPage()->ProjectsMenu()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    // Brings up the group that holds the button, so that its menu opens from a visible page.
    fFrame->OpenGroup(c.fGroup);
    testapp::ProcessFor(20);
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(c.fButton);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Name), c.fName);
    QAccessibleActionInterface *actions = button->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    // The call has returned with the menu open.
    ASSERT_TRUE(testapp::WaitUntil([&] { return c.fMenu->isVisible(); }));
    ASSERT_EQ(c.fMenu->actions().size(), 2);
    EXPECT_EQ(PathOfMenuItem(c.fMenu, 1), c.fGroup == TExplorerFrame::eSavedProjects
                                              ? projectB
                                              : QDir(fWorld.Path(".")).absolutePath() + "/");

    QAccessibleInterface *menu = nullptr;
    // Looks for the menu among the button's children by its object, as its position is checked
    // separately below, where it must be the last child.
    for (int i = 0; i < button->childCount(); ++i)
      if (button->child(i) && button->child(i)->object() == c.fMenu)
        menu = button->child(i);
    ASSERT_NE(menu, nullptr) << "the menu is not the button's child";
    EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
    EXPECT_EQ(menu->text(QAccessible::Name), c.fName);
    EXPECT_EQ(button->indexOfChild(menu), button->childCount() - 1);
    EXPECT_FALSE(menu->state().invisible);
    ASSERT_EQ(menu->childCount(), 2);
    EXPECT_EQ(menu->child(0)->text(QAccessible::Name), c.fMenu->actions().first()->text());
    // Closed before the next case, so that each menu is opened and read with no other popup in the
    // way.
    c.fMenu->hide();
    testapp::ProcessFor(20);
  }
}

} // namespace
