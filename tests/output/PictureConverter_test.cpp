// Rendered pictures become the encoders' YUV 4:2:0: known colours land on
// their BT.601 studio-range values, whichever path converts them.

#include "output/PictureConverter.h"

#include <QImage>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

struct tYuvR {
  int fY, fU, fV;
};

tYuvR At(const AVFrame *rFrame, int rX, int rY) {
  return {rFrame->data[0][rY * rFrame->linesize[0] + rX],
          rFrame->data[1][rY / 2 * rFrame->linesize[1] + rX / 2],
          rFrame->data[2][rY / 2 * rFrame->linesize[2] + rX / 2]};
}

struct tColourCaseR {
  const char *fName;
  QRgb fRgb;
  tYuvR fYuv;
};

// The same colour in every 32-bit format a producer may hand over, at the
// stream's size (converted in place) and at another size (scaled).
TEST(PictureConverter, ColoursGiveTheirStudioRangeValues) {
  const tColourCaseR cases[] = {
      {"black", qRgb(0, 0, 0), {16, 128, 128}},  {"white", qRgb(255, 255, 255), {235, 128, 128}},
      {"red", qRgb(255, 0, 0), {82, 90, 240}},   {"green", qRgb(0, 255, 0), {145, 54, 34}},
      {"blue", qRgb(0, 0, 255), {41, 240, 110}}, {"grey", qRgb(128, 128, 128), {126, 128, 128}},
  };
  const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32,
                                    QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888};
  for (const QSize size : {QSize(64, 48), QSize(65, 47), QSize(160, 120)}) {
    for (const auto &c : cases) {
      for (const QImage::Format format : formats) {
        SCOPED_TRACE(testing::Message() << c.fName << " " << size.width() << "x" << size.height()
                                        << " format " << format);
        QImage picture(size, format);
        picture.fill(QColor(c.fRgb));
        tPictureConverterC converter(64, 48);
        tVideoFrameC frame;
        converter.Convert(picture, frame);
        ASSERT_EQ(frame.Get()->width, 64);
        ASSERT_EQ(frame.Get()->height, 48);
        for (const QPoint p : {QPoint(0, 0), QPoint(63, 47), QPoint(31, 20)}) {
          const tYuvR got = At(frame.Get(), p.x(), p.y());
          EXPECT_NEAR(got.fY, c.fYuv.fY, 2);
          EXPECT_NEAR(got.fU, c.fYuv.fU, 2);
          EXPECT_NEAR(got.fV, c.fYuv.fV, 2);
        }
      }
    }
  }
}

// Left half red, right half blue: the picture is not mirrored or shifted,
// and chroma follows the pixels it belongs to.
TEST(PictureConverter, KeepsThePicturesLayout) {
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(qRgb(255, 0, 0));
  for (int y = 0; y < 48; ++y)
    for (int x = 32; x < 64; ++x)
      picture.setPixel(x, y, qRgb(0, 0, 255));
  tPictureConverterC converter(64, 48);
  tVideoFrameC frame;
  converter.Convert(picture, frame);
  EXPECT_NEAR(At(frame.Get(), 2, 2).fV, 240, 2);
  EXPECT_NEAR(At(frame.Get(), 61, 45).fU, 240, 2);
}

TEST(PictureConverter, NullPictureIsBlack) {
  tPictureConverterC converter(32, 18);
  tVideoFrameC frame;
  converter.Convert(QImage(), frame);
  const tYuvR got = At(frame.Get(), 5, 5);
  EXPECT_EQ(got.fY, 16);
  EXPECT_EQ(got.fU, 128);
  EXPECT_EQ(got.fV, 128);
}

// The encoder keeps a reference to a frame it was given; converting the
// next picture into the same frame must not change what it holds.
TEST(PictureConverter, HeldBufferIsNotOverwritten) {
  tPictureConverterC converter(32, 32);
  tVideoFrameC frame;
  QImage white(32, 32, QImage::Format_RGB32);
  white.fill(Qt::white);
  converter.Convert(white, frame);
  AVFrame *held = av_frame_clone(frame.Get());
  ASSERT_TRUE(held);
  QImage black(32, 32, QImage::Format_RGB32);
  black.fill(Qt::black);
  converter.Convert(black, frame);
  EXPECT_EQ(At(held, 3, 3).fY, 235);
  EXPECT_EQ(At(frame.Get(), 3, 3).fY, 16);
  av_frame_free(&held);
}

} // namespace
