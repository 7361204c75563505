// The waveform view loading real files through the engine's loader: the
// waveform painted from the decoded sound (channels over each other or in
// rows, nothing past the end), the zoom chosen from the lyrics and the
// lyrics hiding and returning as the zoom changes, the beat bands, and
// dropping the track.

#include "ControlsTestSupport.h"
#include "support/TestApp.h"
#include "ui/controls/TGraphicSound.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace controls;
using controlstest::Near;

namespace {
const QColor cWave(0, 115, 188);
const QColor cWhite(255, 255, 255);

class GraphicSoundTest : public ::testing::Test {
protected:
  void SetUp() override {
    // One second at 8000 Hz. Left swings 0..16000 for half a second, then
    // 0..8000; right swings -16000..0 throughout.
    std::vector<int16_t> samples;
    for (int f = 0; f < 8000; ++f) {
      samples.push_back(f % 2 ? (f < 4000 ? 16000 : 8000) : 0);
      samples.push_back(f % 2 ? -16000 : 0);
    }
    fMusic = fHome.File("song.wav");
    controlstest::WriteWav16(fMusic, 8000, 2, samples);
    fView.resize(200, 100); // the track is 100 columns at 10 ms per pixel
    fView.SetShowWaveForm(true);
    fView.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fView));
    // The shown view takes the focus; its frame would cover the edge probes.
    fView.clearFocus();
  }
  void writeLyrics(const QString &rName, const QByteArray &rText) {
    QFile file(fHome.File(rName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rText);
  }
  void load(const QString &rLyrics = {}) {
    fView.SetFilename(fMusic);
    fView.SetKMLFilename(rLyrics.isEmpty() ? QString() : fHome.File(rLyrics));
    fView.SetActive(true);
    ASSERT_TRUE(testapp::WaitUntil([&] { return fView.Active(); }));
  }
  QColor pixel(int rX, int rY) { return controlstest::Grab(fView).pixelColor(rX, rY); }

  controlstest::tTempHomeC fHome;
  QString fMusic;
  TGraphicSound fView;
};

const QByteArray cLyrics = "<karaoke><pg id=\"lyrics.1\"><ln>"
                           "<lyr s=\"Twin\" t=\"0.1,0.2\"/><lyr s=\"kle \" t=\"0.3,0.2\"/>"
                           "<lyr s=\"twin\" t=\"0.5,0.2\"/><lyr s=\"kle\" t=\"0.7,0.2\"/>"
                           "</ln></pg></karaoke>";
} // namespace

TEST_F(GraphicSoundTest, LoadingWithoutLyricsStartsAtTenMsPerPixel) {
  QSignalSpy scale(&fView, &TGraphicSound::OnScale);
  QSignalSpy scroll(&fView, &TGraphicSound::OnScroll);
  QSignalSpy loaded(&fView, &TGraphicSound::OnLoad);
  EXPECT_FALSE(fView.Active());
  load();
  EXPECT_EQ(fView.Scale(), 10.0);
  EXPECT_EQ(fView.Duration(), 1000);
  EXPECT_EQ(fView.TotalWidth(), 100);
  EXPECT_FALSE(fView.ShowLyrics());
  EXPECT_EQ(fView.MaxSample(), 16000);
  EXPECT_EQ(fView.MinSample(), -16000);
  ASSERT_EQ(scale.count(), 1);
  EXPECT_EQ(scale[0][1].toDouble(), 10.0);
  ASSERT_EQ(scroll.count(), 1);
  EXPECT_EQ(scroll[0][1].toInt(), 0);
  EXPECT_EQ(loaded.count(), 1);
}

