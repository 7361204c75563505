/*
 * Tests the zooming and spinning transition by probing single pixels of a small frame and by
 * calling its scale and angle functions directly. Spin builds the producer over two photos and
 * FrameOf renders one time. One photo, the mover, is scaled and turned about the centre over the
 * other: the new one grows when zooming in, the old one shrinks when zooming out. The quadrant
 * photo has a different colour in each corner, so four probes show the turn.
 */
#include "render/kinds/SpinTransition.h"
#include "render/kinds/SpinTransitionProducer.h"

#include "support/SyntheticProducers.h"

#include <QDomDocument>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

constexpr int kW = 160;
constexpr int kH = 120;
const QRgb kGrey = qRgb(90, 90, 90);
const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255),
           kWhite = qRgb(255, 255, 255);

// Zoom 0 goes in and 1 goes out; direction 0 does not spin, 1 turns left and 2 right. The span is
// 0 to 1000, so time 250 is f = 0.25.
IFrameProducerP Spin(int rZoom, int rDirection, IFrameProducerP rFrom, IFrameProducerP rTo) {
  tSpinTransitionC kind;
  kind.fZoom = std::uint8_t(rZoom);
  kind.fDirection = std::uint8_t(rDirection);
  return kind.CreateProducer(0, 1000, kW, kH, std::move(rFrom), std::move(rTo), false);
}

QImage FrameOf(const IFrameProducerP &rProducer, int rTime) {
  QImage img;
  rProducer->GetFrame(rTime, img);
  return img;
}

struct Probe {
  int x, y;
  QRgb colour;
};

void ExpectProbes(const QImage &rImage, std::initializer_list<Probe> rProbes, const char *rWhat) {
  // An ASSERT returns from this helper alone, so the test goes on, but a frame of the wrong size
  // is not probed. It also forces the helper to return void.
  ASSERT_EQ(rImage.size(), QSize(kW, kH)) << rWhat;
  // Up to 2 steps per channel are allowed for the rounding of scaling and turning.
  for (const Probe &p : rProbes)
    EXPECT_LE(MaxChannelDiff(rImage.pixel(p.x, p.y), p.colour), 2)
        << rWhat << " at (" << p.x << "," << p.y << ") got " << std::hex << rImage.pixel(p.x, p.y);
}

TEST(SpinTransitionProducer, HalfWayIsHalfSizeTurnedHalfAWayCentredOverTheOldPhoto) {
  auto old = std::make_shared<tColourProducerC>(kGrey, kW, kH);
  auto quads = std::make_shared<tQuadrantProducerC>(kW, kH);
  for (int direction : {1, 2}) {
    // Both spins are half a turn at f = 0.5: the mover spans x 40..119,
    // y 30..89, upside down.
    const QImage mid = FrameOf(Spin(0, direction, old, quads), 500);
    // The upright order is red, green, blue, white, row by row, so half a turn gives white, blue,
    // green, red. The four grey probes near the mover lie three pixels outside its edges, the last
    // two probes just inside.
    ExpectProbes(mid,
                 {{60, 45, kWhite},
                  {100, 45, kBlue},
                  {60, 75, kGreen},
                  {100, 75, kRed},
                  {10, 10, kGrey},
                  {37, 60, kGrey},
                  {122, 60, kGrey},
                  {80, 27, kGrey},
                  {80, 92, kGrey},
                  {42, 60, kGreen},
                  {117, 60, kRed}},
                 "half way");
  }
}

TEST(SpinTransitionProducer, TurnsCounterClockwiseForSpinLeftAndClockwiseForSpinRight) {
  auto old = std::make_shared<tColourProducerC>(kGrey, kW, kH);
  auto quads = std::make_shared<tQuadrantProducerC>(kW, kH);
  // f = 0.25: a quarter size, a quarter turn; the mover stands upright
  // (30 wide, 40 high) with its quadrants moved round by one place.
  ExpectProbes(FrameOf(Spin(0, 1, old, quads), 250),
               {{72, 49, kGreen}, {87, 49, kWhite}, {72, 70, kRed}, {87, 70, kBlue}}, "spin left");
  ExpectProbes(FrameOf(Spin(0, 2, old, quads), 250),
               {{72, 49, kBlue}, {87, 49, kRed}, {72, 70, kWhite}, {87, 70, kGreen}}, "spin right");
  // Unturned, the mover is 40 wide and 30 high, x 60 to 99 and y 45 to 74, so both grey probes
  // fall just outside it.
  ExpectProbes(FrameOf(Spin(0, 0, old, quads), 250),
               {{70, 52, kRed},
                {90, 52, kGreen},
                {70, 67, kBlue},
                {90, 67, kWhite},
                {55, 60, kGrey},
                {80, 40, kGrey}},
               "no spin");
}

