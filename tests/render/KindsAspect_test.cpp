// Every kind at the output sizes of every profile: frames filled to their
// edges, nothing stretched, movements chosen for the frame's proportions.

#include "render/kinds/AlphaTransition.h"
#include "render/kinds/KenBurnsEffect.h"
#include "render/kinds/Random.h"
#include "render/kinds/ShapeTransition.h"
#include "render/kinds/ShapeTransitionMasks.h"
#include "render/kinds/ShapeTransitionProducer.h"
#include "render/kinds/SpinTransition.h"
#include "render/kinds/TextOverlayProducer.h"
#include "render/producers/StaticFrame.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {
// Three proportions besides 4:3 occur here: 16:9 twice, 9:16 and 1:1. A 4:3 photo is therefore too
// narrow for some frames, too wide for others and an exact match for the first two.
const QSize cSizes[] = {{640, 480},   {360, 270},   {1280, 720},
                        {1920, 1080}, {1080, 1920}, {1080, 1080}};

// A photo without white or black anywhere: colours that only a sample of
// the photo can give.
QImage TintedPhoto(int rWidth, int rHeight, int rBlue) {
  QImage photo(rWidth, rHeight, QImage::Format_RGB32);
  for (int y = 0; y < rHeight; ++y) {
    auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
    // Red and green stay within 40..189, since the last column or row adds at most 149, and the
    // callers pass blues of 100 to 160. No photo pixel, nor a blend of two, can therefore meet
    // either limit in UnrenderedEdge; a new tint has to keep that distance.
    for (int x = 0; x < rWidth; ++x)
      line[x] = qRgb(40 + x * 150 / rWidth, 40 + y * 150 / rHeight, rBlue);
  }
  return photo;
}

// The first edge pixel that no photo gave (white cut-out, black fill, or
// never drawn), as text; empty when the frame is filled.
QString UnrenderedEdge(const QImage &rFrame, QSize rSize) {
  // Comes before the pixel reads, so a null frame ends here as "frame of 0x0".
  if (rFrame.size() != rSize)
    return QStringLiteral("frame of %1x%2").arg(rFrame.width()).arg(rFrame.height());
  // Black needs even the brightest channel below 30, white even the darkest above 225. A photo
  // colour such as (40, 40, 120) has hi = 120 and lo = 40 and passes.
  const auto bad = [](QRgb rP) {
    const int lo = std::min({qRed(rP), qGreen(rP), qBlue(rP)});
    const int hi = std::max({qRed(rP), qGreen(rP), qBlue(rP)});
    return hi < 30 || lo > 225;
  };
  const int w = rFrame.width(), h = rFrame.height();
  // A window that runs past the photo leaves its blank strip along a border, so the outer rows and
  // columns show it without a scan of the whole frame.
  for (int x = 0; x < w; ++x)
    for (const int y : {0, h - 1})
      if (bad(rFrame.pixel(x, y)))
        return QStringLiteral("(%1,%2)").arg(x).arg(y);
  for (int y = 0; y < h; ++y)
    for (const int x : {0, w - 1})
      if (bad(rFrame.pixel(x, y)))
        return QStringLiteral("(%1,%2)").arg(x).arg(y);
  return {};
}

// The bounding box of the blue pixels of a frame (not the black of a
// letterbox).
QRect BlueBox(const QImage &rFrame) {
  // The limits start inverted so that the first match sets all four. Blue alone would not do: the
  // light photo (220, 220, 210) passes that half of the test and is turned away by its red, while
  // letterbox black fails on blue.
  int left = rFrame.width(), right = -1, top = rFrame.height(), bottom = -1;
  for (int y = 0; y < rFrame.height(); ++y)
    for (int x = 0; x < rFrame.width(); ++x)
      if (qBlue(rFrame.pixel(x, y)) > 120 && qRed(rFrame.pixel(x, y)) < 110) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  // Both corners belong to the rectangle: columns 10 to 19 give a width of 10. With no match right
  // is still -1 and the result is empty, which callers must check before dividing by the height.
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

IFrameProducerP KenBurns(const QImage &rPhoto, int rDirection, int rZoom, QSize rSize,
                         bool rFast = false) {
  tKenBurnsEffectC effect(rPhoto.width(), rPhoto.height());
  effect.SetDirection(rDirection);
  effect.SetZoom(rZoom);
  return effect.CreateProducer(0, 4000, rSize.width(), rSize.height(), rPhoto, rFast);
}
} // namespace

