/*
 * Checks the movement of a window over a still photo: how an effect's direction, zoom and random
 * settings become a descriptor of start and stop centres and zooms, and how that descriptor is
 * kept, saved and replayed. An effect builds its descriptor when a producer is created or Prepare
 * is called, holds it for later producers, and drops it when a setting changes through a setter.
 * Random draws go through a source that a scope object replaces, which lets the tests script or
 * seed them. XML, JSON, cloning and registration are checked with the same effect type.
 */
#include "render/kinds/KenBurnsEffect.h"
#include "render/kinds/KenBurnsFrameProducer.h"
#include "render/kinds/Random.h"
#include "render/kinds/RegisterKinds.h"

#include "project/kinds/KindRegistry.h"

#include <QDomDocument>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Hands out scripted draws and records the ranges asked, so the order of
// the draws can be checked.
class tScriptedRandomC final : public IRandomSource {
public:
  explicit tScriptedRandomC(std::deque<int> rValues) : fValues(std::move(rValues)) {}
  // The range is recorded before the value is looked up, so a draw beyond the script is still seen
  // in fRanges; it gets 0. Scripted values are handed out as they are, without being fitted to the
  // range.
  int Next(int rRange) override {
    fRanges.push_back(rRange);
    if (fValues.empty())
      return 0;
    const int value = fValues.front();
    fValues.pop_front();
    return value;
  }
  std::deque<int> fValues;
  std::vector<int> fRanges;
};

// Writes the fields directly. On a new effect there is no held descriptor that the setters would
// have to drop.
tKenBurnsEffectC Effect(int rPw, int rPh, int rDirection, int rZoom) {
  tKenBurnsEffectC effect(rPw, rPh);
  effect.fDirection = quint8(rDirection);
  effect.fZoom = quint8(rZoom);
  return effect;
}

// The caller supplies the document and must keep it while reading the element, so that the parsed
// tree stays whole. The explicit bool accepts either a plain bool or a parse result object from
// setContent.
QDomElement ParseElement(const QString &rXml, QDomDocument &rDoc) {
  const auto result = rDoc.setContent(rXml);
  EXPECT_TRUE(bool(result)) << rXml.toStdString();
  return rDoc.documentElement();
}

TEST(KenBurnsDescriptor, AnchorsCropBoxAndShortSidePans) {
  struct Case {
    const char *name;
    int pw, ph, direction, zoom;
    tDescriptorC expected;
  };
  // X and Y are window centres, not corners, so a pan runs from half a window inside one edge to
  // half a window inside the other. For 1024 x 683 in a 4:3 frame, 683 * 4 / 3 gives 911; half of
  // that is 455, and 1024 - 455 = 569. Where the crop box already fills the panned side there is
  // no room to move, and the window shrinks to 0.8: 683 * 0.8 = 546, half 273, and 683 - 273 =
  // 410.
  const Case cases[] = {
      // Crop box 911 x 683; the window slides from the left edge to the right.
      {"wide pan right", 1024, 683, 0, 0, {455, 341, 1.0, 569, 341, 1.0}},
      {"wide pan left", 1024, 683, 1, 0, {569, 341, 1.0, 455, 341, 1.0}},
      // Tall photo panned across its short side: boxes 461 x 346 at 0.8.
      {"tall pan right", 576, 768, 0, 0, {230, 384, 0.8, 346, 384, 0.8}},
      // Crop box 576 x 432, full scale: top half-height 216.
      {"tall pan down", 576, 768, 2, 0, {288, 216, 1.0, 288, 552, 1.0}},
      // A four-three photo needs the smaller window both ways.
      {"four-three pan up", 800, 600, 3, 0, {400, 360, 0.8, 400, 240, 0.8}},
      {"four-three pan right", 800, 600, 0, 0, {320, 300, 0.8, 480, 300, 0.8}},
      {"wide pan down", 1024, 683, 2, 0, {512, 273, 0.8, 512, 410, 0.8}},
      {"zoom in, centre", 1024, 683, 6, 1, {512, 341, 1.0, 512, 341, 0.65}},
      // 911 * 0.65 = 592.15 -> 592, half 296.
      {"zoom out, crop left", 1024, 683, 4, 2, {296, 341, 0.65, 455, 341, 1.0}},
      {"crop right", 1024, 683, 7, 0, {569, 341, 1.0, 569, 341, 1.0}},
      {"crop top", 576, 768, 5, 0, {288, 216, 1.0, 288, 216, 1.0}},
      {"crop bottom", 576, 768, 8, 0, {288, 552, 1.0, 288, 552, 1.0}},
  };
  for (const Case &c : cases) {
    const tKenBurnsEffectC effect = Effect(c.pw, c.ph, c.direction, c.zoom);
    const tDescriptorC d = effect.BuildDescriptor(c.pw, c.ph, 640, 480);
    // Centres are whole pixels and must match exactly; zooms are doubles and may differ by a few
    // last-place units.
    EXPECT_EQ(d.StartX, c.expected.StartX) << c.name;
    EXPECT_EQ(d.StartY, c.expected.StartY) << c.name;
    EXPECT_DOUBLE_EQ(d.StartZoom, c.expected.StartZoom) << c.name;
    EXPECT_EQ(d.StopX, c.expected.StopX) << c.name;
    EXPECT_EQ(d.StopY, c.expected.StopY) << c.name;
    EXPECT_DOUBLE_EQ(d.StopZoom, c.expected.StopZoom) << c.name;
  }
}

