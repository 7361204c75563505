// The karaoke captions drawn over frames: sung words in their colour, the
// rest in the other, placed from the same layout the tests probe.

#include "media/KMLParser.h"
#include "render/captions/KaraokeCaptionProducer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
constexpr QRgb cGrey = 0xFF808080u;

tKaraokeLinesC SampleLines() {
  // Two lines of four words, a word every half second.
  std::vector<tKaraokeLineR> lines(2);
  const char *const words[2][4] = {{"Light ", "on ", "the ", "hills"},
                                   {"Waves ", "roll ", "in ", "time"}};
  for (int l = 0; l < 2; ++l) {
    lines[l].fStart = 4000 + 4000 * l;
    lines[l].fEnd = lines[l].fStart + 4000;
    for (int w = 0; w < 4; ++w)
      lines[l].fWords.push_back({words[l][w], lines[l].fStart + 500 * w});
  }
  return tKaraokeLinesC(std::move(lines));
}

struct tCountsR {
  int fSung = 0, fUnsung = 0;
};
// Pixels of the sung colour and of white inside a box.
tCountsR Count(const QImage &rFrame, const QRectF &rBox) {
  tCountsR counts;
  const QRect box = rBox.toAlignedRect().intersected(rFrame.rect());
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QRgb p = rFrame.pixel(x, y);
      counts.fSung += qRed(p) > 200 && qGreen(p) > 150 && qBlue(p) < 60;
      counts.fUnsung += qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) > 220;
    }
  return counts;
}

QImage GreyFrame(int rWidth, int rHeight) {
  QImage frame(rWidth, rHeight, QImage::Format_RGB32);
  frame.fill(cGrey);
  return frame;
}
} // namespace

TEST(KaraokeCaption, SungWordsShowInTheirColourAtEverySizeAndPosition) {
  const tKaraokeLinesC lines = SampleLines();
  const QSize sizes[] = {{640, 480},   {360, 270},   {1280, 720},
                         {1920, 1080}, {1080, 1920}, {1080, 1080}};
  for (const QSize size : sizes)
    for (const bool top : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << size.width() << "x" << size.height() << (top ? " top" : " bottom"));
      tKaraokeStyleR style;
      style.fTop = top;
      // Content time 0 is project time 1000.
      const tKaraokeCaptionProducerC producer(lines, style, size.width(), size.height(), 1000);
      QImage frame = GreyFrame(size.width(), size.height());
      // 4.6 s into the project: "Light " and "on " are sung.
      producer.Draw(3600, frame);
      const tKaraokeLayoutR layout =
          tKaraokeCaptionProducerC::Layout(lines, 0, style, size.width(), size.height());
      ASSERT_EQ(layout.fCurrent.fWordBoxes.size(), 4u);
      for (int w = 0; w < 4; ++w) {
        const QRectF box = layout.fCurrent.fWordBoxes[size_t(w)];
        EXPECT_TRUE(QRectF(frame.rect()).contains(box)) << w;
        const tCountsR counts = Count(frame, box);
        if (w < 2) {
          EXPECT_GT(counts.fSung, 0) << w;
          EXPECT_EQ(counts.fUnsung, 0) << w;
        } else {
          EXPECT_EQ(counts.fSung, 0) << w;
          EXPECT_GT(counts.fUnsung, 0) << w;
        }
      }
      // The current line in the part of the frame its position names, its
      // height a share of the frame's; the next one smaller beneath it.
      const QRectF first = layout.fCurrent.fWordBoxes.front();
      EXPECT_EQ(first.center().y() < size.height() / 2.0, top);
      EXPECT_NEAR(first.height() / size.height(), 0.07, 0.03);
      ASSERT_TRUE(layout.fHasNext);
      const QRectF next = layout.fNext.fWordBoxes.front();
      EXPECT_GT(next.top(), first.bottom() - 1);
      EXPECT_LT(next.height(), first.height());
      EXPECT_GT(Count(frame, next).fUnsung, 0);
      EXPECT_EQ(Count(frame, next).fSung, 0);
      // Far from the band the photo is untouched.
      const int farRow = top ? size.height() - 2 : 1;
      EXPECT_EQ(frame.pixel(size.width() / 2, farRow), cGrey);
    }
}

TEST(KaraokeCaption, LinesFadeInAtTheirStartAndNothingShowsBetweenLines) {
  const tKaraokeLinesC lines = SampleLines();
  const tKaraokeCaptionProducerC producer(lines, {}, 640, 480, 0);
  const QImage untouched = GreyFrame(640, 480);
  const auto drawn = [&](int rTime) {
    QImage frame = untouched;
    producer.Draw(rTime, frame);
    return frame;
  };
  EXPECT_EQ(drawn(3999), untouched);  // before the first line
  EXPECT_EQ(drawn(4000), untouched);  // its fade starts from nothing
  EXPECT_EQ(drawn(12000), untouched); // after the last line
  const tKaraokeLayoutR layout = tKaraokeCaptionProducerC::Layout(lines, 0, {}, 640, 480);
  const QRectF box = layout.fCurrent.fWordBoxes.front();
  // Half-way into the fade the glyphs are still mixed with the photo.
  const tCountsR half = Count(drawn(4000 + tKaraokeCaptionProducerC::cFadeMs / 2), box);
  EXPECT_EQ(half.fSung, 0);
  EXPECT_GT(Count(drawn(4000 + tKaraokeCaptionProducerC::cFadeMs), box).fSung, 0);
  EXPECT_DOUBLE_EQ(tKaraokeCaptionProducerC::Opacity(lines.Lines()[0], 6000), 1.0);
  EXPECT_DOUBLE_EQ(tKaraokeCaptionProducerC::Opacity(lines.Lines()[0], 8000), 0.0);

  // A frame of another size than the producer's is left alone.
  QImage other = GreyFrame(320, 240);
  producer.Draw(6000, other);
  EXPECT_EQ(other, GreyFrame(320, 240));
}

TEST(KaraokeCaption, ALongLineShrinksToFitTheFrameWidth) {
  std::vector<tKaraokeLineR> one(1);
  one[0].fStart = 0;
  one[0].fEnd = 5000;
  for (int w = 0; w < 12; ++w)
    one[0].fWords.push_back({QStringLiteral("wonderful "), 400 * w});
  const tKaraokeLinesC lines(std::move(one));
  for (const QSize size : {QSize(1080, 1920), QSize(640, 480)}) {
    const tKaraokeLayoutR layout =
        tKaraokeCaptionProducerC::Layout(lines, 0, {}, size.width(), size.height());
    EXPECT_FALSE(layout.fHasNext);
    EXPECT_GE(layout.fCurrent.fWordBoxes.front().left(), 0.04 * size.width());
    EXPECT_LE(layout.fCurrent.fWordBoxes.back().right(), 0.96 * size.width());
  }
}
