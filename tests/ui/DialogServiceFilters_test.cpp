// The editor's file filters as Qt's dialogs read them, and the extension a
// chosen filter gives a typed name.

#include "ui/DialogService.h"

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
