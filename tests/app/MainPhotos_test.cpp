// Many photos at once and safe drops, the window's keyboard (Space, Return,
// mnemonics, F10, the photo menu from a point), the welcome panel and the
// recent projects, and the layout at several sizes.

#include "support/MainFixture.h"
#include "support/TestApp.h"

#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/explorer/PhotoDrag.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/welcome/TWelcomePanel.h"

#include "app/document/Document.h"
#include "project/Project.h"
#include "project/options/Options.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <memory>

namespace {
// The pattern and its replacement are handed to Open() as a pair, which empties the sample's event
// list and leaves the rest of the project as it is.
const QString cNoEvents = "<Events>.*</Events>";
const QString cEmptyEvents = "<Events></Events>";

// The drag of several photos as the explorer makes it, dropped at rX.
bool DropPhotos(TMain &rMain, const QStringList &rPaths, int rX) {
  TPhotoTimeline *timeline = rMain.PhotoTimeline();
  // The events below hold only a plain pointer to the data, so it has to live until the last of
  // them is sent.
  std::unique_ptr<QMimeData> data(NewPhotoMimeData(rPaths));
  const QPoint point(rX, timeline->height() / 2);
  QDragEnterEvent enter(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(timeline, &enter);
  QDragMoveEvent move(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(timeline, &move);
  QDropEvent drop(QPointF(point), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  // Only the drop decides the result; whether the enter and the move were accepted is not looked
  // at.
  QApplication::sendEvent(timeline, &drop);
  testapp::ProcessFor(20);
  return drop.isAccepted();
}

// Counts the menu's own entries that open a submenu; it does not go down into the submenus.
int CountSubmenus(QMenu *rMenu) {
  const QList<QAction *> items = rMenu->actions();
  return int(std::count_if(items.begin(), items.end(), [](QAction *a) { return a->menu(); }));
}
} // namespace

class MainPhotos : public tMainFixtureC {
protected:
  // Points into the sample copied to the test's folder. The tests compare these paths as text with
  // what the project stores.
  QString Photo(const char *rName) const {
    return QDir(fDir.path()).filePath(QString("sample/photos/") + rName);
  }
  // Gives an empty string where no event stands at exactly rTime, so a free position can be
  // compared like a filled one.
  QString FileAt(int rTime) const {
    const tEventC *event = fMain->Project().EventAtTime(rTime);
    return event ? event->fFileName : QString();
  }
  // The sample's music and beat map (a photo marker every 4 s, beats every
  // half second) with no photos.
  TMain &OpenEmpty() { return Open({{cNoEvents, cEmptyEvents}}); }
  // Key presses reach shortcuts and focused widgets only in an active window, so the keyboard
  // tests call this first.
  void Activate() {
    fMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fMain.get()));
  }
  // The file is closed, and so written out, when the function returns; the caller can use the path
  // at once.
  QString WriteFile(const QString &rName, const QByteArray &rBytes) const {
    const QString path = QDir(fDir.path()).filePath(rName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rBytes);
    return path;
  }
};

TEST_F(MainPhotos, ADropOfSeveralPhotosFillsTheNextPhotoPositionsAsOneStep) {
  TMain &main = OpenEmpty();
  const QStringList photos{Photo("01-dawn.jpg"), Photo("02-ocean.jpg"), Photo("03-tower.jpg")};
  // The drop is made a little off the marker: 8100 ms goes to the one at 8000, and the next two
  // photos take 12000 and 16000, one marker each.
  ASSERT_TRUE(DropPhotos(main, photos, main.PhotoTimeline()->TimeToX(8100)));
  EXPECT_EQ(main.Project().Count(), 3);
  EXPECT_EQ(FileAt(8000), photos[0]);
  EXPECT_EQ(FileAt(12000), photos[1]);
  EXPECT_EQ(FileAt(16000), photos[2]);
  EXPECT_EQ(main.PhotoTimeline()->Selected(), 8000) << "the first new photo";
  // The play position follows to the first new photo.
  EXPECT_EQ(main.Project().fStart, 8000);
  QAction *undo = Item("fUndoItem");
  EXPECT_EQ(undo->text(), "&Undo Drop Photo");
  undo->trigger();
  EXPECT_EQ(main.Project().Count(), 0) << "one step for the whole drop";
}

TEST_F(MainPhotos, ADropOnAPhotoInsertsAndMovesTheOnesAfter) {
  TMain &main = OpenEmpty();
  TPhotoTimeline *timeline = main.PhotoTimeline();
  ASSERT_TRUE(
      DropPhotos(main, {Photo("01-dawn.jpg"), Photo("02-ocean.jpg")}, timeline->TimeToX(8000)));
  // The drop at 8000 pushes both photos on by one marker: dawn from 8000 to 12000 and ocean from
  // 12000 to 16000. One undo must bring both back as well as remove the tower.
  ASSERT_TRUE(DropPhotos(main, {Photo("03-tower.jpg")}, timeline->TimeToX(8000)));
  EXPECT_EQ(main.Project().Count(), 3);
  EXPECT_EQ(FileAt(8000), Photo("03-tower.jpg"));
  EXPECT_EQ(FileAt(12000), Photo("01-dawn.jpg"));
  EXPECT_EQ(FileAt(16000), Photo("02-ocean.jpg"));
  Item("fUndoItem")->trigger();
  EXPECT_EQ(FileAt(8000), Photo("01-dawn.jpg"));
  EXPECT_EQ(FileAt(12000), Photo("02-ocean.jpg"));
  EXPECT_EQ(main.Project().Count(), 2);
}

TEST_F(MainPhotos, WhereThereIsNoRoomNothingIsReplacedAndTheLeftOutAreNamed) {
  // Every photo marker of the sample holds a photo.
  TMain &main = Open();
  const int count = main.Project().Count();
  const QString before = FileAt(8000);
  // The drop itself is accepted even though nothing can be placed; the refusal comes as a message
  // afterwards, which is why it is waited for.
  ASSERT_TRUE(DropOnTimeline(main, Photo("02-ocean.jpg"), main.PhotoTimeline()->TimeToX(8000)));
  ASSERT_TRUE(testapp::WaitUntil([this] { return !Messages().isEmpty(); }, 5000));
  EXPECT_EQ(Messages(), QStringList{"There was no room on the timeline after 0:08 for "
                                    "\"02-ocean.jpg\", so it was left out. Add it earlier, or "
                                    "delete photos after 0:08."});
  EXPECT_EQ(main.Project().Count(), count);
  EXPECT_EQ(FileAt(8000), before);
}

TEST_F(MainPhotos, AnUnreadableNewPhotoLeavesTheOldOne) {
  TMain &main = OpenEmpty();
  TPhotoTimeline *timeline = main.PhotoTimeline();
  ASSERT_TRUE(DropPhotos(main, {Photo("01-dawn.jpg")}, timeline->TimeToX(8000)));
  const QString broken = WriteFile("broken.jpg", "not a picture");
  // The drop makes room before the file proves unreadable: dawn moves from 8000 to 12000 and stays
  // there, and 8000 is left empty. What matters is that the old photo is not lost.
  ASSERT_TRUE(DropPhotos(main, {broken}, timeline->TimeToX(8000)));
  ASSERT_TRUE(testapp::WaitUntil([this] { return !Messages().isEmpty(); }, 5000));
  EXPECT_EQ(main.Project().Count(), 1);
  EXPECT_EQ(FileAt(12000), Photo("01-dawn.jpg"));
  EXPECT_EQ(FileAt(8000), QString());
}

TEST_F(MainPhotos, FileManagerDropsTakeEveryPictureAndNameTheRest) {
  TMain &main = OpenEmpty();
  const QString notes = WriteFile("notes.txt", "hello");
  QMimeData data;
  // The text file stands between the pictures to show that a file left out uses up no position:
  // the garden lands on 4000 and the city on 8000, not on 12000.
  data.setUrls({QUrl::fromLocalFile(Photo("04-garden.jpg")), QUrl::fromLocalFile(notes),
                QUrl::fromLocalFile(Photo("05-city.jpg"))});
  TPhotoTimeline *timeline = main.PhotoTimeline();
  const QPoint point(timeline->TimeToX(4000), timeline->height() / 2);
  QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(timeline, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(timeline, &drop);
  ASSERT_TRUE(testapp::WaitUntil([this] { return !Messages().isEmpty(); }, 5000));
  EXPECT_EQ(FileAt(4000), Photo("04-garden.jpg"));
  EXPECT_EQ(FileAt(8000), Photo("05-city.jpg"));
  EXPECT_EQ(Messages(),
            QStringList{"\"notes.txt\" is not a picture the editor can read, so it was left out."});
}

TEST_F(MainPhotos, AddPhotosPutsTheChosenPhotosAtThePlayPosition) {
  TMain &main = OpenEmpty();
  Activate();
  // 20000 ms is itself a photo marker (5 x 4 s), so the photo is expected exactly there.
  main.ScaleRuler()->SetCurrentTime(20000);
  fAnswers.push_back(FileAnswer(Photo("06-turned.jpg")));
  QTest::keyClick(&main, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(CountRequests(ui::tDialogKindE::eOpenFiles), 1);
  EXPECT_EQ(FileAt(20000), Photo("06-turned.jpg"));
  EXPECT_EQ(Item("fUndoItem")->text(), "&Undo Add Photos");

  // Several, and a file that is no picture, named; the photo at the play
  // position moves after the new ones.
  ui::tDialogAnswerR several;
  several.fPaths = {Photo("07-stars.jpg"), WriteFile("song.mp3", "ID3"), Photo("08-desert.jpg")};
  fAnswers.push_back(several);
  Item("fAddPhotosItem")->trigger();
  ASSERT_TRUE(testapp::WaitUntil([this] { return !Messages().isEmpty(); }, 5000));
  // Two pictures were usable, so the turned photo moves on by two markers, from 20000 to 28000;
  // the music file between them takes none.
  EXPECT_EQ(FileAt(20000), Photo("07-stars.jpg"));
  EXPECT_EQ(FileAt(24000), Photo("08-desert.jpg"));
  EXPECT_EQ(FileAt(28000), Photo("06-turned.jpg"));
  EXPECT_EQ(Messages(),
            QStringList{"\"song.mp3\" is not a picture the editor can read, so it was left out."});
  Item("fUndoItem")->trigger();
  // One undo takes back both new photos and the move, leaving the turned photo alone at 20000 for
  // the next step.
  EXPECT_EQ(main.Project().Count(), 1);

  // The explorer's photos from the keyboard go the same way.
  emit main.ExplorerFrame()->OnAddPhotos({Photo("09-forest.jpg")});
  EXPECT_EQ(FileAt(20000), Photo("09-forest.jpg"));
  EXPECT_EQ(FileAt(24000), Photo("06-turned.jpg"));
}

TEST_F(MainPhotos, AddPhotosWithoutMusicSaysWhy) {
  WriteOptionBool("DisableWizard", true);
  MakeMain();
  Item("fAddPhotosItem")->trigger();
  // With no music the reason is given at once, without first asking for files that could not be
  // placed.
  EXPECT_EQ(CountRequests(ui::tDialogKindE::eOpenFiles), 0);
  EXPECT_EQ(Messages(),
            QStringList{"Photos are placed on the beats of the music: open your song first."});
  // A photo dropped from a file manager, likewise, once the drop is over.
  TMain &main = *fMain;
  DropOnTimeline(main, Photo("04-garden.jpg"), 40, true);
  // The first message is still in the list, so the one for the drop makes two.
  ASSERT_TRUE(testapp::WaitUntil([this] { return Messages().size() == 2; }, 5000));
  EXPECT_EQ(Messages().last(),
            "Photos are placed on the beats of the music: open your song first.");
  EXPECT_EQ(main.Project().Count(), 0);
}

TEST_F(MainPhotos, SpaceAndReturnPressTheFocusedButton) {
  TMain &main = Open();
  Activate();
  auto *setStart = Child<QPushButton>("fSetStartBtn");
  setStart->setFocus();
  // Space must go to the button alone: it becomes checked, and the window does not start playing.
  QTest::keyClick(setStart, Qt::Key_Space);
  EXPECT_TRUE(setStart->isChecked());
  EXPECT_FALSE(main.IsPlaying());
  QTest::keyClick(setStart, Qt::Key_Return);
  // Return presses the button a second time, which unchecks it. This is waited for, as the press
  // need not be finished when the key event returns.
  EXPECT_TRUE(testapp::WaitUntil([&] { return !setStart->isChecked(); }, 2000));
  EXPECT_FALSE(main.IsPlaying());

  // Elsewhere Space plays and stops.
  main.PhotoTimeline()->setFocus();
  QTest::keyClick(main.PhotoTimeline(), Qt::Key_Space);
  EXPECT_TRUE(main.IsPlaying());
  QTest::keyClick(main.PhotoTimeline(), Qt::Key_Space);
  EXPECT_FALSE(main.IsPlaying());
}

TEST_F(MainPhotos, AltFAndF10OpenTheFileMenu) {
  TMain &main = Open();
  Activate();
  auto *file = Child<QMenu>("fFileMenu");
  for (const QKeyCombination key : {Qt::Key_F10 | Qt::NoModifier, Qt::Key_F | Qt::AltModifier}) {
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    QTest::keyClick(&main, key.key(), key.keyboardModifiers());
    EXPECT_TRUE(testapp::WaitUntil([&] { return file->isVisible(); }, 2000));
    // An open menu would take the next key itself, so it is hidden and the window made active
    // again before the other combination is tried.
    file->hide();
    Activate();
  }

  // One mnemonic a letter among the menu bar's titles and the buttons.
  QStringList letters;
  for (QAction *title : main.menuBar()->actions())
    letters << QKeySequence::mnemonic(title->text()).toString();
  // Only visible buttons of this window whose text has a letter are included: a button showing
  // just a sign can carry no letter to press. The explorer's buttons are left out of the
  // comparison.
  for (QPushButton *button : main.findChildren<QPushButton *>())
    if (button->isVisible() && button->window() == &main &&
        button->text().contains(QRegularExpression("[A-Za-z]")) &&
        !main.ExplorerFrame()->isAncestorOf(button))
      letters << QKeySequence::mnemonic(button->text()).toString();
  // mnemonic() gives an empty sequence for a text without one, so an empty entry means a title or
  // button lacks its letter.
  for (const QString &letter : letters)
    EXPECT_FALSE(letter.isEmpty()) << letters.join(' ').toStdString();
  // A set drops duplicates, so equal sizes mean that no letter is used twice: Alt+F, Alt+E and
  // Alt+F would give 2 against 3.
  EXPECT_EQ(QSet<QString>(letters.begin(), letters.end()).size(), letters.size())
      << letters.join(' ').toStdString();
}

TEST_F(MainPhotos, ThePhotoMenuOpensForThePhotoAtThePointGiven) {
  TMain &main = Open();
  TPhotoTimeline *timeline = main.PhotoTimeline();
  auto *popup = Child<QMenu>("fPhotoPopup");
  // Ten pixels to the right of the photo's start, so that the point falls on the photo and not on
  // its edge.
  const QPoint point(timeline->TimeToX(8000) + 10, timeline->height() / 2);
  // As from the Menu key: no click before, the point on the photo.
  emit timeline->customContextMenuRequested(point);
  testapp::ProcessFor(20);
  ASSERT_TRUE(popup->isVisible());
  EXPECT_GE(CountSubmenus(popup), 2) << "the kinds' menus of the photo at the point";
  popup->hide();
}

TEST_F(MainPhotos, TheWelcomePanelStandsInTheTimelinesPlaceUntilThereIsMusic) {
  WriteOptionBool("DisableWizard", true);
  // The copy also supplies the pulse.mp3 chosen below as the person's song. It is made but not
  // opened yet, so the window still starts without a project.
  const QString sample = CopySample();
  TMain &main = MakeMain();
  TWelcomePanel *welcome = main.WelcomePanel();
  ASSERT_NE(welcome, nullptr);
  EXPECT_TRUE(welcome->isVisible());
  EXPECT_FALSE(main.PhotoTimeline()->isVisible());
  EXPECT_TRUE(welcome->WizardButton()->isEnabled());
  EXPECT_FALSE(welcome->WizardButton()->toolTip().isEmpty());
  for (QPushButton *button : welcome->findChildren<QPushButton *>())
    EXPECT_FALSE(button->accessibleName().isEmpty());

  // "Start with my song..." asks for the music file.
  fAnswers.push_back(FileAnswer(QDir(fDir.path()).filePath("sample/pulse.mp3")));
  welcome->SongButton()->click();
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(main.Project().fMusicFile, QDir(fDir.path()).filePath("sample/pulse.mp3"));
  EXPECT_FALSE(welcome->isVisible());
  EXPECT_TRUE(main.PhotoTimeline()->isVisible());

  // New goes back to it, now with the project opened before (the song's
  // project is not saved).
  fAnswers.push_back({ui::tAnswerE::eNo, {}, {}});
  ASSERT_TRUE(OpenLoaded(sample));
  Item("fNewItem")->trigger();
  testapp::ProcessFor(20);
  EXPECT_TRUE(welcome->isVisible());
  // Only the sample is listed: the song's project was never saved, so it has no file to come back
  // to.
  ASSERT_EQ(welcome->RecentProjects(), QStringList{sample});
  welcome->RecentButton(0)->click();
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(main.FileName(), sample);

  // The bundled sample opens as a template: Save asks for a name.
  Item("fNewItem")->trigger();
  testapp::ProcessFor(20);
  welcome->SampleButton()->click();
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(QFileInfo(main.FileName()).fileName(), "sample.cpf");
  EXPECT_GT(main.Project().Count(), 0);
  EXPECT_TRUE(main.Document().IsFromTemplate());
}

TEST_F(MainPhotos, OpenRecentListsTheRecentProjects) {
  TMain &main = Open();
  // Kept as a copy, because the window's file name changes once the second project is open.
  const QString first = main.FileName();
  const QString second = CopySample({}, "second");
  ASSERT_TRUE(OpenLoaded(second));
  auto *recent = Child<QMenu>("fOpenRecentMenu");
  ASSERT_NE(recent, nullptr);
  // The signal is sent by hand so that the menu brings its entries up to date without being shown
  // on the screen.
  emit recent->aboutToShow();
  QStringList texts;
  for (QAction *item : recent->actions())
    texts << item->text();
  // The latest project comes first, and each entry has its number as mnemonic. The last entry is
  // therefore the project opened first.
  EXPECT_EQ(texts, (QStringList{"&1 second.cpf", "&2 sample.cpf"}));
  recent->actions().last()->trigger();
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(main.FileName(), first);
}

TEST_F(MainPhotos, TheWorkAreaLeadsAndTheZoomButtonsStayWholeAtEverySize) {
  TMain &main = Open();
  auto *splitter = Child<QSplitter>("fMainSplitter");
  EXPECT_GT(splitter->sizes().at(0), splitter->sizes().at(1)) << "the timelines take more";
  // The sizes go down, up and then to a very low window, so the layout has to recover from a
  // narrow size as well as shrink to it.
  for (const QSize size : {QSize(1000, 720), QSize(760, 560), QSize(640, 480), QSize(500, 380),
                           QSize(1600, 1000), QSize(1000, 300)}) {
    SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    // The window may refuse to go below its minimum size, so the checks use its actual rectangle
    // and not the size asked for.
    main.resize(size);
    testapp::ProcessFor(50);
    for (const char *name : {"fZoomOutBtn", "fZoomInBtn"}) {
      auto *button = Child<QPushButton>(name);
      // A button's geometry is relative to its parent, so its corner is mapped to the window
      // before it is compared with the window's rectangle.
      const QRect inWindow(button->mapTo(&main, QPoint()), button->size());
      EXPECT_TRUE(button->isVisible()) << name;
      EXPECT_TRUE(main.rect().contains(inWindow)) << name;
      // QRect::right() is the last column inside the rectangle. In a window 640 wide the last
      // column is 639, so the button must end at 638 or before.
      EXPECT_LT(inWindow.right(), main.width() - 1) << name << ": clear of the edge";
      // Lying inside the window is not enough, since a parent that is too small would cut the
      // button off.
      EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry())) << name;
      // The width is compared with the height the button asks for, so it may become narrow but
      // never narrower than a square of that height.
      EXPECT_GE(button->width(), button->sizeHint().height()) << name;
      EXPECT_GE(button->height(), button->sizeHint().height()) << name;
    }
  }
}
