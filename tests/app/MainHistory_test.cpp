// Undo and redo in the editor: each edit made through the window is one
// step named in the "Edit" menu, undone and redone by the shortcuts to the
// same project file, with the title's "*" following the saved state; and a
// recovery file left by a killed editor offered at start.

#include "support/ChildProgram.h"
#include "support/Files.h"
#include "support/MainFixture.h"
#include "support/TestApp.h"

#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"

#include "project/ProgramFolder.h"
#include "project/Project.h"
#include "project/options/Options.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <functional>

class MainHistory : public tMainFixtureC {
protected:
  // The file a save of the project would write now.
  QByteArray Saved() const {
    const QString path = QDir(fDir.path()).filePath("compare.cpf");
    fMain->Project().SaveToFile(path);
    return testfiles::ReadBytes(path);
  }
  void Key(Qt::Key rKey, Qt::KeyboardModifiers rModifiers) {
    // A pop-up menu that was open took the window's activation with it.
    // The platform window is active again at once, but the widgets' active
    // window (which decides whether the window's shortcuts apply) follows
    // only once the events are processed.
    fMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fMain.get()));
    ASSERT_TRUE(testapp::WaitUntil([this] { return QApplication::activeWindow() == fMain.get(); }));
    QTest::keyClick(fMain.get(), rKey, rModifiers);
    testapp::ProcessFor(20);
  }
  // The ruler's pop-up opened at rTime, and its item rItem chosen.
  void RulerPopupItem(const char *rItem, int rTime) {
    TScaleRuler *ruler = fMain->ScaleRuler();
    QTest::mouseClick(ruler, Qt::RightButton, Qt::NoModifier,
                      QPoint(fMain->PhotoTimeline()->TimeToX(rTime), ruler->height() / 2));
    auto *popup = Child<QMenu>("fRulerPopup");
    ASSERT_TRUE(testapp::WaitUntil([&] { return popup->isVisible(); }, 2000));
    popup->hide();
    testapp::ProcessFor(20);
    Item(rItem)->trigger();
  }
  // Selects the photo at rTime and opens the photo pop-up on it.
  QMenu *PopupOn(int rTime) {
    TPhotoTimeline *timeline = fMain->PhotoTimeline();
    const QPoint point(timeline->TimeToX(rTime) + 10, timeline->height() / 2);
    QTest::mouseClick(timeline, Qt::RightButton, Qt::NoModifier, point);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, timeline->mapToGlobal(point));
    QApplication::sendEvent(timeline, &event);
    testapp::ProcessFor(20);
    return Child<QMenu>("fPhotoPopup");
  }
};

TEST_F(MainHistory, EachEditIsOneNamedStepUndoneAndRedoneExactly) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  const QString sample = CopySample();
  ASSERT_TRUE(OpenLoaded(sample));
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  const QString title = main.windowTitle();
  ASSERT_FALSE(title.endsWith('*'));
  QAction *undo = Item("fUndoItem");
  QAction *redo = Item("fRedoItem");
  EXPECT_FALSE(undo->isEnabled());
  const QString photo = QDir(fDir.path()).filePath("sample/photos/02-ocean.jpg");

  const struct {
    const char *fName;
    std::function<void()> fEdit;
  } cases[] = {
      {"Rotate",
       [&] {
         PopupOn(8000)->hide();
         Item("fRotateItem")->trigger();
       }},
      {"Delete",
       [&] {
         PopupOn(4000)->hide();
         Item("fDeleteItem")->trigger();
       }},
      {"Fade In", [&] { Item("fFadeInItem")->trigger(); }},
      {"Fade Out", [&] { Item("fFadeOutItem")->trigger(); }},
      {"Drop Photo",
       [&] { ASSERT_TRUE(DropOnTimeline(main, photo, main.PhotoTimeline()->TimeToX(14000))); }},
      {"Set Start", [&] { RulerPopupItem("fRulerSetStartItem", 6100); }},
      {"Set Stop", [&] { RulerPopupItem("fRulerSetStopItem", 9400); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    const QByteArray before = Saved();
    c.fEdit();
    testapp::ProcessFor(50);
    const QByteArray after = Saved();
    ASSERT_NE(after, before);
    EXPECT_EQ(undo->text(), QString("&Undo ") + c.fName);
    EXPECT_TRUE(main.windowTitle().endsWith('*'));

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Saved(), before);
    // The views show the range the project has again.
    EXPECT_EQ(main.ScaleRuler()->StartTime(), main.Project().fStart);
    EXPECT_EQ(main.ScaleRuler()->StopTime(), main.Project().fStop);
    EXPECT_EQ(main.PhotoTimeline()->StartTime(), main.Project().fStart);
    EXPECT_EQ(redo->text(), QString("&Redo ") + c.fName);
    EXPECT_EQ(main.windowTitle(), title) << "back at the saved state";
    EXPECT_FALSE(main.IsChanged());

    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Saved(), after);
    EXPECT_TRUE(main.IsChanged());
    // Each case starts from the opened project.
    undo->trigger();
    ASSERT_EQ(Saved(), before);
  }
}

