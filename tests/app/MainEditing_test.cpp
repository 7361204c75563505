// Placing photos on the timeline by drops, the pending defaults, the photo
// pop-up menu, the default menus and the fades.

#include "support/MainFixture.h"
#include "support/TestApp.h"

#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/kinds/KindUi.h"

#include "project/Project.h"
#include "project/kinds/KindRegistry.h"
#include "project/options/Options.h"
#include "render/kinds/RegisterKinds.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

namespace {
// Drives the editor's real main window with drops, menu actions and synthetic mouse events, then
// reads the outcome back from the project, the controls, the stored options and the messages
// shown. Drop tests start from a copy of the sample whose events are cut out, so that each photo
// found was put there by the test. Options are written before the window is made. A drop's return
// value, the photo's loading and any message about it come at different moments, so later results
// are polled for rather than read at once.
const QString cNoEvents = "<Events>.*</Events>";
const QString cEmptyEvents = "<Events></Events>";

// Counts the actions that carry a menu of their own; plain items and separators have none and are
// skipped.
int CountSubmenus(QMenu *rMenu) {
  const QList<QAction *> items = rMenu->actions();
  return int(std::count_if(items.begin(), items.end(), [](QAction *a) { return a->menu(); }));
}
} // namespace

class MainEditing : public tMainFixtureC {
protected:
  // Only builds the path; OpenEmpty has to copy the sample before a file can be expected there.
  QString Photo(const char *rName) const {
    return QDir(fDir.path()).filePath(QString("sample/photos/") + rName);
  }
  // The sample's music and beat map with no photos.
  TMain &OpenEmpty(const std::vector<std::pair<QString, QString>> &rMoreEdits = {}) {
    WriteOptionBool("DisableWizard", true);
    TMain &main = MakeMain();
    auto edits = rMoreEdits;
    // Goes in at the front, so the events are listed for removal ahead of the caller's edits.
    edits.insert(edits.begin(), {cNoEvents, cEmptyEvents});
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a reference cannot do.
    EXPECT_TRUE(OpenLoaded(CopySample(edits)));
    return main;
  }
};

// The aimed times show rounding to the nearest beat in both directions: 14400 is 100 ms from 14500
// and goes up, while 13240 is 240 ms from 13000 and 260 ms from 13500, so it goes down.
TEST_F(MainEditing, DropsSnapToBeatsAndTheFirstSetsTheStart) {
  TMain &main = OpenEmpty();
  TPhotoTimeline *timeline = main.PhotoTimeline();
  struct tDropR {
    const char *fPhoto;
    int fAimedAt, fPlacedAt;
    bool fAsUriList;
  };
  // Beats lie every 500 ms.
  const tDropR drops[] = {
      {"01-dawn.jpg", 12100, 12000, false},
      {"02-ocean.jpg", 14400, 14500, true},
      {"03-tower.jpg", 13240, 13000, false},
  };
  for (const tDropR &drop : drops) {
    SCOPED_TRACE(drop.fPhoto);
    EXPECT_TRUE(DropOnTimeline(main, Photo(drop.fPhoto), timeline->TimeToX(drop.fAimedAt),
                               drop.fAsUriList));
    const tEventC *event = main.Project().EventAtTime(drop.fPlacedAt);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->fFileName, Photo(drop.fPhoto));
    // Only the first photo sets the start.
    EXPECT_EQ(timeline->StartTime(), 12000);
    EXPECT_EQ(main.ScaleRuler()->StartTime(), 12000);
    EXPECT_EQ(main.GraphicSound()->StartTime(), 12000);
    EXPECT_EQ(main.Project().fStart, 12000);
  }
  EXPECT_EQ(main.Project().Count(), 3);
  EXPECT_TRUE(main.windowTitle().endsWith("*"));

  // Files that are no photo (nor music, which opens as the project's song)
  // are not placed, and the drop says why.
  const QString lyrics = QDir(fDir.path()).filePath("sample/pulse.kml");
  // The return value is left unchecked; the message and the unchanged photo count decide.
  DropOnTimeline(main, lyrics, timeline->TimeToX(20000), true);
  ASSERT_TRUE(testapp::WaitUntil([this] { return !Messages().isEmpty(); }, 5000));
  // Comparing the whole list also proves that the three good drops gave no message.
  EXPECT_EQ(Messages(),
            QStringList{"\"pulse.kml\" is not a picture the editor can read, so it was left out."});
  EXPECT_EQ(main.Project().Count(), 3);
}

TEST_F(MainEditing, ADropWithoutABeatMapIsIgnored) {
  TMain &main = OpenEmpty({{"<MapFile>pulse.czm</MapFile>", "<MapFile></MapFile>"}});
  EXPECT_FALSE(DropOnTimeline(main, Photo("01-dawn.jpg"), main.PhotoTimeline()->TimeToX(4000)));
  EXPECT_EQ(main.Project().Count(), 0);
  EXPECT_FALSE(main.IsChanged());
}

// The drop itself is accepted, as the file's content is found unreadable only afterwards; by the
// time the message appears, the event must be gone from the project.
TEST_F(MainEditing, ADroppedPhotoThatCannotBeReadIsLeftOutAndTold) {
  TMain &main = OpenEmpty();
  const QString broken = QDir(fDir.path()).filePath("broken.jpg");
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  ASSERT_TRUE(DropOnTimeline(main, broken, main.PhotoTimeline()->TimeToX(8000)));
  ASSERT_TRUE(testapp::WaitUntil([this] { return !Messages().isEmpty(); }, 5000));
  EXPECT_EQ(Messages(), QStringList{"The photo \"" + QDir::toNativeSeparators(broken) +
                                    "\" could not be read and was left out of the project."});
  EXPECT_EQ(main.Project().EventAtTime(8000), nullptr);
}

