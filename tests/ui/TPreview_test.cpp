// The preview window driven offscreen with real mouse and key events, on a
// content of its own whose every frame is one colour that tells its time:
// the picture's pixels say which frame is shown.

#include "project/options/ExRegistry.h"
#include "project/options/Options.h"
#include "support/TestApp.h"
#include "ui/preview/TPreview.h"
#include "ui/preview/TimeText.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Frame t is filled with a colour holding t div 50 (one slider step); the
// sound is silence.
class tTimeColourProviderC : public IMediaProvider {
public:
  // Widened to 64 bits before multiplying: 194000 * 44100 is about 8.6 billion, too much for an
  // int, while the quotient 8555400 fits.
  explicit tTimeColourProviderC(int rMs) : fSampleCount(int(int64_t(rMs) * 44100 / 1000)) {}
  int GetSampleCount() const override { return fSampleCount; }
  int GetSampleRate() const override { return 44100; }
  int GetBitsPerSample() const override { return 16; }
  int GetChannels() const override { return 2; }
  // rCount goes in as the sample frames wanted and comes out as those delivered. A start at or
  // past the end gives 0, which also keeps a negative count out of the size_t cast. Each frame
  // takes 4 bytes: 2 channels of 16 bits.
  void ReadSamples(void *rBuffer, int rStart, int &rCount) const override {
    rCount = std::max(0, std::min(rCount, fSampleCount - rStart));
    std::memset(rBuffer, 0, size_t(rCount) * 4);
  }
  int GetFrameRate() const override { return 20; }
  int GetWidth() const override { return 640; }
  int GetHeight() const override { return 480; }
  // Red holds the low byte of the step and green the high byte: 60000 ms is step 1200, so red 176
  // and green 4. The constant blue marks the picture as coming from this provider.
  void GetFrame(int rTime, QImage &rBitmap) const override {
    const int step = rTime / 50;
    rBitmap.fill(qRgb(step & 0xFF, (step >> 8) & 0xFF, 77));
  }

private:
  int fSampleCount;
};

// Reverses the colouring of GetFrame. One pixel is enough because a frame has a single colour, so
// scaling it to the widget does not matter. A wrong blue records a failure, but the step is still
// returned.
int StepShown(QWidget *rPicture) {
  const QRgb pixel = rPicture->grab().toImage().pixel(20, 20);
  EXPECT_EQ(qBlue(pixel), 77) << "not a frame of the content";
  return qRed(pixel) | qGreen(pixel) << 8;
}

class PreviewTest : public ::testing::Test {
protected:
  // Runs after the members are constructed but before any Open, so what Open reads comes from this
  // environment and a settings file in the temporary folder.
  void SetUp() override {
    qputenv("VANTOREL_AUDIO", "null");
    SetSettingsFile(fDir.filePath("settings.ini"));
  }
  // The environment belongs to the whole process, so it is reset here to keep it from reaching
  // later tests.
  void TearDown() override {
    SetSettingsFile(QString());
    qunsetenv("VANTOREL_AUDIO");
  }

  // Can be called again on the same preview, as some tests do. A failed ASSERT leaves only this
  // helper, not the test that called it.
  void Open(int rMs) {
    fPreview.Open(std::make_shared<tTimeColourProviderC>(rMs));
    fPreview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fPreview));
  }
  // Looks the widget up by object name on each call, so no pointer is kept across a second Open.
  // Renaming a widget in the preview breaks these tests.
  template <class T> T *Find(const char *rName) {
    auto *w = fPreview.findChild<T *>(QString::fromLatin1(rName));
    EXPECT_NE(w, nullptr) << rName;
    return w;
  }
  QSlider *Slider() { return Find<QSlider>("slider"); }
  QString Time() { return Find<QLabel>("time")->text(); }
  QAbstractButton *Play() { return Find<QAbstractButton>("play"); }
  QAbstractButton *Pause() { return Find<QAbstractButton>("pause"); }
  QWidget *Picture() { return Find<QWidget>("picture"); }
  // Found by type alone: a second QTimer below the preview could be returned in its place.
  QTimer *FrameTimer() { return fPreview.findChild<QTimer *>(); }
  void Click(QAbstractButton *rButton) {
    QTest::mouseClick(rButton, Qt::LeftButton, {}, rButton->rect().center());
  }

  // Declared before the preview, so the folder is removed only after the preview is destroyed.
  QTemporaryDir fDir;
  TPreview fPreview;
};

} // namespace