TEST(SpinTransitionProducer, EndsAreThePhotosExactly) {
  auto from = std::make_shared<tGradientProducerC>(kW, kH);
  auto to = std::make_shared<tQuadrantProducerC>(kW, kH);
  QImage fromFrame, toFrame;
  from->GetFrame(0, fromFrame);
  to->GetFrame(1000, toFrame);
  for (int direction : {0, 1, 2}) {
    // Zoom in: a point at the start, the whole new photo at the end (for
    // the clockwise spin 360 degrees, a whole turn).
    const auto in = Spin(0, direction, from, to);
    // No tolerance here: the ends must show no trace of scaling or turning, whatever the
    // direction.
    EXPECT_EQ(MaxImageDiff(FrameOf(in, 0), fromFrame), 0) << direction;
    EXPECT_EQ(MaxImageDiff(FrameOf(in, 1000), toFrame), 0) << direction;
    // Zoom out: the old photo covers the frame at first, then shrinks away.
    const auto out = Spin(1, direction, from, to);
    QImage fromAtEnd;
    from->GetFrame(1000, fromAtEnd);
    EXPECT_EQ(MaxImageDiff(FrameOf(out, 0), fromFrame), 0) << direction;
    EXPECT_EQ(MaxImageDiff(FrameOf(out, 1000), toFrame), 0) << direction;
  }
}

TEST(SpinTransitionProducer, ZoomOutShrinksTheOldPhotoOverTheNewOne) {
  auto quads = std::make_shared<tQuadrantProducerC>(kW, kH);
  auto next = std::make_shared<tColourProducerC>(kGrey, kW, kH);
  // The photos have changed places against the half-way test: the old one is now the mover and the
  // new one lies beneath.
  ExpectProbes(FrameOf(Spin(1, 0, quads, next), 500),
               {{60, 45, kRed},
                {100, 45, kGreen},
                {60, 75, kBlue},
                {100, 75, kWhite},
                {10, 10, kGrey},
                {150, 110, kGrey}},
               "zoom out");
}

TEST(SpinTransitionProducer, AnglesAndScales) {
  struct Case {
    int zoom, direction;
    double f, scale, angle;
  };
  // Scale is f when zooming in and 1 - f when zooming out. Spinning left, the angle is 360 * f
  // with a whole turn brought back to 0; spinning right it is 360 less that, so f = 0.25 gives 270
  // and both ends give 360, the same position as 0.
  const Case cases[] = {
      {0, 0, 0.3, 0.3, 0},   {1, 0, 0.3, 0.7, 0},   {0, 1, 0.25, 0.25, 90}, {0, 2, 0.25, 0.25, 270},
      {0, 2, 0.0, 0.0, 360}, {0, 2, 1.0, 1.0, 360}, {0, 1, 1.0, 1.0, 0},    {1, 1, 0.75, 0.25, 270},
  };
  for (const Case &c : cases) {
    tSpinTransitionProducerC p(nullptr, nullptr, 0, 1000, kW, kH, false, std::uint8_t(c.zoom),
                               std::uint8_t(c.direction));
    EXPECT_DOUBLE_EQ(p.ScaleAt(c.f), c.scale);
    EXPECT_NEAR(p.AngleAt(c.f), c.angle, 1e-9) << c.zoom << c.direction << " f " << c.f;
  }
}