TEST(KenBurnsDescriptor, OrientationOfTheBuiltPhotoCountsNotTheSizeAtCreation) {
  // An effect read from a file is made for 0 x 0 (wide); its movement on a
  // tall photo must still be the tall one, as when it was saved.
  tKenBurnsEffectC fromFile(0, 0);
  fromFile.fDirection = tKenBurnsEffectC::ePanDown;
  const tDescriptorC d = fromFile.BuildDescriptor(576, 768, 640, 480);
  // A wide photo panned down would use zoom 0.8. Getting 1.0 shows that the orientation came from
  // the size passed in, not from the 0 x 0 given to the constructor.
  EXPECT_DOUBLE_EQ(d.StartZoom, 1.0);
  EXPECT_EQ(d.StartY, 216);
  EXPECT_EQ(d.StopY, 552);
}

TEST(KenBurnsEffect, OrientationRules) {
  struct Case {
    int w, h;
    tOrientationE expected;
  };
  // There is no tolerance around 4:3: for a width of 1000 the exact height is 750, so 751 is tall
  // and 749 wide. The sizes 0 x 0 and -1 x -1 do not follow from the ratio: 0 x 0 would satisfy it
  // as four-three, yet it must count as wide, and -1 x -1 must count as tall.
  const Case cases[] = {{0, 0, tOrientationE::eWide},          {-1, -1, tOrientationE::eTall},
                        {800, 600, tOrientationE::eFourThree}, {1000, 751, tOrientationE::eTall},
                        {1000, 749, tOrientationE::eWide},     {0, 5, tOrientationE::eTall},
                        {1024, 683, tOrientationE::eWide},     {576, 768, tOrientationE::eTall}};
  for (const Case &c : cases)
    EXPECT_EQ(tKenBurnsEffectC::OrientationOf(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(KenBurnsEffect, FixedPresets) {
  struct Case {
    int preset, pw, ph;
    int direction, zoom;
    bool random;
  };
  // Only preset 0 looks at the orientation: a tall photo pans down, the others pan right. A size
  // of -1 x -1 counts as tall and so also gets direction 2. Preset 4 is left out here because its
  // result depends on draws.
  const Case cases[] = {
      {0, 1024, 683, 0, 0, false}, {0, 576, 768, 2, 0, false},  {0, 800, 600, 0, 0, false},
      {0, -1, -1, 2, 0, false},    {1, 1024, 683, 6, 1, false}, {2, 1024, 683, 6, 0, false},
      {3, 576, 768, 6, 0, true},
  };
  for (const Case &c : cases) {
    auto effect = tKenBurnsEffectC::CreatePreset(c.preset, c.pw, c.ph);
    EXPECT_EQ(effect->fDirection, c.direction) << c.preset << " " << c.pw << "x" << c.ph;
    EXPECT_EQ(effect->fZoom, c.zoom) << c.preset;
    EXPECT_EQ(effect->fRandom, c.random) << c.preset;
    // The size is stored as given, including -1.
    EXPECT_EQ(effect->fPhotoWidth, c.pw);
  }
  EXPECT_EQ(tKenBurnsEffectC::PresetNames(),
            QStringList({"Pan", "Zoom", "Crop", "Random", "New Random"}));
  EXPECT_EQ(tKenBurnsEffectC::DirectionName(0), "Pan Right");
  EXPECT_EQ(tKenBurnsEffectC::DirectionName(6), "Crop Center");
  // Directions run from 0 to 8; a number past the end gives an empty name instead of failing.
  EXPECT_EQ(tKenBurnsEffectC::DirectionName(9), "");
}

TEST(KenBurnsEffect, NewRandomDrawsInTheStatedOrder) {
  struct Case {
    const char *name;
    int pw, ph;
    std::deque<int> draws;
    int direction, zoom;
    std::vector<int> ranges;
  };
  // The first draw chooses pan (0) or crop (1). The second, out of 5, has opposite meanings for
  // the two: 0 adds a zoom to a pan but leaves a crop without one. A pan then draws its direction,
  // and a zoom draw is made only where there is a zoom, so a case takes from two to four draws. An
  // extra or missing draw would shift the later ones, which is why the ranges are compared too.
  const Case cases[] = {
      {"pan with zoom out, left", 1024, 683, {0, 0, 1, 1}, 1, 2, {2, 5, 2, 2}},
      {"pan, no zoom, right", 1024, 683, {0, 3, 0}, 0, 0, {2, 5, 2}},
      {"tall pan up", 576, 768, {0, 1, 1}, 3, 0, {2, 5, 2}},
      {"tall pan down, zoom in", 576, 768, {0, 0, 0, 0}, 2, 1, {2, 5, 2, 2}},
      {"crop, no zoom", 1024, 683, {1, 0}, 6, 0, {2, 5}},
      {"crop, zoom in", 1024, 683, {1, 4, 0}, 6, 1, {2, 5, 2}},
      {"crop, zoom out", 576, 768, {1, 2, 1}, 6, 2, {2, 5, 2}},
  };
  for (const Case &c : cases) {
    tScriptedRandomC script(c.draws);
    // The script is declared before the scope that installs it, so it is destroyed after the scope
    // has ended.
    tScopedRandomSourceC scope(script);
    tKenBurnsEffectC effect(c.pw, c.ph);
    // Set beforehand to show that preset 4 clears it: the draws are made once, here, and leave
    // ordinary fixed settings.
    effect.fRandom = true;
    effect.ApplyPreset(4);
    EXPECT_EQ(effect.fDirection, c.direction) << c.name;
    EXPECT_EQ(effect.fZoom, c.zoom) << c.name;
    EXPECT_FALSE(effect.fRandom) << c.name;
    EXPECT_EQ(script.fRanges, c.ranges) << c.name;
  }
}

TEST(KenBurnsDescriptor, RandomDrawOrderAndRanges) {
  // z0 = 0.65, z1 = 0.99: m = 0.99, half window 495 x 396 on 1000 x 800.
  tScriptedRandomC script({0, 34, 3, 7, 2, 5});
  tScopedRandomSourceC scope(script);
  tKenBurnsEffectC effect(1000, 800);
  effect.fRandom = true;
  const tDescriptorC d = effect.BuildDescriptor(1000, 800, 640, 480);
  // Both zooms are drawn first, as hundredths above 0.65: 0 gives 0.65 and 34 gives 0.99. The
  // larger one sets the room for both centres: 1000 - 2 * 495 = 10 across and 800 - 2 * 396 = 8
  // down. Then come both X draws and both Y draws: 495 + 3 = 498, 495 + 7 = 502, 396 + 2 = 398,
  // 396 + 5 = 401.
  EXPECT_EQ(script.fRanges, (std::vector<int>{35, 35, 10, 10, 8, 8}));
  EXPECT_EQ(d, (tDescriptorC{498, 398, 0.65, 502, 401, 0.99}));
}

TEST(KenBurnsDescriptor, RandomWindowEdgeRoundingStaysInside) {
  // 1002 * 0.70 = 701.4: the rounded window is 701 wide, its true half 350.7;
  // a centre at 350 would put the rounded left edge at -1.
  tScriptedRandomC script({5, 5, 0, 301, 0, 0});
  tScopedRandomSourceC scope(script);
  const tDescriptorC d = tKenBurnsEffectC::RandomDescriptor(1002, 600);
  // The X draws are 301 apart but the centres only 300, since the lowest centre is moved in by
  // one. With half a window of 350.7, the edges then fall at 351 - 350.7 = 0.3 and 651 + 350.7 =
  // 1001.7, both within the 1002 pixels.
  EXPECT_EQ(d.StartX, 351);
  EXPECT_EQ(d.StopX, 651);
  const tKenBurnsFrameProducerC producer(QImage(1002, 600, QImage::Format_RGB32),
                                         std::make_shared<const tDescriptorC>(d), 0, 1000, 640, 480,
                                         false);
  EXPECT_GE(producer.WindowAt(0).left(), 0);
  // QRect's right() is the last column inside the window, so the limit is 1001, not 1002.
  EXPECT_LE(producer.WindowAt(1000).right(), 1001);
}

TEST(KenBurnsDescriptor, RandomWindowStaysInsideThePhotoForManySeeds) {
  const QSize sizes[] = {{1024, 683}, {576, 768}, {1002, 667},  {640, 480},
                         {3, 3},      {101, 997}, {4000, 3000}, {1, 2}};
  tSeededRandomSourceC source;
  tScopedRandomSourceC scope(source);
  for (const QSize &size : sizes) {
    const QImage photo(size, QImage::Format_RGB32);
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
      // Seeding afresh for each run makes it independent of the ones before, so a seed named in a
      // failure message reproduces that failure on its own.
      source.Seed(seed);
      const tDescriptorP d = std::make_shared<const tDescriptorC>(
          tKenBurnsEffectC::RandomDescriptor(size.width(), size.height()));
      ASSERT_GE(d->StartZoom, 0.65);
      ASSERT_LE(d->StartZoom, 0.99);
      ASSERT_GE(d->StopZoom, 0.65);
      ASSERT_LE(d->StopZoom, 0.99);
      // Fast mode: the same window, without the quality path's one-time reduction.
      const tKenBurnsFrameProducerC producer(photo, d, 0, 1000, 640, 480, true);
      // Steps of 50 ms also test positions between the two ends, where centre and zoom change
      // together and rounding could push an edge outside.
      for (int t = 0; t <= 1000; t += 50) {
        const QRect window = producer.WindowAt(t);
        if (size.width() < 4 || size.height() < 4)
          continue; // smaller than a pixel of window at any zoom: only no crash
        ASSERT_GE(window.left(), 0) << size.width() << "x" << size.height() << " seed " << seed;
        ASSERT_GE(window.top(), 0) << size.width() << "x" << size.height() << " seed " << seed;
        ASSERT_LE(window.right(), size.width() - 1)
            << size.width() << "x" << size.height() << " seed " << seed;
        ASSERT_LE(window.bottom(), size.height() - 1)
            << size.width() << "x" << size.height() << " seed " << seed;
      }
    }
  }
}

TEST(KenBurnsXml, FormatsZoomsIn23Characters) {
  struct Case {
    double value;
    const char *text;
  };
  const Case cases[] = {{0.65, " 6.50000000000000E-0001"},  {1.0, " 1.00000000000000E+0000"},
                        {0.8, " 8.00000000000000E-0001"},   {0.99, " 9.90000000000000E-0001"},
                        {-0.5, "-5.00000000000000E-0001"},  {0.0, " 0.00000000000000E+0000"},
                        {123.0, " 1.23000000000000E+0002"}, {0.52, " 5.20000000000000E-0001"}};
  for (const Case &c : cases) {
    const QString text = tKenBurnsEffectC::FormatZoom(c.value);
    EXPECT_EQ(text, QString::fromLatin1(c.text));
    // A space or minus sign, one digit, the point, 14 decimals, E, the exponent's sign and four
    // exponent digits: 1 + 1 + 1 + 14 + 1 + 1 + 4 = 23.
    EXPECT_EQ(text.size(), 23);
  }
  // A double that fifteen digits do not name gets seventeen.
  const Case exact[] = {{0.1 + 0.2, " 3.0000000000000004E-0001"},
                        {1.0 / 3.0, " 3.3333333333333331E-0001"},
                        {-1.7976931348623157e308, "-1.7976931348623157E+0308"}};
  // With fifteen digits, 0.1 + 0.2 would be written as 0.3 and read back as a different double.
  // The largest double would even be rounded up beyond the range. These texts are therefore two
  // characters longer, and the value read back must be identical, not just close.
  for (const Case &c : exact) {
    const QString text = tKenBurnsEffectC::FormatZoom(c.value);
    EXPECT_EQ(text, QString::fromLatin1(c.text));
    EXPECT_EQ(text.toDouble(), c.value);
  }
}

TEST(KenBurnsXml, WritesExactLinesAndTheDescriptorOnlyForRandom) {
  tKenBurnsEffectC effect(1024, 683);
  effect.fDirection = 6;
  effect.fZoom = 1;
  effect.fRandom = true;
  effect.SetDescriptor(
      std::make_shared<const tDescriptorC>(tDescriptorC{512, 341, 0.65, 500, 300, 0.99}));
  QString out;
  effect.WriteXml(out);
  // Tabs, CRLF line ends and the space before a positive zoom all belong to the expected text, so
  // a change in layout fails here as well as a change in values.
  EXPECT_EQ(out, "\t\t\t<Effect type=\"ken_burns\">\r\n"
                 "\t\t\t\t<Direction>6</Direction>\r\n"
                 "\t\t\t\t<Zoom>1</Zoom>\r\n"
                 "\t\t\t\t<Random>1</Random>\r\n"
                 "\t\t\t\t<Descriptor>\r\n"
                 "\t\t\t\t\t<StartX>512</StartX>\r\n"
                 "\t\t\t\t\t<StartY>341</StartY>\r\n"
                 "\t\t\t\t\t<StartZoom> 6.50000000000000E-0001</StartZoom>\r\n"
                 "\t\t\t\t\t<StopX>500</StopX>\r\n"
                 "\t\t\t\t\t<StopY>300</StopY>\r\n"
                 "\t\t\t\t\t<StopZoom> 9.90000000000000E-0001</StopZoom>\r\n"
                 "\t\t\t\t</Descriptor>\r\n"
                 "\t\t\t</Effect>\r\n");

  // A movement built from the settings is built again, not stored.
  const QString plain = "\t\t\t<Effect type=\"ken_burns\">\r\n"
                        "\t\t\t\t<Direction>6</Direction>\r\n"
                        "\t\t\t\t<Zoom>1</Zoom>\r\n"
                        "\t\t\t\t<Random>0</Random>\r\n"
                        "\t\t\t</Effect>\r\n";
  effect.SetRandom(false);
  // SetRandom drops the descriptor given above, and Prepare builds one from the settings without
  // creating a producer. The check that it exists shows that the writer leaves it out by choice,
  // not because there is none.
  effect.Prepare(QSize(1024, 683), 640, 480);
  ASSERT_TRUE(effect.Descriptor());
  out.clear();
  effect.WriteXml(out);
  EXPECT_EQ(out, plain);

  // One given from outside (a file) is used for any setting, and so stored
  // whatever the random flag says.
  effect.SetDescriptor(
      std::make_shared<const tDescriptorC>(tDescriptorC{512, 341, 0.65, 500, 300, 0.99}));
  // Emptied before each write, so that every comparison sees the result of one write alone.
  out.clear();
  effect.WriteXml(out);
  EXPECT_TRUE(out.contains("\t\t\t\t<Random>0</Random>\r\n\t\t\t\t<Descriptor>\r\n"))
      << out.toStdString();
}

TEST(KenBurnsXml, RandomMovementRoundTripsAndReplays) {
  tSeededRandomSourceC source(42);
  tScopedRandomSourceC scope(source);
  auto effect = tKenBurnsEffectC::CreatePreset(3, 1024, 683);
  const QImage photo(1024, 683, QImage::Format_RGB32);
  // Creating the producer is what makes the random draws; the effect then holds their result,
  // which is what gets saved.
  const IFrameProducerP first = effect->CreateProducer(0, 5000, 640, 480, photo, true);
  ASSERT_TRUE(effect->Descriptor());
  // A copy by value, so the later comparisons do not depend on what the effect does with its own
  // descriptor.
  const tDescriptorC drawn = *effect->Descriptor();

  QString out;
  effect->WriteXml(out);
  QDomDocument doc;
  tKenBurnsEffectC read(0, 0);
  read.ReadXml(ParseElement(out, doc));
  EXPECT_TRUE(read.fRandom);
  EXPECT_EQ(read.fDirection, effect->fDirection);
  ASSERT_TRUE(read.Descriptor());
  EXPECT_EQ(*read.Descriptor(), drawn);
  // The stored movement is used as it is: no new draws.
  const auto second = read.CreateProducer(0, 5000, 640, 480, photo, true);
  // The seeded source has moved on since the first draws, so drawing again would not be expected
  // to give the same six values.
  EXPECT_EQ(*read.Descriptor(), drawn);
  const auto *producer = dynamic_cast<const tKenBurnsFrameProducerC *>(second.get());
  ASSERT_NE(producer, nullptr);
  // The view at the first and last time must be the descriptor's own ends, so the replay starts
  // and stops where the saved movement did.
  EXPECT_DOUBLE_EQ(producer->ViewAt(0).fX, drawn.StartX);
  EXPECT_DOUBLE_EQ(producer->ViewAt(5000).fZoom, drawn.StopZoom);
}

TEST(KenBurnsXml, ReadsLenientlyWithTheStatedDefaults) {
  QDomDocument doc;
  tKenBurnsEffectC effect(0, 0);
  // Values held before reading, to show that the file's descriptor replaces them as a whole. StopY
  // is missing in the XML and must become 0, not stay at 4.
  effect.SetDescriptor(std::make_shared<const tDescriptorC>(tDescriptorC{1, 2, 0.5, 3, 4, 0.5}));
  effect.ReadXml(ParseElement("<Effect type=\"ken_burns\"><Direction> 7 </Direction>"
                              "<Zoom>x</Zoom><Random>1</Random><Other>5</Other>"
                              "<Descriptor><StartX>abc</StartX><StartY>20</StartY>"
                              "<StartZoom>bad</StartZoom><StopX>-3</StopX>"
                              "<StopZoom> 6.50000000000000E-0001</StopZoom></Descriptor>"
                              "</Effect>",
                              doc));
  // Spaces around a number are accepted, the unreadable zoom falls back to 0, and the unknown
  // element Other is skipped. The negative StopX below is kept as it is, without a range check.
  EXPECT_EQ(effect.fDirection, 7);
  EXPECT_EQ(effect.fZoom, 0);
  EXPECT_TRUE(effect.fRandom);
  ASSERT_TRUE(effect.Descriptor());
  // Unparsable integers -1, missing ones 0; unparsable or missing zooms 0.
  EXPECT_EQ(*effect.Descriptor(), (tDescriptorC{-1, 20, 0.0, -3, 0, 0.65}));

  // A file without a descriptor drops the one held; the next producer
  // builds a new one from the photo.
  QDomDocument doc2;
  effect.ReadXml(ParseElement("<Effect><Direction>0</Direction><Random>0</Random></Effect>", doc2));
  EXPECT_FALSE(effect.Descriptor());
  // The returned producer is not needed; the call is made because it fills in the effect's missing
  // descriptor.
  effect.CreateProducer(0, 1000, 640, 480, QImage(1024, 683, QImage::Format_RGB32), false);
  ASSERT_TRUE(effect.Descriptor());
  EXPECT_EQ(*effect.Descriptor(), (tDescriptorC{455, 341, 1.0, 569, 341, 1.0}));
}

TEST(KenBurnsEffect, DescriptorIsKeptSharedAndDroppedOnChange) {
  tKenBurnsEffectC effect(1024, 683);
  const QImage photo(1024, 683, QImage::Format_RGB32);
  const auto a = effect.CreateProducer(0, 1000, 640, 480, photo, false);
  const tDescriptorP kept = effect.Descriptor();
  // A later producer for another frame size reuses the first descriptor.
  effect.CreateProducer(0, 1000, 360, 270, photo, false);
  // Compares the pointers, not the values: the very same descriptor must be held, not an equal one
  // built again.
  EXPECT_EQ(effect.Descriptor(), kept);

  effect.SetDirection(tKenBurnsEffectC::ePanLeft);
  EXPECT_FALSE(effect.Descriptor());
  // The producer made before the change still has its movement.
  const auto *producer = dynamic_cast<const tKenBurnsFrameProducerC *>(a.get());
  // The producer holds its own reference to the descriptor. When the effect drops its reference, a
  // running movement is not disturbed and still starts at 455, the pan to the right.
  EXPECT_DOUBLE_EQ(producer->ViewAt(0).fX, 455.0);
  effect.CreateProducer(0, 1000, 640, 480, photo, false);
  EXPECT_EQ(effect.Descriptor()->StartX, 569);

  effect.ApplyPreset(2);
  EXPECT_FALSE(effect.Descriptor());
  // A descriptor is built again before each change, so that every check proves that this one
  // setter dropped it.
  effect.CreateProducer(0, 1000, 640, 480, photo, false);
  effect.SetZoom(1);
  EXPECT_FALSE(effect.Descriptor());
  effect.CreateProducer(0, 1000, 640, 480, photo, false);
  effect.SetRandom(true);
  EXPECT_FALSE(effect.Descriptor());
}

TEST(KenBurnsEffect, MovementBuiltForTheLoadingPictureIsBuiltAgainForThePhoto) {
  tKenBurnsEffectC effect(1024, 683);
  effect.fRandom = false;
  effect.CreateProducer(0, 1000, 640, 480, QImage(200, 150, QImage::Format_RGB32), true);
  EXPECT_EQ(effect.Descriptor()->StartX, 80); // four-three: 0.8 of 200, halved
  // A descriptor built from the settings is tied to the photo size it was built for. Without the
  // rebuild, centres meant for 200 x 150 would be used on a photo of 1024 x 683 and the window
  // would lie in the wrong place.
  effect.CreateProducer(0, 1000, 640, 480, QImage(1024, 683, QImage::Format_RGB32), true);
  EXPECT_EQ(*effect.Descriptor(), (tDescriptorC{455, 341, 1.0, 569, 341, 1.0}));
  // The same photo again keeps it.
  const tDescriptorP kept = effect.Descriptor();
  effect.CreateProducer(0, 1000, 640, 480, QImage(1024, 683, QImage::Format_RGB32), false);
  EXPECT_EQ(effect.Descriptor(), kept);
}

TEST(KenBurnsEffect, SettingsJsonAndClone) {
  tKenBurnsEffectC effect(1024, 683);
  effect.fDirection = 3;
  effect.fZoom = 2;
  QJsonObject json = effect.SettingsJson();
  // QJsonObject keeps its keys sorted, so the compact text has one fixed order and can be compared
  // as a string. A missing descriptor is written as null rather than left out.
  EXPECT_EQ(QJsonDocument(json).toJson(QJsonDocument::Compact),
            R"({"descriptor":null,"direction":3,"random":false,"type":"ken_burns","zoom":2})");

  effect.fRandom = true;
  effect.SetDescriptor(std::make_shared<const tDescriptorC>(tDescriptorC{1, 2, 0.65, 3, 4, 1.0}));
  json = effect.SettingsJson();
  // A whole double is written without decimals, so the stop zoom of 1.0 appears as 1.
  EXPECT_EQ(QJsonDocument(json["descriptor"].toObject()).toJson(QJsonDocument::Compact),
            R"({"startX":1,"startY":2,"startZoom":0.65,"stopX":3,"stopY":4,"stopZoom":1})");
  EXPECT_TRUE(json["random"].toBool());

  const auto clone = effect.Clone();
  const auto *copy = dynamic_cast<const tKenBurnsEffectC *>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->fDirection, 3);
  EXPECT_EQ(copy->fPhotoWidth, 1024);
  // Compares the contents, so the clone may either share the descriptor or hold a copy of its own.
  EXPECT_EQ(*copy->Descriptor(), *effect.Descriptor());
}

TEST(KenBurnsEffect, RegisteredUnderItsTypeName) {
  registerBuiltinKinds();
  registerBuiltinKinds(); // a second call adds nothing
  // Looked up in capitals: the search ignores case, while TypeName below still gives the
  // lower-case form.
  const tEffectClassR *found = FindEffectClass("KEN_BURNS");
  ASSERT_NE(found, nullptr);
  // Still one after two registrations, so a repeated call does not add a duplicate.
  EXPECT_EQ(EffectCount(), 1);
  EXPECT_EQ(found->fDisplayName, "Crop, Zoom and Pan");
  EXPECT_EQ(found->fPresets.size(), 5);
  auto effect = found->fCreatePreset(0, 576, 768);
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->TypeName(), "ken_burns");
  // Preset 0 on a tall photo pans down, which shows that the registry passes the photo size on to
  // the effect. The plain fCreate below applies no such choice for its 0 x 0 size and gives
  // direction 0.
  EXPECT_EQ(dynamic_cast<tKenBurnsEffectC &>(*effect).fDirection, tKenBurnsEffectC::ePanDown);
  const auto plain = found->fCreate(0, 0);
  EXPECT_EQ(dynamic_cast<tKenBurnsEffectC &>(*plain).fDirection, 0);

  const tOverlayClassR *text = FindOverlayClass("text_overlay");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->fDisplayName, "Text");
}

} // namespace
