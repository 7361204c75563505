// Every registered transition, in every preset, gives whole frames at odd
// and tiny sizes, at any time in and around its span: the masks, rotations
// and blends scale down to a pixel without a row or column going missing.

#include "project/kinds/KindRegistry.h"
#include "render/kinds/RegisterKinds.h"

#include "support/SyntheticProducers.h"

#include <QSize>
#include <gtest/gtest.h>

namespace {

TEST(Transitions, EveryKindAndPresetGivesWholeFramesAtOddAndTinySizes) {
  registerBuiltinKinds();
  ASSERT_GT(TransitionCount(), 0);
  for (int k = 0; k < TransitionCount(); ++k) {
    const tTransitionClassR &kind = *TransitionClassAt(k);
    std::vector<std::unique_ptr<tTransitionC>> variants;
    variants.push_back(kind.fCreate());
    for (int preset = 0; preset < kind.fPresets.size(); ++preset)
      variants.push_back(kind.fCreatePreset(preset));
    for (std::size_t v = 0; v < variants.size(); ++v)
      for (const QSize size : {QSize(1, 1), QSize(2, 1), QSize(1, 2), QSize(3, 2), QSize(7, 5),
                               QSize(63, 47), QSize(361, 271)})
        for (const bool fast : {false, true}) {
          SCOPED_TRACE(testing::Message()
                       << kind.fTypeName.toStdString() << " variant " << v << " " << size.width()
                       << "x" << size.height() << (fast ? " fast" : ""));
          ASSERT_NE(variants[v], nullptr);
          const IFrameProducerP producer = variants[v]->CreateProducer(
              0, 1000, size.width(), size.height(),
              std::make_shared<tGradientProducerC>(size.width(), size.height()),
              std::make_shared<tQuadrantProducerC>(size.width(), size.height()), fast);
          ASSERT_NE(producer, nullptr);
          for (int t : {-5, 0, 1, 2, 3, 17, 333, 500, 998, 999, 1000, 1200}) {
            QImage frame;
            producer->GetFrame(t, frame);
            ASSERT_EQ(frame.size(), size) << "at " << t << " ms";
          }
        }
  }
}

} // namespace
