// How the lyrics follow the zoom, with real font metrics: the fit scale per
// point size, the sizes built, and zooming out until they hide and back in
// until they return.

#include "media/KMLParser.h"
#include "ui/controls/LyricZoom.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace controls;

namespace {
int NarrowWidth(const QString &rText, int rSize) {
  QFont font(QStringLiteral("Liberation Sans Narrow"));
  font.setPointSize(rSize);
  return QFontMetrics(font).horizontalAdvance(rText);
}

class LyricZoomTest : public ::testing::Test {
protected:
  void load(const char *rLines) {
    const QString path = fDir.filePath("song.kml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("<karaoke><pg id=\"lyrics.1\">") + rLines + "</pg></karaoke>");
    file.close();
    fLyrics.Load(path);
    fLyrics.FinishTimes();
  }
  QTemporaryDir fDir;
  tKMLParserC fLyrics;
  tLyricZoomC fZoom;
};
} // namespace

TEST_F(LyricZoomTest, FitScaleIsTheTightestSyllable) {
  load("<ln><lyr s=\"Hel\" t=\"1.0,0.2\"/><lyr s=\"lo \" t=\"1.2,0.3\"/>"
       "<lyr s=\"\" t=\"1.4,0.1\"/><lyr s=\"world\" t=\"1.5,0.5\"/></ln>");
  // "lo " has 200 ms to the empty syllable, which itself needs no room;
  // "world" runs to the end of time.
  const double expected = std::min(200.0 / NarrowWidth("Hel", 12), 200.0 / NarrowWidth("lo ", 12));
  EXPECT_DOUBLE_EQ(tLyricZoomC::FitScale(fLyrics, 12, NarrowWidth), expected);
  // Larger type needs more ms per pixel: the fit shrinks.
  EXPECT_LT(tLyricZoomC::FitScale(fLyrics, 24, NarrowWidth),
            tLyricZoomC::FitScale(fLyrics, 5, NarrowWidth));
}

TEST_F(LyricZoomTest, NoTextFitsAnyScaleAndOverlapFitsNone) {
  tKMLParserC none;
  EXPECT_EQ(tLyricZoomC::FitScale(none, 12, NarrowWidth), tLyricZoomC::cNoFit);
  // A syllable starting before its predecessor has no room at all.
  load("<ln><lyr s=\"one\" t=\"2.0,0.2\"/><lyr s=\"two\" t=\"1.0,0.2\"/></ln>");
  EXPECT_EQ(tLyricZoomC::FitScale(fLyrics, 12, NarrowWidth), 0.0);
}

TEST_F(LyricZoomTest, BuildCoversFiveToTheLargerOf24AndTheFont) {
  load("<ln><lyr s=\"la \" t=\"1.0,0.2\"/><lyr s=\"la\" t=\"1.5,0.2\"/></ln>");
  const double start = fZoom.Build(fLyrics, 12, NarrowWidth);
  EXPECT_EQ(start, fZoom.Scales().at(12));
  EXPECT_EQ(fZoom.Scales().begin()->first, 5);
  EXPECT_EQ(fZoom.Scales().rbegin()->first, 24);
  EXPECT_EQ(fZoom.FontSize(), 12);
  fZoom.Build(fLyrics, 30, NarrowWidth);
  EXPECT_EQ(fZoom.Scales().rbegin()->first, 30);
  // Below the smallest size there is no fit: the view starts at its default.
  EXPECT_EQ(fZoom.Build(fLyrics, 4, NarrowWidth), 0.0);
}

TEST_F(LyricZoomTest, ZoomingOutHidesTheLyricsAndZoomingInBringsThemBack) {
  load("<ln><lyr s=\"Twin\" t=\"1.0,0.3\"/><lyr s=\"kle \" t=\"1.3,0.3\"/>"
       "<lyr s=\"twin\" t=\"1.6,0.3\"/><lyr s=\"kle\" t=\"1.9,0.3\"/></ln>");
  const double start = fZoom.Build(fLyrics, 12, NarrowWidth);
  const auto &scales = fZoom.Scales();
  ASSERT_GT(scales.at(8), scales.at(9));

  EXPECT_EQ(fZoom.Zoom(start), std::nullopt); // 12 still fits: no news
  EXPECT_EQ(fZoom.Zoom(scales.at(8)), 8);
  EXPECT_TRUE(fZoom.ShowLyrics());

  const double tooFar = scales.at(5) * 1.01;
  EXPECT_EQ(fZoom.Zoom(tooFar), -1);
  EXPECT_FALSE(fZoom.ShowLyrics());
  EXPECT_EQ(fZoom.Zoom(tooFar * 2), -1); // again at every step without a fit

  // Back to a size held before the lyrics hid: still reported.
  EXPECT_EQ(fZoom.Zoom(scales.at(8)), 8);
  EXPECT_TRUE(fZoom.ShowLyrics());
  EXPECT_EQ(fZoom.Zoom(start), 12);
}

TEST_F(LyricZoomTest, LyricsTurnedOffStayOffAfterZooming) {
  load("<ln><lyr s=\"la\" t=\"1.0,0.3\"/><lyr s=\"la\" t=\"1.3,0.3\"/></ln>");
  const double start = fZoom.Build(fLyrics, 12, NarrowWidth);
  fZoom.SetShowLyrics(false);
  EXPECT_EQ(fZoom.Zoom(fZoom.Scales().at(5) * 2), -1);
  EXPECT_EQ(fZoom.Zoom(start), 12);
  EXPECT_FALSE(fZoom.ShowLyrics());
}

TEST(LyricZoom, WithoutLyricsEveryZoomReportsNone) {
  tLyricZoomC zoom;
  for (double scale : {10.0, 5.0, 20.0})
    EXPECT_EQ(zoom.Zoom(scale), -1) << scale;
}