TEST(KindsAspect, OrientationIsThePhotosAgainstTheFrames) {
  // The enumerators are relative here: eFourThree means that photo and frame have equal
  // proportions, eWide that the photo is the wider of the two. A 1024x768 photo (1.33) is eWide in
  // 1080x1920 (0.56) but eTall in 1920x1080 (1.78).
  const struct {
    int fW, fH, fFw, fFh;
    tOrientationE fExpected;
  } cases[] = {
      {1024, 768, 640, 480, tOrientationE::eFourThree}, // as OrientationOf at 4:3
      {768, 1024, 640, 480, tOrientationE::eTall},
      {1024, 576, 640, 480, tOrientationE::eWide},
      {1024, 768, 1080, 1920, tOrientationE::eWide}, // a 4:3 photo in a portrait frame
      {768, 1024, 1080, 1920, tOrientationE::eWide},
      {1080, 1920, 1080, 1920, tOrientationE::eFourThree}, // the frame's own proportions
      {1024, 768, 1920, 1080, tOrientationE::eTall},
      {1024, 768, 1080, 1080, tOrientationE::eWide},
      {0, 0, 1080, 1920, tOrientationE::eWide}, // no photo yet: as OrientationOf
      {1024, 768, 0, 0, tOrientationE::eFourThree},
  };
  for (const auto &c : cases)
    EXPECT_EQ(tKenBurnsEffectC::OrientationIn(c.fW, c.fH, c.fFw, c.fFh), c.fExpected)
        << c.fW << "x" << c.fH << " in " << c.fFw << "x" << c.fFh;
  for (const QSize photo : {QSize(1024, 768), QSize(768, 1024), QSize(1000, 3000), QSize(5, 2)})
    EXPECT_EQ(tKenBurnsEffectC::OrientationIn(photo.width(), photo.height(), 640, 480),
              tKenBurnsEffectC::OrientationOf(photo.width(), photo.height()));
}

TEST(KindsAspect, AMovementIsMadeAgainForAFrameOfOtherProportions) {
  const QSize photo(1024, 768);
  tKenBurnsEffectC pan(photo.width(), photo.height());
  pan.SetDirection(tKenBurnsEffectC::ePanRight);
  pan.Prepare(photo, 640, 480);
  // Copied by value, because a later Prepare may replace the descriptor.
  const tDescriptorC preview = *pan.Descriptor();
  pan.Prepare(photo, 1280, 960); // the same proportions: kept
  EXPECT_EQ(*pan.Descriptor(), preview);
  pan.Prepare(photo, 1080, 1920);
  const tDescriptorC portrait = *pan.Descriptor();
  EXPECT_NE(portrait, preview);
  // At 9:16 a 4:3 photo has room across its width: the pan runs over it at
  // full height instead of shrinking the window.
  EXPECT_DOUBLE_EQ(portrait.StartZoom, 1.0);
  // At full height a 9:16 window on this photo is 768 * 9 / 16 = 432 columns wide, which leaves
  // 592 to travel. A 4:3 window at zoom 1 covers the whole photo and has to shrink before it can
  // move.
  EXPECT_GT(portrait.StopX - portrait.StartX, preview.StopX - preview.StartX);
  // Nothing of the 640x480 movement may linger: the result equals one built directly for this
  // photo and frame.
  EXPECT_EQ(portrait, pan.BuildDescriptor(photo.width(), photo.height(), 1080, 1920));

  // A drawn movement is replayed as drawn, whatever the frame.
  tKenBurnsEffectC random(photo.width(), photo.height());
  random.SetRandom(true);
  SeedKindRandom(7);
  random.Prepare(photo, 640, 480);
  const tDescriptorC drawn = *random.Descriptor();
  // The same change of proportions that remade the pan above.
  random.Prepare(photo, 1080, 1920);
  EXPECT_EQ(*random.Descriptor(), drawn);
}

