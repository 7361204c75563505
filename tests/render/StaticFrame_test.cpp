/*
 * Tests the producer that shows one photo as a still picture, fitted whole into the frame with
 * black bands where the proportions differ. FitRect is checked alone first; the drawing tests then
 * compare the expected rectangles with what PaintedArea finds in a frame. Plain-coloured photos
 * from Solid make the painted pixels predictable. The last tests cover repeated reads, the black
 * producer and a null photo.
 */
#include "render/producers/StaticFrame.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {
QImage Solid(int rWidth, int rHeight, QRgb rColour, QImage::Format rFormat = QImage::Format_RGB32) {
  QImage image(rWidth, rHeight, rFormat);
  image.fill(rColour);
  return image;
}

// The rectangle of pixels that are not black.
QRect PaintedArea(const QImage &rFrame) {
  // Starts empty, and uniting an empty rectangle with a pixel gives that pixel, so a black frame
  // returns an empty one. Alpha is masked off below because opaque black is 0xFF000000, not 0.
  QRect area;
  for (int y = 0; y < rFrame.height(); ++y)
    for (int x = 0; x < rFrame.width(); ++x)
      if ((rFrame.pixel(x, y) & 0xFFFFFF) != 0)
        area |= QRect(x, y, 1, 1);
  return area;
}
} // namespace

TEST(StaticFrameFit, RectanglesRoundOnTheExactRatioHalvesToEven) {
  // The smaller of the two scales wins and the rounded size is then centred: 1024 by 683 in 640 by
  // 480 becomes 427 rows, leaving 53, of which 26 go above and 27 below.
  const struct {
    int pw, ph, w, h;
    int left, top, right, bottom; // right and bottom exclusive
  } cases[] = {
      {1024, 768, 640, 480, 0, 0, 640, 480},  // same proportion: fills exactly
      {1024, 683, 640, 480, 0, 26, 640, 453}, // wider: bands above and below (426.875 -> 427)
      {576, 768, 360, 270, 79, 0, 281, 270},  // taller: 202.5 rounds to the even 202
      {160, 120, 360, 270, 0, 0, 360, 270},   // the loading picture
      {768, 1024, 640, 480, 140, 0, 500, 480}, {100, 50, 360, 270, 0, 45, 360, 225},
      {3, 2, 640, 480, 0, 26, 640, 453}, // y = 426.67 -> 427
  };
  for (const auto &c : cases) {
    const QRect r = tStaticFrameProducerC::FitRect(c.pw, c.ph, c.w, c.h);
    EXPECT_EQ(r.left(), c.left) << c.pw << "x" << c.ph;
    EXPECT_EQ(r.top(), c.top) << c.pw << "x" << c.ph;
    // QRect::right() is left + width - 1, so the exclusive edge is added up by hand.
    EXPECT_EQ(r.left() + r.width(), c.right) << c.pw << "x" << c.ph;
    EXPECT_EQ(r.top() + r.height(), c.bottom) << c.pw << "x" << c.ph;
  }
  // A photo without width has no proportion to fit, so the rectangle is empty.
  EXPECT_TRUE(tStaticFrameProducerC::FitRect(0, 10, 640, 480).isEmpty());
}

TEST(StaticFrame, DrawsThePhotoIntoItsRectangleOnBlack) {
  const struct {
    int pw, ph, w, h;
    QRect expected;
  } cases[] = {
      {1024, 683, 640, 480, QRect(0, 26, 640, 427)},
      {576, 768, 360, 270, QRect(79, 0, 202, 270)},
      {1024, 768, 640, 480, QRect(0, 0, 640, 480)},
  };
  for (const auto &c : cases) {
    tStaticFrameProducerC producer(0, 1000, c.w, c.h, Solid(c.pw, c.ph, qRgb(200, 40, 90)));
    QImage frame;
    producer.GetFrame(0, frame);
    ASSERT_EQ(frame.size(), QSize(c.w, c.h));
    EXPECT_EQ(frame.format(), QImage::Format_RGB32);
    EXPECT_EQ(PaintedArea(frame), c.expected) << c.pw << "x" << c.ph;
    // The photo's colour survives the scaling.
    const QPoint centre = c.expected.center();
    EXPECT_EQ(frame.pixel(centre), qRgb(200, 40, 90));
  }
}