TEST_F(GraphicSoundTest, StereoChannelsShareOneRowAndColumnsPastTheEndStayEmpty) {
  EXPECT_TRUE(Near(pixel(25, 5), cWhite)); // inactive: nothing but the colour
  load();
  // Row 100 high: factor 98 / 32000, axis at 1 + 49. Left reaches the top
  // in the first half and row 26 in the second; right reaches the bottom.
  const QImage image = controlstest::Grab(fView);
  EXPECT_TRUE(Near(image.pixelColor(25, 1), cWave));
  EXPECT_TRUE(Near(image.pixelColor(25, 99), cWave));
  EXPECT_TRUE(Near(image.pixelColor(25, 60), cWave));
  EXPECT_TRUE(Near(image.pixelColor(75, 5), cWhite));
  EXPECT_TRUE(Near(image.pixelColor(75, 26), cWave));
  EXPECT_TRUE(Near(image.pixelColor(75, 25), cWhite));
  EXPECT_TRUE(Near(image.pixelColor(25, 0), cWhite));
  // Past the track's end: only the axis line.
  for (int x : {101, 150, 199}) {
    EXPECT_TRUE(Near(image.pixelColor(x, 5), cWhite)) << x;
    EXPECT_TRUE(Near(image.pixelColor(x, 90), cWhite)) << x;
    EXPECT_TRUE(Near(image.pixelColor(x, 50), QColor(128, 128, 128))) << x;
  }
  // The extremes as the view reads them.
  EXPECT_EQ(fView.ColumnExtremes(25, 0), (tColumnR{0, 16000}));
  EXPECT_EQ(fView.ColumnExtremes(75, 0), (tColumnR{0, 8000}));
  EXPECT_EQ(fView.ColumnExtremes(25, 1), (tColumnR{-16000, 0}));
  EXPECT_EQ(fView.ColumnExtremes(150, 1), tColumnR{});
}

TEST_F(GraphicSoundTest, AllWaveFormsGiveEachChannelItsOwnRow) {
  load();
  fView.SetShowAllWaveForms(true);
  // Rows 50 high: factor 48 / 32000, axis 24 below each row's top + 1.
  const QImage image = controlstest::Grab(fView);
  EXPECT_TRUE(Near(image.pixelColor(25, 1), cWave));
  EXPECT_TRUE(Near(image.pixelColor(25, 25), cWave));
  EXPECT_TRUE(Near(image.pixelColor(25, 60), cWhite)); // right's row, above its axis
  EXPECT_TRUE(Near(image.pixelColor(25, 75), cWave));
  EXPECT_TRUE(Near(image.pixelColor(25, 99), cWave));
  EXPECT_TRUE(Near(image.pixelColor(150, 25), QColor(128, 128, 128)));
  EXPECT_TRUE(Near(image.pixelColor(150, 75), QColor(128, 128, 128)));
}

TEST_F(GraphicSoundTest, RangeCurrentTimeAndScrolling) {
  load();
  fView.SetStartTime(200);
  fView.SetCurrentTime(500);
  const QImage image = controlstest::Grab(fView);
  EXPECT_TRUE(Near(image.pixelColor(10, 90), QColor(0, 86, 141))); // wave darkened
  EXPECT_TRUE(Near(image.pixelColor(20, 5), QColor(85, 85, 85)));
  EXPECT_TRUE(Near(image.pixelColor(50, 5), QColor(255, 102, 0)));
  QSignalSpy scroll(&fView, &TGraphicSound::OnScroll);
  fView.ScrollToTime(400);
  EXPECT_EQ(fView.PixelOffset(), 40);
  ASSERT_EQ(scroll.count(), 1);
  // Zooming keeps the time at the left edge.
  fView.SetScale(5.0);
  EXPECT_EQ(fView.TimeOffset(), 400);
  EXPECT_EQ(fView.PixelOffset(), 80);
  EXPECT_EQ(fView.TotalWidth(), 200);
  EXPECT_EQ(scroll.last()[1].toInt(), 80);
  EXPECT_TRUE(Near(pixel(20, 5), QColor(255, 102, 0))); // 500 ms at x 20
}