TEST(KindsAspect, PanAndZoomFillsEveryFrameSizeForEveryMove) {
  const QImage photos[] = {TintedPhoto(1024, 768, 120), TintedPhoto(768, 1024, 120),
                           TintedPhoto(1024, 341, 120)};
  // 6 sizes, 3 photos, 9 directions, 3 zooms and 2 modes make 972 producers, each asked for the
  // start, middle and end of its span.
  for (const QSize size : cSizes)
    for (const QImage &photo : photos)
      for (int direction = 0; direction <= 8; ++direction)
        for (int zoom = 0; zoom <= 2; ++zoom)
          for (const bool fast : {false, true}) {
            const IFrameProducerP producer = KenBurns(photo, direction, zoom, size, fast);
            for (const int time : {0, 2000, 4000}) {
              QImage frame;
              producer->GetFrame(time, frame);
              const QString edge = UnrenderedEdge(frame, size);
              EXPECT_TRUE(edge.isEmpty())
                  << size.width() << "x" << size.height() << " photo " << photo.width() << "x"
                  << photo.height() << " direction " << direction << " zoom " << zoom
                  << (fast ? " fast" : "") << " at " << time << ": " << edge.toStdString();
            }
          }
  // Random movements, drawn once each as the files keep them.
  SeedKindRandom(32);
  // Seeded once, outside the loops: seeding for each draw would repeat one movement 20 times.
  for (const QSize size : cSizes)
    for (int draw = 0; draw < 20; ++draw) {
      // A new effect for each draw, since an effect keeps the movement it has drawn.
      tKenBurnsEffectC random(1024, 768);
      random.SetRandom(true);
      const IFrameProducerP producer =
          random.CreateProducer(0, 4000, size.width(), size.height(), photos[0], false);
      for (const int time : {0, 4000}) {
        QImage frame;
        producer->GetFrame(time, frame);
        EXPECT_TRUE(UnrenderedEdge(frame, size).isEmpty()) << size.width() << "x" << size.height();
      }
    }
}

TEST(KindsAspect, TransitionsFillEveryFrameSizeThroughout) {
  for (const QSize size : cSizes) {
    const IFrameProducerP from = KenBurns(TintedPhoto(1024, 768, 100), 0, 1, size);
    const IFrameProducerP to = KenBurns(TintedPhoto(768, 1024, 160), 2, 0, size);
    tSpinTransitionC spin;
    spin.fDirection = 1;
    tSpinTransitionC spinOut;
    spinOut.fZoom = 1;
    spinOut.fDirection = 2;
    const tAlphaTransitionC dissolve;
    std::vector<std::pair<const char *, const tTransitionC *>> kinds = {
        {"dissolve", &dissolve}, {"spin", &spin}, {"spin out", &spinOut}};
    // kinds holds plain pointers, so each shape lives in its own allocation: growing this vector
    // moves the owners but not the objects. It must outlive the loop over kinds.
    std::vector<std::unique_ptr<tShapeTransitionC>> shapes;
    for (int shape = 0; shape < 6; ++shape)
      for (int direction = 0; direction < 2; ++direction) {
        shapes.push_back(std::make_unique<tShapeTransitionC>());
        shapes.back()->fShape = std::uint8_t(shape);
        shapes.back()->fDirection = std::uint8_t(direction);
        kinds.emplace_back("shape", shapes.back().get());
      }
    for (const auto &[name, kind] : kinds) {
      // The join ends at 1000 while both pictures move until 4000, so each time asked for lies
      // within both movements.
      const IFrameProducerP join =
          kind->CreateProducer(0, 1000, size.width(), size.height(), from, to, false);
      for (const int time : {0, 250, 500, 750, 1000}) {
        QImage frame;
        join->GetFrame(time, frame);
        const QString edge = UnrenderedEdge(frame, size);
        EXPECT_TRUE(edge.isEmpty()) << name << " at " << size.width() << "x" << size.height() << " "
                                    << time << " ms: " << edge.toStdString();
      }
    }
  }
}