TEST_F(MainEditing, ADroppedPhotoGetsTheDefaultsOnceLoaded) {
  // The table below asks for the first effect class before a window exists, so the kinds have to
  // be registered here.
  registerBuiltinKinds();
  ASSERT_GT(TransitionCount(), 0);
  // Pins the kind behind the stored value 0, on which the first case relies.
  ASSERT_EQ(TransitionClassAt(0)->fTypeName, "alpha_dissolve");
  struct tCaseR {
    int fEffect, fTransition;
    QString fEffectType, fTransitionType; // empty: none
  };
  // Each case sets one default and turns the other off with -1, so a default applied to the wrong
  // side shows up.
  const tCaseR cases[] = {
      {-1, 0, "", "alpha_dissolve"},
      {ChoiceCode(0, 0), -1, EffectClassAt(0)->fTypeName, ""},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fEffect);
    WriteOptionInt("DefaultEffect", c.fEffect);
    WriteOptionInt("DefaultTransition", c.fTransition);
    TMain &main = OpenEmpty();
    ASSERT_TRUE(DropOnTimeline(main, Photo("02-ocean.jpg"), main.PhotoTimeline()->TimeToX(8000)));
    ASSERT_NE(main.Project().EventAtTime(8000), nullptr);
    tEventC *event = nullptr;
    // The event exists right after the drop, but its default arrives with loading. Either kind
    // ends the wait, since a case expects just one; the pointer is fetched anew on each poll.
    ASSERT_TRUE(testapp::WaitUntil([&] {
      event = main.Project().EventAtTime(8000);
      return event && event->fLoaded && (event->Effect() || event->Transition());
    }));
    // A missing kind gives a null QString, which Qt compares as equal to the empty name in the
    // table.
    EXPECT_EQ(event->Effect() ? event->Effect()->TypeName() : QString(), c.fEffectType);
    EXPECT_EQ(event->Transition() ? event->Transition()->TypeName() : QString(), c.fTransitionType);
    // Destroys the window so that the next case starts a new one with its own options.
    fMain.reset();
  }
}

TEST_F(MainEditing, DefaultMenusStoreTheChoice) {
  WriteOptionBool("DisableWizard", true);
  MakeMain();
  for (const char *menuName : {"fDefaultEffectMenu", "fDefaultTransitionMenu"}) {
    SCOPED_TRACE(menuName);
    const QString option =
        QString(menuName) == "fDefaultEffectMenu" ? "DefaultEffect" : "DefaultTransition";
    auto *menu = Child<QMenu>(menuName);
    ASSERT_NE(menu, nullptr);
    QList<QAction *> items;
    for (QAction *item : menu->actions())
      if (!item->isSeparator())
        items << item;
    // With three or more items, the second cannot be the closing "None".
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items.back()->text(), "None");
    EXPECT_TRUE(items.back()->isChecked()) << "no default stored: None";
    QAction *second = items[1];
    second->trigger();
    EXPECT_EQ(ReadOptionInt(option), ui::MenuTag(second));
    // Rules out a match by accident: -1 is what "None" stores.
    EXPECT_NE(ReadOptionInt(option), -1);
    EXPECT_TRUE(second->isChecked());
    EXPECT_FALSE(items.back()->isChecked());
    items.back()->trigger();
    EXPECT_EQ(ReadOptionInt(option), -1);
  }
}

TEST_F(MainEditing, PhotoPopupRotatesDeletesAndRebuildsItsKindMenus) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  ASSERT_TRUE(OpenLoaded(CopySample()));
  TPhotoTimeline *timeline = main.PhotoTimeline();
  auto *popup = Child<QMenu>("fPhotoPopup");
  const int count = main.Project().Count();

  // QTest's right click sends only press and release, so the context menu event that opens the
  // pop-up is sent separately. The point lies 10 pixels right of the photo's start, inside the
  // photo.
  auto openOn = [&](int rTime) {
    const QPoint point(timeline->TimeToX(rTime) + 10, timeline->height() / 2);
    QTest::mouseClick(timeline, Qt::RightButton, Qt::NoModifier, point);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, timeline->mapToGlobal(point));
    QApplication::sendEvent(timeline, &event);
    testapp::ProcessFor(20);
  };
  openOn(4000);
  EXPECT_EQ(timeline->Selected(), 4000);
  ASSERT_TRUE(popup->isVisible());
  const int submenus = CountSubmenus(popup);
  EXPECT_GE(submenus, 2) << "the kinds' families";
  popup->hide();
  openOn(8000);
  // An unchanged count on the second opening shows that the old submenus were removed first.
  EXPECT_EQ(CountSubmenus(popup), submenus) << "rebuilt, not added to";
  popup->hide();

  // Rotate and Delete act on the selection, which the second opening moved to the photo at 8000
  // and which outlasts the hidden pop-up.
  Item("fRotateItem")->trigger();
  EXPECT_EQ(main.Project().EventAtTime(8000)->fRotate, 1);
  EXPECT_TRUE(main.IsChanged());
  Item("fDeleteItem")->trigger();
  EXPECT_EQ(main.Project().Count(), count - 1);
  EXPECT_EQ(main.Project().EventAtTime(8000), nullptr);
}