TEST_F(GraphicSoundTest, LyricsChooseTheZoomAndFollowIt) {
  QFont narrow(QStringLiteral("Liberation Sans Narrow"));
  narrow.setPointSize(12);
  fView.setFont(narrow);
  writeLyrics("song.kml", cLyrics);
  load("song.kml");
  ASSERT_TRUE(fView.ShowLyrics());
  EXPECT_EQ(fView.FirstLyricTime(), 100);
  EXPECT_EQ(fView.LyricScales().size(), 20u);
  const double start = fView.LyricScales().at(12);
  EXPECT_EQ(fView.Scale(), start);
  EXPECT_EQ(fView.LyricFontSize(), 12);
  // The band along the top holds the syllables' text.
  const QImage image = controlstest::Grab(fView);
  const int twin = fView.Lyrics().Prompts().Values(0)->fTime / start;
  int dark = 0;
  for (int y = 5; y < 22; ++y)
    for (int x = twin; x < twin + 10; ++x)
      dark += image.pixelColor(x, y).lightness() < 100;
  EXPECT_GT(dark, 5);

  QSignalSpy sizes(&fView, &TGraphicSound::OnLyricsChange);
  const double tooFar = fView.LyricScales().at(5) * 1.5;
  fView.SetScale(tooFar);
  EXPECT_FALSE(fView.ShowLyrics());
  fView.SetScale(tooFar * 2);
  fView.SetScale(start);
  EXPECT_TRUE(fView.ShowLyrics());
  ASSERT_EQ(sizes.count(), 3);
  EXPECT_EQ(sizes[0][1].toInt(), -1);
  EXPECT_EQ(sizes[1][1].toInt(), -1);
  EXPECT_EQ(sizes[2][1].toInt(), 12);
  // The same scale again raises nothing at all.
  QSignalSpy scale(&fView, &TGraphicSound::OnScale);
  QSignalSpy scroll(&fView, &TGraphicSound::OnScroll);
  fView.SetScale(start);
  EXPECT_EQ(scale.count() + scroll.count() + sizes.count(), 3);
}

TEST_F(GraphicSoundTest, WithoutLyricsEveryZoomChangeReportsNone) {
  load();
  QSignalSpy sizes(&fView, &TGraphicSound::OnLyricsChange);
  fView.SetScale(20);
  fView.SetScale(20);
  fView.SetScale(5);
  ASSERT_EQ(sizes.count(), 2);
  EXPECT_EQ(sizes[0][1].toInt(), -1);
  EXPECT_EQ(sizes[1][1].toInt(), -1);
}

TEST_F(GraphicSoundTest, ABadLyricsFileIsReportedAndTheTrackStillLoads) {
  writeLyrics("bad.kml", "<lyrics/>");
  QSignalSpy errors(&fView, &TGraphicSound::OnLoadError);
  load("bad.kml");
  ASSERT_EQ(errors.count(), 1);
  EXPECT_EQ(errors[0][1].toString(), QString("expected 'karaoke' node, not found"));
  EXPECT_EQ(fView.Scale(), 10.0);
}

TEST_F(GraphicSoundTest, BeatBandsNeedTheirPictures) {
  tMarkerListC markers;
  for (int t : {0, 300, 600})
    markers.Add(t, 0);
  load();
  fView.SetMarkers(&markers);
  fView.SetShowMarkers(true);
  fView.SetShowWaveForm(false);
  EXPECT_TRUE(Near(pixel(30, 50), QColor(184, 218, 226)));
  EXPECT_FALSE(Near(pixel(45, 50), cWhite, 2)); // the band's picture
  fView.SetMarkerBackgrounds({}, {}, {});
  EXPECT_TRUE(Near(pixel(30, 50), cWhite));
  EXPECT_TRUE(Near(pixel(45, 50), cWhite));
}

TEST_F(GraphicSoundTest, DroppingTheTrackClearsItsSoundAndTimes) {
  load();
  const QString pcm = fView.SoundBuffer().FileName();
  ASSERT_TRUE(QFileInfo::exists(pcm));
  fView.SetCurrentTime(300);
  fView.ScrollToTime(200);
  fView.SetFilename(fMusic); // a new file name drops the track
  EXPECT_FALSE(fView.Active());
  EXPECT_EQ(fView.SoundBuffer().FrameCount(), 0);
  EXPECT_FALSE(QFileInfo::exists(pcm));
  EXPECT_EQ(fView.CurrentTime(), -1);
  EXPECT_EQ(fView.PixelOffset(), 0);
  EXPECT_TRUE(Near(pixel(25, 5), cWhite));
  EXPECT_EQ(fView.ColumnExtremes(25, 0), tColumnR{});
}

