/*
 * Tests the caption overlay: a band over one third of the frame that darkens what lies beneath,
 * with white text laid out in it. Caption builds the producer over a plain colour; BandTop and
 * TextRect give the layout, and InkBox finds the drawn letters in the frame, so layout and drawing
 * can be checked against each other. The XML tests then take the settings through writing and
 * reading, with escaped and untidy text.
 */
#include "render/kinds/TextOverlay.h"
#include "render/kinds/TextOverlayProducer.h"

#include "support/SyntheticProducers.h"

#include <QDomDocument>
#include <QFontInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<const tTextOverlayProducerC> Caption(QRgb rUnder, int rW, int rH, int rPosition,
                                                     int rSize, const QString &rText) {
  tTextOverlayC overlay;
  overlay.fPosition = quint8(rPosition);
  overlay.fSize = quint8(rSize);
  overlay.fText = rText;
  // The tests need BandTop and TextRect, so the result is cast to its own class; any other type
  // would give a null pointer.
  return std::dynamic_pointer_cast<const tTextOverlayProducerC>(overlay.CreateProducer(
      0, 1000, rW, rH, std::make_shared<tColourProducerC>(rUnder, rW, rH), false));
}

QImage Frame(const IFrameProducer &rProducer, int rTime = 0) {
  QImage frame;
  rProducer.GetFrame(rTime, frame);
  return frame;
}

// Bounding box of the pixels brighter than rLevel in red.
QRect InkBox(const QImage &rFrame, int rLevel) {
  QRect box;
  for (int y = 0; y < rFrame.height(); ++y)
    for (int x = 0; x < rFrame.width(); ++x)
      if (qRed(rFrame.pixel(x, y)) > rLevel)
        box |= QRect(x, y, 1, 1);
  return box;
}

TEST(TextOverlayProducer, BandDarkensItsThirdToAboutHalf) {
  struct Case {
    int w, h, position, firstRow, lastRow;
  };
  // Position 0 is the bottom third, 1 the middle and 2 the top. With 100 rows the third is not
  // whole: the band starts at 67 and has 33 rows.
  const Case cases[] = {{640, 480, 0, 320, 479}, {640, 480, 1, 160, 319}, {640, 480, 2, 0, 159},
                        {360, 270, 0, 180, 269}, {560, 420, 2, 0, 139},   {100, 100, 0, 67, 99}};
  for (const Case &c : cases) {
    // An empty text still darkens the band.
    const auto producer = Caption(qRgb(200, 100, 40), c.w, c.h, c.position, 0, QString());
    EXPECT_EQ(producer->BandTop(), c.firstRow);
    const QImage frame = Frame(*producer);
    ASSERT_EQ(frame.size(), QSize(c.w, c.h));
    for (int y = 0; y < c.h; ++y) {
      const QRgb pixel = frame.pixel(c.w / 2, y);
      const bool inside = y >= c.firstRow && y <= c.lastRow;
      EXPECT_EQ(pixel, inside ? qRgb(100, 50, 20) : qRgb(200, 100, 40))
          << c.w << "x" << c.h << " position " << c.position << " row " << y;
      EXPECT_EQ(qAlpha(pixel), 255);
    }
  }
}

TEST(TextOverlayProducer, ShortLineIsCentredInsideTheBand) {
  const auto producer = Caption(qRgb(0, 0, 0), 640, 480, 0, 0, "Hello, world");
  // The band is rows 320 to 479, and the text box keeps 5 pixels from each side. QRect::center()
  // gives whole numbers, hence the tolerance around the .5 values.
  const QRect block = producer->TextRect();
  // The laid-out block is centred in the box 5..634 x 325..474.
  EXPECT_NEAR(block.center().x(), 319.5, 1.0);
  EXPECT_NEAR(block.center().y(), 399.5, 1.0);
  // One line of 32-pixel text.
  EXPECT_GE(block.height(), 32);
  EXPECT_LE(block.height(), 42);

  const QImage frame = Frame(*producer);
  const QRect ink = InkBox(frame, 60);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.top(), 325);
  EXPECT_LE(ink.bottom(), 474);
  EXPECT_TRUE(block.contains(ink))
      << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
  EXPECT_NEAR(ink.center().x(), 320, 4);
  EXPECT_NEAR(ink.center().y(), 400, 8);
  // White text: the brightest pixels are white.
  int brightest = 0;
  for (int x = ink.left(); x <= ink.right(); ++x)
    for (int y = ink.top(); y <= ink.bottom(); ++y)
      brightest = std::max(brightest, qBlue(frame.pixel(x, y)));
  EXPECT_GE(brightest, 250);
  // Nothing drawn outside the band.
  EXPECT_EQ(InkBox(frame.copy(0, 0, 640, 320), 0), QRect());
}