// The shortcuts: Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo.
TEST_F(MainHistory, TheShortcutsUndoAndRedo) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  ASSERT_TRUE(OpenLoaded(CopySample()));
  const QByteArray before = Saved();
  Item("fFadeOutItem")->trigger();
  testapp::ProcessFor(20);
  const QByteArray after = Saved();
  ASSERT_NE(after, before);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Saved(), before);
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Saved(), after);
  Key(Qt::Key_Z, Qt::ControlModifier);
  Key(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(Saved(), after);
  EXPECT_TRUE(main.IsChanged());
}

// A kind chosen in the photo pop-up is a step named after its submenu.
TEST_F(MainHistory, AKindChosenInThePopUpIsAStep) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  ASSERT_TRUE(OpenLoaded(CopySample()));
  const QByteArray before = Saved();
  QMenu *popup = PopupOn(8000);
  popup->hide();
  // "None" in the effects: the photo's pan and zoom goes.
  auto *kinds = Child<QMenu>("fKindMenu_Effects");
  ASSERT_NE(kinds, nullptr);
  QAction *none = nullptr;
  for (QAction *item : kinds->actions())
    if (item->text() == "None")
      none = item;
  ASSERT_NE(none, nullptr);
  none->trigger();
  testapp::ProcessFor(50);
  ASSERT_NE(Saved(), before);
  EXPECT_EQ(main.Project().EventAtTime(8000)->Effect(), nullptr);
  EXPECT_EQ(Item("fUndoItem")->text(), "&Undo " + kinds->title());
  Item("fUndoItem")->trigger();
  EXPECT_EQ(Saved(), before);
  EXPECT_FALSE(main.IsChanged());
}

// Saving keeps the steps; undoing past the save marks the project changed,
// and coming back to it clears the "*" again.
TEST_F(MainHistory, SavingKeepsTheStepsAndMovesTheUnchangedState) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  ASSERT_TRUE(OpenLoaded(CopySample()));
  Item("fFadeInItem")->trigger();
  testapp::ProcessFor(20);
  ASSERT_TRUE(main.Save());
  EXPECT_FALSE(main.windowTitle().endsWith('*'));
  ASSERT_TRUE(Item("fUndoItem")->isEnabled());
  Item("fUndoItem")->trigger();
  EXPECT_TRUE(main.windowTitle().endsWith('*'));
  Item("fRedoItem")->trigger();
  EXPECT_FALSE(main.windowTitle().endsWith('*'));
}

// An editor killed with unsaved changes leaves its recovery file; the next
// start offers it, and Yes brings the changes back as changed under the
// project's own name.
TEST_F(MainHistory, ARecoveryFileLeftByAKilledEditorIsOfferedAndRestored) {
  WriteOptionBool("DisableWizard", true);
  const QString original = QDir(fDir.path()).filePath("holiday.cpf");
  const QString photo = QDir(fDir.path()).filePath("photo.jpg");
  ASSERT_TRUE(QImage(64, 48, QImage::Format_RGB32).save(photo));
  const QString snapshot = QDir(fDir.path()).filePath("snapshot.cpf");
  testapp::tChildProgramC child(RECOVERY_FILE_WRITER, {ProgramFolder(), original, photo, snapshot});
  const QString left = child.ReadLine();
  ASSERT_TRUE(QFile::exists(left));
  ASSERT_TRUE(child.Kill());

  fAnswers.push_back({ui::tAnswerE::eYes, {}});
  TMain &main = MakeMain();
  ASSERT_TRUE(testapp::WaitUntil([&] { return main.Project().Count() == 2; }));
  EXPECT_TRUE(Messages().contains(
      "Vantorel did not close properly. Restore the unsaved changes of " + original + "?"));
  EXPECT_EQ(main.FileName(), original);
  EXPECT_EQ(main.windowTitle(), "Vantorel - [" + original + "]*");
  EXPECT_EQ(main.Project().SnapshotBytes(), testfiles::ReadBytes(snapshot));
  EXPECT_FALSE(QFile::exists(left));
}

TEST_F(MainHistory, NoDeletesTheRecoveryFile) {
  WriteOptionBool("DisableWizard", true);
  const QString photo = QDir(fDir.path()).filePath("photo.jpg");
  ASSERT_TRUE(QImage(64, 48, QImage::Format_RGB32).save(photo));
  testapp::tChildProgramC child(RECOVERY_FILE_WRITER, {ProgramFolder(), QString(), photo,
                                                       QDir(fDir.path()).filePath("snapshot.cpf")});
  const QString left = child.ReadLine();
  ASSERT_TRUE(child.Kill());

  fAnswers.push_back({ui::tAnswerE::eNo, {}});
  TMain &main = MakeMain();
  ASSERT_TRUE(testapp::WaitUntil([&] { return !Messages().isEmpty(); }));
  testapp::ProcessFor(100);
  EXPECT_FALSE(QFile::exists(left));
  EXPECT_EQ(main.Project().Count(), 0);
  EXPECT_EQ(main.windowTitle(), "Vantorel - <new>");
}
