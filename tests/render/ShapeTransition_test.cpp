/*
 * Tests the shape transition from its masks, through the frames it draws, to its timing, settings
 * and place in the registry. The drawing tests build a producer over two plain colours with Shape
 * and ask it for one time with FrameOf, so that single pixels and Share tell how far the inset has
 * grown. The inset is the new photo when going in and the old photo when going out. The registry
 * test has to call registerBuiltinKinds before it looks anything up.
 */
#include "render/kinds/ShapeTransition.h"
#include "render/kinds/ShapeTransitionMasks.h"
#include "render/kinds/ShapeTransitionProducer.h"

#include "support/SyntheticProducers.h"

#include <QDomDocument>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QRgb kOld = qRgb(20, 40, 60);
const QRgb kNew = qRgb(230, 200, 10);

// The transition runs from 0 to 1500, so time 150 is a tenth of the way and 750 is half. Both
// settings are narrowed to eight bits: 250 passes unchanged, 256 would become 0.
IFrameProducerP Shape(int rShape, int rDirection, int rWidth, int rHeight) {
  tShapeTransitionC kind;
  kind.fShape = std::uint8_t(rShape);
  kind.fDirection = std::uint8_t(rDirection);
  return kind.CreateProducer(0, 1500, rWidth, rHeight,
                             std::make_shared<tColourProducerC>(kOld, rWidth, rHeight),
                             std::make_shared<tColourProducerC>(kNew, rWidth, rHeight), false);
}

QImage FrameOf(const IFrameProducerP &rProducer, int rTime) {
  QImage img;
  rProducer->GetFrame(rTime, img);
  return img;
}

// Fraction of the frame's pixels that show exactly rColour.
double Share(const QImage &rImage, QRgb rColour) {
  long n = 0;
  for (int y = 0; y < rImage.height(); ++y)
    for (int x = 0; x < rImage.width(); ++x)
      n += rImage.pixel(x, y) == rColour ? 1 : 0;
  // A full count divides to exactly 1.0, so tests may compare with EXPECT_EQ. An empty image gives
  // 0/0, a NaN, which fails those comparisons.
  return double(n) / (double(rImage.width()) * rImage.height());
}

TEST(ShapeTransitionMasks, SixGreySilhouettesOfTheirOwnSizesThatCoverTheFrame) {
  const struct {
    const char *caption;
    int width, height;
  } expected[kShapeCount] = {{"Circle", 809, 809},   {"Star", 1456, 1385}, {"Heart", 1268, 1124},
                             {"Flower", 1308, 1314}, {"Cat", 1163, 2122},  {"Dog", 1636, 1660}};
  for (int i = 0; i < kShapeCount; ++i) {
    const tShapeMaskR &mask = ShapeMask(i);
    SCOPED_TRACE(expected[i].caption);
    EXPECT_EQ(mask.fCaption, expected[i].caption);
    ASSERT_FALSE(mask.fLevels.empty());
    const QImage &m = mask.fLevels.front();
    EXPECT_EQ(m.size(), QSize(expected[i].width, expected[i].height));
    EXPECT_EQ(m.format(), QImage::Format_Grayscale8);
    // A black margin all round, white in the middle, grey steps between.
    int edgeMax = 0, greys = 0;
    // Counts pure white pixels in the middle 640 by 480 of the full-size mask.
    long covered = 0;
    for (int y = 0; y < m.height(); ++y) {
      const uchar *line = m.constScanLine(y);
      for (int x = 0; x < m.width(); ++x) {
        if (x < 2 || y < 2 || x >= m.width() - 2 || y >= m.height() - 2)
          edgeMax = std::max(edgeMax, int(line[x]));
        greys += line[x] > 0 && line[x] < 255 ? 1 : 0;
      }
    }
    // For the circle, left is 404 - 320 = 84 and top is 404 - 240 = 164. The smallest mask is 809
    // pixels each way, so the window fits; one smaller than 640 by 480 would make the loops read
    // outside the image.
    const int left = m.width() / 2 - 320, top = m.height() / 2 - 240;
    for (int y = top; y < top + 480; ++y)
      for (int x = left; x < left + 640; ++x)
        covered += m.constScanLine(y)[x] == 255 ? 1 : 0;
    EXPECT_EQ(edgeMax, 0);
    EXPECT_GT(greys, 1000);
    EXPECT_EQ(m.pixel(m.width() / 2, m.height() / 2), qRgb(255, 255, 255));
    EXPECT_GT(double(covered) / (640.0 * 480.0), 0.95);
    // The pyramid ends in a single pixel.
    EXPECT_EQ(mask.fLevels.back().size(), QSize(1, 1));
  }
  // A shape number from a damaged file falls back to the circle.
  EXPECT_EQ(&ShapeMask(200), &ShapeMask(0));
}