TEST(TextOverlayProducer, FontSizesScaleWithTheFrameWidth) {
  struct Case {
    int size, width, points;
  };
  // The points at width 640 are 24, 16 and 36, scaled by width / 640 and rounded: at 360, 24 *
  // 0.5625 = 13.5 gives 14 and 36 * 0.5625 = 20.25 gives 20.
  const Case cases[] = {{0, 640, 24}, {1, 640, 16}, {2, 640, 36}, {0, 360, 14}, {1, 360, 9},
                        {2, 360, 20}, {0, 560, 21}, {1, 560, 14}, {2, 560, 32}};
  for (const Case &c : cases)
    EXPECT_EQ(tTextOverlayProducerC::FontPoints(c.size, c.width), c.points)
        << c.size << " at " << c.width;
  // 24 points at 96 pixels per inch are 32 pixels; the family is Arial's
  // metric twin.
  const QFont font = tTextOverlayProducerC::CaptionFont(24);
  EXPECT_EQ(font.pixelSize(), 32);
  // QFontInfo reports the font that was really found, so this fails on a machine without it.
  EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans");

  // The drawn text grows with the size setting.
  const int small = Caption(qRgb(0, 0, 0), 640, 480, 0, 1, "Hxg")->TextRect().height();
  const int large = Caption(qRgb(0, 0, 0), 640, 480, 0, 2, "Hxg")->TextRect().height();
  // 36 points against 16 is a factor of 2.25, so more than twice the height is expected.
  EXPECT_GT(large, small * 2);
}

TEST(TextOverlayProducer, LongTextWrapsAtWordsAndOverflowsTheBand) {
  const QString text = "The quick brown fox jumps over the lazy dog and keeps on running";
  const auto producer = Caption(qRgb(0, 0, 0), 360, 270, 0, 0, text);
  const QRect block = producer->TextRect();
  EXPECT_LE(block.width(), 350);
  EXPECT_GE(block.left(), 5);
  EXPECT_GE(block.height(), 2 * 19); // at least two lines of 19-pixel text
  // More lines than the band holds overflow it, above and below alike.
  QString many;
  for (int i = 0; i < 12; ++i)
    many += "word ";
  const auto tall = Caption(qRgb(0, 0, 0), 360, 270, 1, 2, many);
  // The middle band is rows 90 to 179 and its text box rows 95 to 174; the centred block must
  // reach beyond both ends of that box.
  EXPECT_LT(tall->TextRect().top(), 90 + 5);
  EXPECT_GT(tall->TextRect().bottom(), 179 - 5);
  const QImage frame = Frame(*tall);
  EXPECT_EQ(frame.size(), QSize(360, 270));
  // Line breaks in the text are kept.
  const int one = Caption(qRgb(0, 0, 0), 640, 480, 0, 0, "A")->TextRect().height();
  const int two = Caption(qRgb(0, 0, 0), 640, 480, 0, 0, "A\r\nB")->TextRect().height();
  // The pair of carriage return and line feed counts as one break; two breaks would give three
  // lines.
  EXPECT_NEAR(two, 2 * one, 2);
}

TEST(TextOverlayProducer, AmpersandIsAnOrdinaryCharacter) {
  const int two = Caption(qRgb(0, 0, 0), 640, 480, 0, 0, "&&")->TextRect().width();
  const int four = Caption(qRgb(0, 0, 0), 640, 480, 0, 0, "&&&&")->TextRect().width();
  EXPECT_NEAR(four, 2 * two, 2);
  // The ratio above would also hold if each pair shrank to a single sign, so one ampersand alone
  // is measured too.
  EXPECT_GT(Caption(qRgb(0, 0, 0), 640, 480, 0, 0, "&")->TextRect().width(), 0);
}

