// The editor's file filters as Qt's dialogs read them, and the extension a
// chosen filter gives a typed name.

#include "ui/DialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(DialogServiceFilters, EditorFiltersBecomeQtFilters) {
  struct tCaseR {
    QString fFilter, fQt;
  };
  const tCaseR cases[] = {
      {"Corvesta Project File (*.cpf)|*.cpf|Any File (*.*)|*.*",
       "Corvesta Project File (*.cpf);;Any File (*.*)"},
      // The name's own list has commas, which Qt would take as part of a
      // pattern: the patterns of the filter replace it.
      {"Music Files (*.mp3, *.wma, *.wav)|*.mp3;*.wma;*.wav", "Music Files (*.mp3 *.wma *.wav)"},
      {"Windows Media Video (*.wmv)|*.wmv|MPEG-4 Video (*.mp4)|*.mp4|Any File (*.*)|*.*",
       "Windows Media Video (*.wmv);;MPEG-4 Video (*.mp4);;Any File (*.*)"},
      {"Pictures|*.jpg;*.png", "Pictures (*.jpg *.png)"},
  };
  for (const tCaseR &c : cases)
    EXPECT_EQ(ui::tDialogServiceC::QtFilter(c.fFilter), c.fQt) << c.fFilter.toStdString();
}

TEST(DialogServiceFilters, TheChosenFilterGivesTheExtension) {
  EXPECT_EQ(ui::tDialogServiceC::FilterExtension("MPEG-4 Video (*.mp4)"), "mp4");
  EXPECT_EQ(ui::tDialogServiceC::FilterExtension("Windows Media Video (*.wmv)"), "wmv");
  EXPECT_EQ(ui::tDialogServiceC::FilterExtension("Any File (*.*)"), "");
}

// The real save dialog with a choice beside its file type: an item with an
// extension of its own selects that type and gives the typed name its
// extension; the item chosen comes back.
TEST(DialogServiceFilters, AChoiceBesideTheFileTypeSetsItsExtension) {
  QTemporaryDir dir;
  ui::tSaveChoiceR choice;
  choice.fCaption = "Profile";
  choice.fHint = "The video's size and shape";
  choice.fItems = {"Standard", "Portrait"};
  choice.fExtensions = {"", "mp4"};
  choice.fIndex = 0;
  bool seen = false;
  QTimer::singleShot(300, [&] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    auto *combo = dialog->findChild<QComboBox *>("fChoiceCb");
    if (!combo)
      return dialog->reject();
    seen = true;
    EXPECT_EQ(combo->accessibleName(), "Profile");
    EXPECT_EQ(combo->accessibleDescription(), "The video's size and shape");
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(dialog->selectedNameFilter(), "Windows Media Video (*.wmv)");
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(dialog->selectedNameFilter(), "MPEG-4 Video (*.mp4)");
    auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(name, "clip.wmv");
    QTest::keyClick(name, Qt::Key_Return);
  });
  const QString path = ui::tDialogServiceC::SaveFile(
      nullptr, "Make Local Video",
      "Windows Media Video (*.wmv)|*.wmv|MPEG-4 Video (*.mp4)|*.mp4|Any File (*.*)|*.*", "wmv",
      dir.path(), &choice);
  ASSERT_TRUE(seen);
  EXPECT_EQ(choice.fIndex, 1);
  EXPECT_EQ(path, dir.filePath("clip.mp4"));
}