TEST(StaticFrame, ScalesThePhotoRatherThanCroppingIt) {
  // A 1024x683 photo with a 4-pixel green border: the border must appear at
  // the edges of the fitted rectangle.
  QImage photo = Solid(1024, 683, qRgb(0, 0, 255));
  for (int y = 0; y < 683; ++y)
    for (int x = 0; x < 1024; ++x)
      if (x < 4 || y < 4 || x >= 1020 || y >= 679)
        photo.setPixel(x, y, qRgb(0, 255, 0));
  // The scale is 0.625, so the border is about 2.5 pixels wide in the frame and its outermost line
  // stays pure green. The photo fills rows 26 to 452; 25 and 453 are the nearest rows of the black
  // bands.
  tStaticFrameProducerC producer(0, 10, 640, 480, photo);
  QImage frame;
  producer.GetFrame(5, frame);
  EXPECT_EQ(frame.pixel(0, 240), qRgb(0, 255, 0));
  EXPECT_EQ(frame.pixel(639, 240), qRgb(0, 255, 0));
  EXPECT_EQ(frame.pixel(320, 26), qRgb(0, 255, 0));
  EXPECT_EQ(frame.pixel(320, 452), qRgb(0, 255, 0));
  EXPECT_EQ(frame.pixel(320, 240), qRgb(0, 0, 255));
  EXPECT_EQ(frame.pixel(320, 25), qRgb(0, 0, 0));
  EXPECT_EQ(frame.pixel(320, 453), qRgb(0, 0, 0));
}

TEST(StaticFrame, EveryTimeGivesTheSamePictureAndTheCallerOwnsItsCopy) {
  QImage photo = Solid(300, 200, qRgb(10, 20, 30), QImage::Format_ARGB32);
  tStaticFrameProducerC producer(100, 200, 360, 270, photo);
  EXPECT_EQ(producer.GetStartTime(), 100);
  EXPECT_EQ(producer.GetStopTime(), 200);
  photo.fill(qRgb(255, 255, 255)); // the producer keeps its own picture

  QImage first;
  producer.GetFrame(150, first);
  // The span is 100 to 200, and times outside it give the same picture.
  for (int t : {-5, 0, 100, 200, 99999}) {
    QImage frame = Solid(17, 3, qRgb(1, 2, 3)); // a caller's leftover image is replaced
    producer.GetFrame(t, frame);
    EXPECT_EQ(frame, first) << t;
  }
  // Writing to one handed-out frame leaves the next one untouched.
  first.fill(Qt::white);
  QImage again;
  producer.GetFrame(150, again);
  EXPECT_EQ(again.pixel(180, 135), qRgb(10, 20, 30));
}

TEST(StaticFrame, BlackProducerGivesAnAllBlackFrame) {
  const auto black = tStaticFrameProducerC::CreateBlack(0, 500, 560, 420);
  EXPECT_TRUE(black->IsBlack());
  EXPECT_EQ(black->GetStopTime(), 500);
  QImage frame;
  black->GetFrame(250, frame);
  ASSERT_EQ(frame.size(), QSize(560, 420));
  EXPECT_EQ(frame.format(), QImage::Format_RGB32);
  EXPECT_TRUE(PaintedArea(frame).isEmpty());
  // The whole pixel is compared, alpha included, which PaintedArea leaves out.
  EXPECT_EQ(frame.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(StaticFrame, ANullPhotoGivesBlack) {
  tStaticFrameProducerC producer(0, 10, 360, 270, QImage());
  QImage frame;
  producer.GetFrame(0, frame);
  // Nothing is drawn, yet the frame keeps the size asked for.
  ASSERT_EQ(frame.size(), QSize(360, 270));
  EXPECT_TRUE(PaintedArea(frame).isEmpty());
}