TEST(TextOverlayProducer, WrapsTheInnerProducerAtEveryTime) {
  auto inner = std::make_shared<tColourProducerC>(qRgb(10, 20, 30), 64, 48);
  tTextOverlayC overlay;
  const auto producer = overlay.CreateProducer(100, 900, 64, 48, inner, true);
  EXPECT_EQ(producer->GetStartTime(), 100);
  EXPECT_EQ(producer->GetStopTime(), 900);
  QImage frame;
  producer->GetFrame(1200, frame);
  // The time goes to the inner producer unclamped, although 1200 lies after the end at 900, and it
  // is asked just once.
  EXPECT_EQ(inner->Asked(), std::vector<int>{1200});
  EXPECT_EQ(frame.pixel(5, 5), qRgb(10, 20, 30));

  // Without an inner producer the band lies over black.
  const auto bare = overlay.CreateProducer(0, 10, 64, 48, nullptr, false);
  QImage black;
  bare->GetFrame(0, black);
  EXPECT_EQ(black.size(), QSize(64, 48));
  // Row 40 lies in the band, which covers the lower 16 of the 48 rows.
  EXPECT_EQ(black.pixel(1, 40), qRgb(0, 0, 0));
}

TEST(TextOverlayXml, WritesEscapedLinesAndReadsBackTheText) {
  tTextOverlayC overlay;
  overlay.fPosition = 2;
  overlay.fSize = 1;
  // The text holds the five characters XML has named escapes for, and also a ready-made escape,
  // whose ampersand must be escaped again or it would come back as a bare ampersand.
  overlay.fText = "Tom & Jerry <live> 'x' \"y\" &amp;";
  QString out;
  overlay.WriteXml(out);
  EXPECT_EQ(out, "\t\t\t<Overlay type=\"text_overlay\">\r\n"
                 "\t\t\t\t<Position>2</Position>\r\n"
                 "\t\t\t\t<Size>1</Size>\r\n"
                 "\t\t\t\t<Text>Tom &amp; Jerry &lt;live&gt; &apos;x&apos; &quot;y&quot; "
                 "&amp;amp;</Text>\r\n"
                 "\t\t\t</Overlay>\r\n");
  QDomDocument doc;
  ASSERT_TRUE(bool(doc.setContent(out)));
  tTextOverlayC read;
  read.ReadXml(doc.documentElement());
  EXPECT_EQ(read.fText, overlay.fText);
  EXPECT_EQ(read.fPosition, 2);
  EXPECT_EQ(read.fSize, 1);
}

TEST(TextOverlayXml, ReadingTrimsTheTextAndDefaultsBadNumbers) {
  QDomDocument doc;
  ASSERT_TRUE(
      bool(doc.setContent(QString("<Overlay type=\"text_overlay\"><Position>x</Position>"
                                  "<Size> 2 </Size><Other/>"
                                  "<Text>  \r\n  Hello\r\nWorld \t\r\n</Text></Overlay>"))));
  tTextOverlayC overlay;
  // Set to 1 so that the 0 below shows a reset by the unreadable number and not the default.
  overlay.fPosition = 1;
  overlay.ReadXml(doc.documentElement());
  EXPECT_EQ(overlay.fPosition, 0);
  EXPECT_EQ(overlay.fSize, 2);
  // Blanks and line ends go at both ends of the text; the break inside stays, as a plain line
  // feed.
  EXPECT_EQ(overlay.fText, "Hello\nWorld");
}

TEST(TextOverlay, DefaultsSettingsJsonAndClone) {
  tTextOverlayC overlay;
  EXPECT_EQ(overlay.fPosition, 0);
  EXPECT_EQ(overlay.fSize, 0);
  EXPECT_TRUE(overlay.fText.isEmpty());
  EXPECT_EQ(overlay.TypeName(), "text_overlay");
  EXPECT_EQ(overlay.DisplayName(), "Text");
  overlay.fText = "Caption";
  overlay.fSize = 2;
  EXPECT_EQ(QJsonDocument(overlay.SettingsJson()).toJson(QJsonDocument::Compact),
            R"({"position":0,"size":2,"text":"Caption","type":"text_overlay"})");
  const auto clone = overlay.Clone();
  EXPECT_EQ(dynamic_cast<const tTextOverlayC &>(*clone).fText, "Caption");
}

} // namespace