TEST(SpinTransitionProducer, TurnedEdgeIsSoft) {
  auto black = std::make_shared<tColourProducerC>(qRgb(0, 0, 0), kW, kH);
  auto white = std::make_shared<tColourProducerC>(kWhite, kW, kH);
  // Turned by 36 degrees (f = 0.9 of a clockwise turn): along a row through
  // the centre, the step from black to white passes through greys.
  const QImage img = FrameOf(Spin(0, 2, black, white), 900);
  bool sawGrey = false;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Both photos are without hue, so one channel is enough; the limits 40 and 215 leave out
      // near-black and near-white.
      const int g = qGreen(img.pixel(x, y));
      sawGrey = sawGrey || (g > 40 && g < 215);
    }
  EXPECT_TRUE(sawGrey);
  EXPECT_EQ(img.pixel(kW / 2, kH / 2), kWhite);
  // The mover is 144 by 108, so its corners reach 90 from the centre, while the frame's corner is
  // 100 away and stays black at any angle.
  EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(SpinTransition, FitTimingNeedsMoreThanTwoSecondsOfThePreviousPhoto) {
  struct Case {
    int shown, start, length;
  };
  // The limit is exclusive: 2000 gives no transition and 2001 a full one of 1000, with the start
  // moved back so that start + length stays 10000. A longer photo does not lengthen it.
  const Case cases[] = {{2000, 10000, 0}, {2001, 9000, 1000}, {8000, 9000, 1000}, {0, 10000, 0}};
  const tSpinTransitionC kind;
  for (const Case &c : cases) {
    int start = 10000, length = 3000;
    kind.FitTiming(c.shown, 3000, start, length);
    EXPECT_EQ(start, c.start) << c.shown;
    EXPECT_EQ(length, c.length) << c.shown;
  }
}

TEST(SpinTransition, WritesAndReadsItsSettings) {
  tSpinTransitionC kind;
  EXPECT_EQ(kind.fZoom, 0);
  EXPECT_EQ(kind.fDirection, 0);
  EXPECT_EQ(kind.TypeName(), "spin_transition");
  EXPECT_EQ(kind.DisplayName(), "Zoom");
  EXPECT_EQ(tSpinTransitionC::PresetNames(), QStringList{"Zoom"});
  kind.fZoom = 1;
  kind.fDirection = 2;
  EXPECT_EQ(QJsonDocument(kind.SettingsJson()).toJson(QJsonDocument::Compact),
            R"({"direction":2,"type":"spin_transition","zoom":1})");

  QString out;
  kind.WriteXml(out);
  EXPECT_EQ(out, "\t\t\t<Transition type=\"spin_transition\">\r\n"
                 "\t\t\t\t<Direction>2</Direction>\r\n"
                 "\t\t\t\t<Zoom>1</Zoom>\r\n"
                 "\t\t\t</Transition>\r\n");
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(out));
  tSpinTransitionC read;
  read.ReadXml(doc.documentElement());
  EXPECT_EQ(read.fZoom, 1);
  EXPECT_EQ(read.fDirection, 2);
  QString again;
  read.Clone()->WriteXml(again);
  EXPECT_EQ(again, out);

  struct Case {
    const char *xml;
    int zoom, direction;
  };
  const Case cases[] = {
      {"<Transition><Zoom>x</Zoom><Direction>1.5</Direction></Transition>", 0, 0},
      {"<Transition><Zoom> 1 </Zoom><zoom>0</zoom><Other>2</Other></Transition>", 1, 2},
      {"<Transition><Direction>1</Direction></Transition>", 1, 1},
  };
  for (const Case &c : cases) {
    QDomDocument d;
    ASSERT_TRUE(d.setContent(QString::fromLatin1(c.xml)));
    tSpinTransitionC k;
    // Values other than the defaults tell a reset from a setting left alone. Text that is not a
    // whole number gives 0, blanks around a number are ignored, and a missing element keeps the
    // old value, as the third case does for the zoom.
    k.fZoom = 1;
    k.fDirection = 2;
    k.ReadXml(d.documentElement());
    EXPECT_EQ(k.fZoom, c.zoom) << c.xml;
    EXPECT_EQ(k.fDirection, c.direction) << c.xml;
  }
}

} // namespace

namespace {
// Odd sizes for every kind and preset: Transitions_test. The zooms and
// directions no preset gives (a project's own settings) at odd sizes here.
TEST(SpinTransitionProducer, EverySettingGivesWholeFramesAtOddSizes) {
  for (const QSize size : {QSize(1, 1), QSize(3, 2), QSize(63, 47)})
    for (int zoom : {0, 1})
      for (int direction : {0, 1, 2}) {
        tSpinTransitionC kind;
        kind.fZoom = std::uint8_t(zoom);
        kind.fDirection = std::uint8_t(direction);
        const auto p = kind.CreateProducer(
            0, 1000, size.width(), size.height(),
            std::make_shared<tGradientProducerC>(size.width(), size.height()),
            std::make_shared<tQuadrantProducerC>(size.width(), size.height()), true);
        // At time 1 a mover that zooms into the 63 by 47 frame is far less than a pixel wide, and
        // -5 and 1200 lie outside the span.
        for (int t : {-5, 0, 1, 3, 500, 999, 1000, 1200})
          ASSERT_EQ(FrameOf(p, t).size(), size) << t;
      }
}
} // namespace