TEST(TimeText, MinutesAndTwoDigitSeconds) {
  // Seconds are cut off, not rounded, and minutes run on past 59 instead of turning into hours.
  const std::pair<int, const char *> cases[] = {
      {0, "0:00"},      {999, "0:00"},     {59999, "0:59"},    {60000, "1:00"},   {83000, "1:23"},
      {194000, "3:14"}, {600000, "10:00"}, {3599999, "59:59"}, {3600000, "60:00"}};
  for (auto [ms, text] : cases)
    EXPECT_EQ(TimeText(ms), QString::fromLatin1(text)) << ms;
}

TEST_F(PreviewTest, OpensPausedAtTheStart) {
  Open(194000);
  EXPECT_EQ(fPreview.windowTitle(), "Preview");
  EXPECT_EQ(fPreview.size(), QSize(640, 540));
  EXPECT_EQ(Picture()->geometry(), QRect(0, 0, 640, 476));
  EXPECT_EQ(Slider()->geometry(), QRect(0, 476, 640, 16));
  EXPECT_EQ(Slider()->minimum(), 0);
  // One slider step is 50 ms: 194000 / 50 = 3880.
  EXPECT_EQ(Slider()->maximum(), 3880);
  EXPECT_EQ(Slider()->value(), 0);
  EXPECT_EQ(Time(), "0:00/3:14");
  EXPECT_TRUE(Play()->isVisible());
  EXPECT_FALSE(Pause()->isVisible());
  // The two buttons share one place, and only one of them is visible at a time.
  EXPECT_EQ(Play()->geometry(), Pause()->geometry());
  EXPECT_EQ(Play()->size(), QSize(41, 41));
  EXPECT_EQ(StepShown(Picture()), 0);
  EXPECT_FALSE(FrameTimer()->isActive());
}

TEST_F(PreviewTest, EveryControlCanBeFoundByName) {
  Open(5000);
  // Searches all levels below the window, so a newly added button or slider must have an
  // accessible name and a tooltip too.
  for (QWidget *w : fPreview.findChildren<QWidget *>()) {
    if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QSlider *>(w)) {
      EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
      EXPECT_FALSE(w->toolTip().isEmpty()) << w->objectName().toStdString();
    }
  }
  EXPECT_EQ(Play()->accessibleName(), "Play");
  EXPECT_EQ(Pause()->accessibleName(), "Pause");
  EXPECT_EQ(Slider()->accessibleName(), "Position");
}

TEST_F(PreviewTest, PlayStartsAtTheSliderPosition) {
  Open(194000);
  // 60 pages of 20 steps: position 1200, 60000 ms.
  Slider()->setFocus();
  for (int i = 0; i < 60; ++i)
    QTest::keyClick(Slider(), Qt::Key_PageUp);
  // The checks below build on this position, so the test stops here if the keys did not reach it.
  ASSERT_EQ(Slider()->value(), 1200);
  EXPECT_EQ(StepShown(Picture()), 1200);
  EXPECT_EQ(Time(), "1:00/3:14");

  // 60000 - 100 = 59900 ms, which the display cuts to 0:59.
  Click(Play());
  EXPECT_TRUE(Pause()->isVisible());
  EXPECT_FALSE(Play()->isVisible());
  // The position trails the sound by 100 ms at the call.
  EXPECT_EQ(Time(), "0:59/3:14");
  EXPECT_TRUE(FrameTimer()->isActive());
  testapp::ProcessFor(400);
  EXPECT_GE(Slider()->value(), 1200);
  // 400 ms are 8 steps; the bound of 20 steps leaves room for a slow machine.
  EXPECT_LE(Slider()->value(), 1220);
  const int shown = StepShown(Picture());
  // Two steps below the start, since the 100 ms lag can still show in the picture.
  EXPECT_GE(shown, 1198);
  EXPECT_LE(shown, 1220);

  Click(Pause());
  EXPECT_TRUE(Play()->isVisible());
  EXPECT_FALSE(FrameTimer()->isActive());
  const int stoppedAt = Slider()->value();
  testapp::ProcessFor(300);
  EXPECT_EQ(Slider()->value(), stoppedAt);
}

