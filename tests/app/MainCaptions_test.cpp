// The karaoke captions and the video profiles in the main window: "Show
// Lyrics in Video" as an undoable step saved with the project, its settings
// frame driven by real clicks and keys, and the profile chosen beside the
// file type of "Make Local Video...", remembered and previewed letterboxed.

#include "support/MainFixture.h"
#include "support/MediaProbe.h"
#include "support/TestApp.h"

#include "ui/dialogs/TLyricsSettings.h"
#include "ui/kinds/RadioGroup.h"
#include "ui/preview/TPreview.h"
#include "ui/preview/TPreviewPicture.h"

#include "project/Project.h"
#include "project/options/Options.h"

#include <QApplication>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class MainCaptions : public tMainFixtureC {};

TEST_F(MainCaptions, ShowLyricsIsOneUndoStepSavedWithTheProject) {
  TMain &main = Open();
  QAction *show = Item("fShowLyricsItem");
  ASSERT_NE(show, nullptr);
  EXPECT_TRUE(show->isCheckable());
  EXPECT_EQ(show->text(), "Show &Lyrics in Video");
  EXPECT_FALSE(show->isChecked());
  EXPECT_FALSE(show->toolTip().isEmpty());

  show->trigger();
  EXPECT_TRUE(main.Project().fCaptions.fLyrics);
  Item("fUndoItem")->trigger();
  EXPECT_FALSE(main.Project().fCaptions.fLyrics);
  EXPECT_FALSE(show->isChecked());
  Item("fRedoItem")->trigger();
  EXPECT_TRUE(main.Project().fCaptions.fLyrics);
  EXPECT_TRUE(show->isChecked());

  const QString saved = fDir.filePath("saved.cpf");
  main.SaveProject(saved);
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains(
      "\t<Captions lyrics=\"1\" position=\"bottom\" font=\"\"/>\r\n</CorvestaProject>"));
}

TEST_F(MainCaptions, TheSettingsFrameSetsPositionAndFont) {
  TMain &main = Open();
  // Another family than the default, as the font list offers it.
  QFontComboBox probe;
  QString family;
  for (int i = 0; i < probe.count() && family.isEmpty(); ++i)
    if (probe.itemText(i).startsWith("DejaVu Sans"))
      family = probe.itemText(i);
  ASSERT_FALSE(family.isEmpty());

  bool seen = false;
  QTimer::singleShot(200, &main, [&] {
    auto *frame = qobject_cast<TLyricsSettings *>(QApplication::activeModalWidget());
    if (!frame)
      return;
    seen = true;
    EXPECT_EQ(frame->fFontCb->currentFont().family(), TLyricsSettings::DefaultFont());
    EXPECT_FALSE(frame->fFontCb->accessibleName().isEmpty());
    QRadioButton *top = frame->fPositionRg->Item(1);
    QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(8, top->height() / 2));
    QLineEdit *edit = frame->fFontCb->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, family);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::mouseClick(frame->fOkBtn, Qt::LeftButton);
  });
  Item("fLyricsSettingsItem")->trigger();
  ASSERT_TRUE(seen);
  EXPECT_TRUE(main.Project().fCaptions.fTop);
  EXPECT_EQ(main.Project().fCaptions.fFont, family);
  EXPECT_TRUE(main.Project().fCaptions.fStored);
  Item("fUndoItem")->trigger();
  EXPECT_FALSE(main.Project().fCaptions.fTop);

  // Cancel leaves everything as it was.
  QTimer::singleShot(200, &main, [&] {
    if (auto *frame = qobject_cast<TLyricsSettings *>(QApplication::activeModalWidget())) {
      QTest::mouseClick(frame->fPositionRg->Item(1), Qt::LeftButton);
      QTest::mouseClick(frame->fCancelBtn, Qt::LeftButton);
    }
  });
  Item("fLyricsSettingsItem")->trigger();
  EXPECT_FALSE(main.Project().fCaptions.fTop);
}

TEST_F(MainCaptions, TheProfileBesideTheFileTypeIsRememberedAndPreviewed) {
  // No fade from black: the preview's first frame is the first photo.
  TMain &main = Open(
      {{"<Stop>40000</Stop>", "<Stop>1000</Stop>"}, {"<FadeIn>1</FadeIn>", "<FadeIn>0</FadeIn>"}});
  QSignalSpy finished(&main, &TMain::VideoFinished);
  ui::tDialogAnswerR answer = FileAnswer(fDir.filePath("clip.wmv"));
  answer.fChoice = 3; // portrait
  fAnswers.push_back(answer);
  Item("fMakeLocalItem")->trigger();
  ASSERT_TRUE(testapp::WaitUntil([&] { return finished.count() == 1; }, 120000));
  ASSERT_EQ(finished.front()[1].toString(), "");
  const ui::tDialogRequestR &request = fRequests.back();
  EXPECT_EQ(request.fChoices,
            (QStringList{"Standard 640 x 480", "HD 1280 x 720", "Full HD 1920 x 1080",
                         "Portrait 1080 x 1920", "Square 1080 x 1080"}));
  EXPECT_EQ(request.fChoice, 0);
  // A profile of H.264 writes MP4, whatever the name asked for.
  EXPECT_EQ(finished.front()[0].toString(), fDir.filePath("clip.mp4"));
  EXPECT_FALSE(QFileInfo::exists(fDir.filePath("clip.wmv")));
  const tMediaProbeR probe = ProbeMedia(fDir.filePath("clip.mp4"));
  ASSERT_TRUE(probe.fOpened);
  EXPECT_EQ(probe.fVideo.fCodec, "h264");
  EXPECT_EQ(probe.fVideo.fWidth, 1080);
  EXPECT_EQ(probe.fVideo.fHeight, 1920);
  EXPECT_EQ(ReadOptionString("VideoProfile"), "portrait");

  // The next dialog offers it again, and the preview shows its proportions
  // on black.
  fAnswers.push_back(ui::tDialogAnswerR{}); // cancelled
  Item("fMakeLocalItem")->trigger();
  EXPECT_EQ(fRequests.back().fChoice, 3);
  QImage shown;
  QSize frame;
  QTimer::singleShot(600, &main, [&] {
    if (auto *picture = main.Preview()->findChild<TPreviewPicture *>("picture")) {
      shown = picture->grab().toImage();
      frame = picture->Picture().size();
    }
    main.Preview()->close();
  });
  QTest::mouseClick(Child<QPushButton>("fPreviewBtn"), Qt::LeftButton);
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(frame, QSize(270, 480));
  const auto dark = [&](int rX, int rY) { return qGray(shown.pixel(rX, rY)) < 8; };
  const int w = shown.width(), h = shown.height();
  EXPECT_TRUE(dark(10, h / 2) && dark(w - 10, h / 2)) << "bars beside a portrait frame";
  EXPECT_FALSE(dark(w / 2, h / 2) && dark(w / 2 - 60, h / 2 + 40)) << "the frame in the middle";
}