TEST(KindsAspect, CirclesStayRoundAtEveryFrameSize) {
  // A blue circle on a light 4:3 photo.
  QImage photo(1024, 768, QImage::Format_RGB32);
  photo.fill(qRgb(220, 220, 210));
  {
    // The block ends the painter before the photo is handed on; an image should not be in use
    // elsewhere while it is painted on.
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(20, 20, 200));
    painter.setPen(Qt::NoPen);
    // 300 pixels across and centred, so a centred 432-column cut-out for 9:16 (columns 296 to 728)
    // still holds it whole (362 to 662). A clipped circle would fail the ratio without any
    // stretching.
    painter.drawEllipse(QPointF(512, 384), 150, 150);
  }
  for (const QSize size : cSizes) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    const IFrameProducerP producers[] = {
        KenBurns(photo, tKenBurnsEffectC::eCropCenter, 1, size),
        KenBurns(photo, tKenBurnsEffectC::ePanRight, 0, size),
        std::make_shared<tStaticFrameProducerC>(0, 4000, size.width(), size.height(), photo)};
    for (const IFrameProducerP &producer : producers) {
      QImage frame;
      producer->GetFrame(2000, frame);
      const QRect box = BlueBox(frame);
      ASSERT_FALSE(box.isEmpty());
      // With the whole photo in a 360x270 frame the circle is about 105 pixels across, so 0.02
      // allows an error of one or two pixels.
      EXPECT_NEAR(double(box.width()) / box.height(), 1.0, 0.02)
          << box.width() << "x" << box.height();
    }
    // The circle of the shape transition, a fifth grown, over a light frame.
    QImage lightFrame(size, QImage::Format_RGB32), dark(size, QImage::Format_RGB32);
    lightFrame.fill(qRgb(230, 230, 230));
    dark.fill(qRgb(10, 10, 220));
    // One factor serves both axes, the larger of the two ratios to 640x480: 1280x720 gives 0.2 * 2
    // = 0.4, 1080x1920 gives 0.2 * 4 = 0.8. The drawing goes into lightFrame itself, which is
    // measured next.
    DrawThroughMask(ShapeMask(0), 0.2 * std::max(size.width() / 640.0, size.height() / 480.0), dark,
                    lightFrame);
    const QRect mask = BlueBox(lightFrame);
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_NEAR(double(mask.width()) / mask.height(), 1.0, 0.02);
  }
}

TEST(KindsAspect, CaptionsScaleAsA4To3FrameFitsTheFrame) {
  // The points follow the smaller of width / 640 and height / 480, from 24, 16 and 36 points for
  // sizes 0, 1 and 2. Size 2 at 1080x1080 gives 36 * 1.6875 = 60.75, so 61. The exact halves go to
  // the even number: 13.5 becomes 14 and 40.5 becomes 40.
  const struct {
    int fSize, fW, fH, fPoints;
  } cases[] = {
      {0, 640, 480, 24},   {0, 360, 270, 14},   {2, 1280, 720, 54},  {0, 1920, 1080, 54},
      {0, 1080, 1920, 40}, {2, 1080, 1080, 61}, {1, 1080, 1080, 27},
  };
  for (const auto &c : cases)
    EXPECT_EQ(tTextOverlayProducerC::FontPoints(c.fSize, c.fW, c.fH), c.fPoints)
        << c.fW << "x" << c.fH;
}