TEST(ShapeTransitionProducer, StartsWithTheOldPhotoAndEndsWithTheCircleOverAllButTheCorners) {
  const auto p = Shape(0, 0, 640, 480);
  EXPECT_EQ(Share(FrameOf(p, 0), kOld), 1.0);

  const QImage end = FrameOf(p, 1500);
  ASSERT_EQ(end.size(), QSize(640, 480));
  // The disc is about 793 pixels across, the frame's diagonal 800: only
  // the far corners keep some of the old photo.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (std::hypot(x - 319.5, y - 239.5) < 390)
        ASSERT_EQ(end.pixel(x, y), kNew) << x << "," << y;
  // The corner pixel's centre is about 399.3 from the middle, and the disc's radius is about
  // 396.5. The loop above stops at 390 to stay clear of the soft edge.
  EXPECT_EQ(end.pixel(0, 0), kOld);
  EXPECT_EQ(end.pixel(639, 479), kOld);
  EXPECT_GT(Share(end, kNew), 0.995);
}

TEST(ShapeTransitionProducer, GrowsFromTheCentreAndShrinksWhenGoingOut) {
  // Half way the circle is about 396 pixels across.
  const QImage in = FrameOf(Shape(0, 0, 640, 480), 750);
  EXPECT_EQ(in.pixel(320, 240), kNew);
  // The radius is about 198 here, so 190 lies inside and 205 outside, with room for the soft edge
  // between.
  EXPECT_EQ(in.pixel(320 + 190, 240), kNew);
  EXPECT_EQ(in.pixel(320 + 205, 240), kOld);
  EXPECT_EQ(in.pixel(320, 240 - 205), kOld);
  EXPECT_EQ(in.pixel(10, 10), kOld);
  // A soft edge: some pixels between the two colours.
  EXPECT_GT(1.0 - Share(in, kNew) - Share(in, kOld), 0.0);

  const auto out = Shape(0, 1, 640, 480);
  // Going out the old photo is the inset: all but the corners at first, the
  // new photo alone at the end.
  const QImage first = FrameOf(out, 0);
  EXPECT_EQ(first.pixel(320, 240), kOld);
  EXPECT_EQ(first.pixel(0, 0), kNew);
  const QImage mid = FrameOf(out, 750);
  EXPECT_EQ(mid.pixel(320, 240), kOld);
  EXPECT_EQ(mid.pixel(320 + 205, 240), kNew);
  EXPECT_EQ(Share(FrameOf(out, 1500), kNew), 1.0);
}

TEST(ShapeTransitionProducer, SmallerFramesScaleTheMaskInProportion) {
  const auto p = Shape(0, 0, 360, 270);
  EXPECT_DOUBLE_EQ(static_cast<const tShapeTransitionProducerC &>(*p).ScaleAt(1.0), 0.5625);
  const QImage end = FrameOf(p, 1500);
  ASSERT_EQ(end.size(), QSize(360, 270));
  EXPECT_EQ(end.pixel(180, 135), kNew);
  EXPECT_EQ(end.pixel(179 - 170, 135), kNew);
  // The disc's radius is now about 223 and the corner pixel is about 224.3 from the middle, so it
  // may already be blended; it just must not be wholly new.
  EXPECT_NE(end.pixel(0, 0), kNew);
  EXPECT_GT(Share(end, kNew), 0.99);
}

TEST(ShapeTransitionProducer, EveryShapeOpensFromTheCentreAndCoversTheFrameAtTheEnd) {
  for (int shape = 0; shape < kShapeCount; ++shape) {
    SCOPED_TRACE(shape);
    const auto p = Shape(shape, 0, 640, 480);
    const QImage early = FrameOf(p, 150); // a tenth of the size
    EXPECT_EQ(early.pixel(320, 240), kNew);
    // At a tenth of its size the tallest mask, the cat's 2122 rows, reaches about 106 rows from
    // the middle, and this pixel is 120 rows away.
    EXPECT_EQ(early.pixel(160, 120), kOld);
    EXPECT_GT(Share(early, kOld), 0.9);
    // The tall cat shows its middle: the frame is covered almost entirely.
    EXPECT_GT(Share(FrameOf(p, 1500), kNew), 0.95);
  }
}

TEST(ShapeTransition, FitTimingShortensTheRevealAfterShortPhotos) {
  struct Case {
    int shown, start, length;
  };
  // From 2000 up the reveal takes 1500, from 1500 it takes 1000, from 1000 it takes 500, and below
  // that there is none. Neighbours such as 2000 and 1999 pin each limit from both sides. The start
  // moves back by the length, so start + length stays 10000.
  const Case cases[] = {{5000, 8500, 1500}, {2000, 8500, 1500}, {1999, 9000, 1000},
                        {1500, 9000, 1000}, {1499, 9500, 500},  {1000, 9500, 500},
                        {999, 10000, 0},    {0, 10000, 0}};
  const tShapeTransitionC kind;
  for (const Case &c : cases) {
    int start = 10000, length = 3000;
    kind.FitTiming(c.shown, 3000, start, length);
    EXPECT_EQ(start, c.start) << c.shown;
    EXPECT_EQ(length, c.length) << c.shown;
  }
}