TEST_F(PreviewTest, MovingTheSliderWhilePlayingStopsAndShowsThatFrame) {
  Open(194000);
  Click(Play());
  testapp::ProcessFor(300);
  ASSERT_FALSE(fPreview.IsPaused());
  Slider()->setFocus();
  // End jumps to the maximum, step 3880, which needs both colour bytes: 15 * 256 + 40.
  QTest::keyClick(Slider(), Qt::Key_End);
  EXPECT_TRUE(fPreview.IsPaused());
  EXPECT_TRUE(Play()->isVisible());
  EXPECT_FALSE(FrameTimer()->isActive());
  EXPECT_EQ(Slider()->value(), 3880);
  EXPECT_EQ(StepShown(Picture()), 3880);
  EXPECT_EQ(Time(), "3:14/3:14");
  // Nothing resumes by itself.
  testapp::ProcessFor(400);
  EXPECT_EQ(StepShown(Picture()), 3880);
  EXPECT_TRUE(fPreview.IsPaused());
}

TEST_F(PreviewTest, EndOfTheSoundShowsPlayAndTheSliderTimeAgain) {
  Open(1500);
  Click(Play());
  // The sound lasts 1.5 s; the long limit only matters on a slow machine.
  ASSERT_TRUE(testapp::WaitUntil([&] { return Play()->isVisible(); }, 10000));
  EXPECT_TRUE(fPreview.IsPaused());
  EXPECT_FALSE(FrameTimer()->isActive());
  EXPECT_FALSE(Pause()->isVisible());
  // The slider stays where the last tick put it, and the display shows it.
  EXPECT_GT(Slider()->value(), 20);
  EXPECT_EQ(Time(), TimeText(Slider()->value() * 50) + "/0:01");
}

TEST_F(PreviewTest, ClosingWhilePlayingStopsEverything) {
  // Counted before Open, so threads started for playback show up as extra ones.
  const int threadsBefore = testapp::ThreadCount();
  Open(194000);
  Click(Play());
  testapp::ProcessFor(200);
  ASSERT_FALSE(fPreview.IsPaused());
  EXPECT_TRUE(fPreview.close());
  EXPECT_FALSE(fPreview.isVisible());
  EXPECT_TRUE(fPreview.IsPaused());
  EXPECT_FALSE(FrameTimer()->isActive());
  // The player and its thread are gone.
  EXPECT_TRUE(testapp::WaitUntil([&] { return testapp::ThreadCount() <= threadsBefore; }, 2000))
      << testapp::ThreadCount() << " threads, " << threadsBefore << " before";
  // Gives any late timer or queued event time to arrive at the closed window.
  testapp::ProcessFor(300);

  // Escape closes it too; a second Open plays again.
  Open(194000);
  Click(Play());
  testapp::ProcessFor(200);
  // Sent to the window itself, not to a focused control.
  QTest::keyClick(&fPreview, Qt::Key_Escape);
  EXPECT_FALSE(fPreview.isVisible());
  EXPECT_FALSE(FrameTimer()->isActive());
}

TEST_F(PreviewTest, SmoothPreviewFollowsTheFrameRate) {
  Open(5000);
  // 1000 / 20 frames per second = 50 ms, with smooth preview on while the fresh settings file
  // holds no value for it.
  EXPECT_EQ(fPreview.FrameInterval(), 50);
  EXPECT_EQ(FrameTimer()->interval(), 50);
  WriteOptionBool("SmoothPreview", false);
  // The changed option is checked after a new Open, where the interval is three times as long.
  Open(5000);
  EXPECT_EQ(fPreview.FrameInterval(), 150);
  EXPECT_EQ(FrameTimer()->interval(), 150);
}