TEST_F(GraphicSoundTest, AFileThatCannotBeOpenedIsReportedToTheCaller) {
  fView.SetFilename(fHome.File("missing.mp3"));
  EXPECT_THROW(fView.SetActive(true), std::runtime_error);
  EXPECT_FALSE(fView.Loading());
  // The view can load again afterwards.
  load();
  EXPECT_TRUE(fView.Active());
}

TEST_F(GraphicSoundTest, ArrowsHomeAndEndMoveThePlayPositionAndTheViewFollows) {
  QSignalSpy selected(&fView, &TGraphicSound::OnSelectTime);
  fView.setFocus();
  QTest::keyClick(&fView, Qt::Key_Right); // no track: nothing to move in
  EXPECT_EQ(selected.count(), 0);
  load();
  tMarkerListC markers;
  for (int t : {0, 250, 500, 750})
    markers.Add(t, 0);
  fView.SetMarkers(&markers);
  // (key, Shift, the play position after it).
  const struct {
    Qt::Key key;
    bool shift;
    int time;
  } steps[] = {{Qt::Key_Right, false, 0},  {Qt::Key_Right, false, 250}, {Qt::Key_Right, true, 750},
               {Qt::Key_Left, false, 500}, {Qt::Key_Home, false, 0},    {Qt::Key_End, false, 750}};
  for (const auto &step : steps) {
    QTest::keyClick(&fView, step.key, step.shift ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(fView.CurrentTime(), step.time) << step.key;
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_EQ(selected.last()[1].toInt(), step.time) << step.key;
  }
  EXPECT_EQ(selected.count(), 6);
  QTest::keyClick(&fView, Qt::Key_Left);
  EXPECT_TRUE(Near(pixel(50, 50), QColor(255, 102, 0))); // the line at 500 ms
  // Without markers, by seconds up to the track's end; zoomed in, the view
  // scrolls the position into sight and says so.
  fView.SetMarkers(nullptr);
  fView.SetScale(1.0); // the track is 1000 pixels, the view 200
  QSignalSpy scroll(&fView, &TGraphicSound::OnScroll);
  QTest::keyClick(&fView, Qt::Key_End);
  EXPECT_EQ(fView.CurrentTime(), 1000);
  ASSERT_EQ(scroll.count(), 1);
  EXPECT_EQ(fView.PixelOffset(), 820);
  QTest::keyClick(&fView, Qt::Key_Left);
  EXPECT_EQ(fView.CurrentTime(), 0);
  EXPECT_EQ(fView.PixelOffset(), 0);
  QTest::keyClick(&fView, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(fView.CurrentTime(), 1000);
  EXPECT_EQ(selected.last()[1].toInt(), 1000);
}

TEST_F(GraphicSoundTest, FocusFrameAndADarkPalette) {
  load();
  const QColor highlight = fView.palette().color(QPalette::Highlight);
  fView.setFocus();
  QImage image = controlstest::Grab(fView);
  for (QPoint p : {QPoint(150, 0), QPoint(150, 1), QPoint(150, 98), QPoint(0, 30), QPoint(199, 30)})
    EXPECT_TRUE(Near(image.pixelColor(p), highlight)) << p.x() << "," << p.y();
  fView.clearFocus();
  image = controlstest::Grab(fView);
  EXPECT_TRUE(Near(image.pixelColor(150, 1), cWhite));
  EXPECT_TRUE(Near(image.pixelColor(25, 1), cWave));

  QPalette dark = fView.palette();
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::Window, QColor(45, 45, 45));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::Highlight, QColor(60, 130, 220));
  fView.setPalette(dark);
  image = controlstest::Grab(fView);
  EXPECT_TRUE(Near(image.pixelColor(150, 5), QColor(30, 30, 30)));
  const QColor wave = image.pixelColor(25, 5);
  EXPECT_GT(wave.lightness(), 90);
  EXPECT_TRUE(Near(fView.Pen().color(), wave));
  // A pen the window sets wins over the scheme.
  fView.SetPen(QPen(QColor(0, 200, 0)));
  EXPECT_TRUE(Near(pixel(25, 5), QColor(0, 200, 0)));
}