TEST(ShapeTransition, PresetsAndSettingsRoundTrip) {
  EXPECT_EQ(tShapeTransitionC::ClassDisplayName(), "Shape");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(tShapeTransitionC::PresetNames(),
            (QStringList{"Circle", "Star", "Heart", "Flower", "Cat", "Dog"}));
  for (int i = 0; i < kShapeCount; ++i) {
    const auto preset = tShapeTransitionC::CreatePreset(i);
    const auto &shape = static_cast<const tShapeTransitionC &>(*preset);
    EXPECT_EQ(shape.fShape, i);
    EXPECT_EQ(shape.fDirection, 0);
  }

  tShapeTransitionC kind;
  EXPECT_EQ(kind.TypeName(), "Shape_transition");
  kind.fShape = 4;
  kind.fDirection = 1;
  EXPECT_EQ(QJsonDocument(kind.SettingsJson()).toJson(QJsonDocument::Compact),
            R"({"direction":1,"shape":4,"type":"Shape_transition"})");
  QString out;
  kind.WriteXml(out);
  EXPECT_EQ(out, "\t\t\t<Transition type=\"Shape_transition\">\r\n"
                 "\t\t\t\t<Shape>4</Shape>\r\n"
                 "\t\t\t\t<Direction>1</Direction>\r\n"
                 "\t\t\t</Transition>\r\n");
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(out));
  tShapeTransitionC read;
  read.ReadXml(doc.documentElement());
  EXPECT_EQ(read.fShape, 4);
  EXPECT_EQ(read.fDirection, 1);
  QString again;
  read.Clone()->WriteXml(again);
  EXPECT_EQ(again, out);

  QDomDocument bad;
  ASSERT_TRUE(bad.setContent(
      QStringLiteral("<Transition><Shape>star</Shape><Direction/><SHAPE>3</SHAPE></Transition>")));
  // The object still holds 4 and 1 from above, so the zeros show that an empty text or one that is
  // not a number resets a setting. The 3 under the upper-case SHAPE has no effect.
  read.ReadXml(bad.documentElement());
  EXPECT_EQ(read.fShape, 0);
  EXPECT_EQ(read.fDirection, 0);
}

} // namespace

#include "project/kinds/KindRegistry.h"
#include "render/kinds/RegisterKinds.h"

namespace {
TEST(ShapeTransition, RegisteredTransitionsFollowTheirTypeNamesIgnoringCase) {
  registerBuiltinKinds();
  // A plain byte comparison would put the capital S before the small a; ignoring case puts alpha
  // first, then sh before sp. The choice numbers below depend on this order.
  ASSERT_EQ(TransitionCount(), 3);
  EXPECT_EQ(TransitionClassAt(0)->fTypeName, "alpha_dissolve");
  EXPECT_EQ(TransitionClassAt(1)->fTypeName, "Shape_transition");
  EXPECT_EQ(TransitionClassAt(2)->fTypeName, "spin_transition");
  // The star is preset 1 of family 1; the spin is family 2.
  const auto star = CreateTransitionFromChoice(65537);
  ASSERT_NE(star, nullptr);
  EXPECT_EQ(static_cast<const tShapeTransitionC &>(*star).fShape, 1);
  // A choice is family * 65536 + preset: 65537 is 1 * 65536 + 1, and 131072 is 2 * 65536 + 0.
  const auto spin = CreateTransitionFromChoice(131072);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->DisplayName(), "Zoom");
  EXPECT_NE(CreateTransitionProducer("shape_TRANSITION", 0, 1500, 64, 48, nullptr, nullptr, true),
            nullptr);
}
} // namespace

namespace {
// Odd sizes for every kind and preset: Transitions_test. A shape number no
// preset gives (from a hand-edited project) still draws whole frames.
TEST(ShapeTransitionProducer, ShapeNumberBeyondTheMasksGivesWholeFrames) {
  for (const QSize size : {QSize(1, 1), QSize(7, 5), QSize(800, 600)})
    for (int direction : {0, 1}) {
      const auto p = Shape(250, direction, size.width(), size.height());
      // The times -5 and 1700 lie outside the span, and the size must hold there too.
      for (int t : {-5, 0, 1, 750, 1499, 1500, 1700})
        ASSERT_EQ(FrameOf(p, t).size(), size) << t;
    }
}
} // namespace
