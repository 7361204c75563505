// The audio player reads a content's sound on its own thread while the
// window thread reads its frames: both at once must give exactly what each
// gives alone (run under ThreadSanitizer by the test script).

#include "render/content/BuildContent.h"
#include "render/content/Content.h"
#include "render/content/ContentMediaProvider.h"
#include "render/content/Overlays.h"
#include "support/ProjectFixture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// Qt splits large image scaling and fills over its own thread pool and
// waits on futexes that ThreadSanitizer cannot see (Qt is not built with
// it), so every such split looks like a race inside Qt. Only stacks through
// Qt's own libraries are excused; the content's lists, the producers' shared
// references and the sound buffer stay checked.
extern "C" const char *__tsan_default_suppressions() {
  return "race:libQt6Gui.so\nrace:libQt6Core.so\n";
}

namespace {
constexpr int cBlock = 1024;

std::vector<int16_t> ReadAllSound(const IMediaProvider &rProvider) {
  const int total = rProvider.GetSampleCount(), channels = rProvider.GetChannels();
  std::vector<int16_t> pcm(std::size_t(total) * channels);
  for (int pos = 0; pos < total;) {
    int count = cBlock;
    rProvider.ReadSamples(pcm.data() + std::size_t(pos) * channels, pos, count);
    if (count <= 0)
      break;
    pos += count;
  }
  return pcm;
}

std::vector<QImage> ReadFrames(const IMediaProvider &rProvider, const std::vector<int> &rTimes) {
  std::vector<QImage> frames;
  QImage frame; // one variable reused, as the preview does
  for (int time : rTimes) {
    rProvider.GetFrame(time, frame);
    frames.push_back(frame.copy());
  }
  return frames;
}
} // namespace

TEST(ContentConcurrency, SoundAndFramesReadAtOnceGiveWhatEachGivesAlone) {
  tProjectFixtureC fx(8000, 2, 8);
  fx.AddPhoto(0, qRgb(200, 30, 30));
  fx.AddPhoto(1500, qRgb(30, 200, 30), 300, 400)
      ->SetTransition(tProjectFixtureC::Transition("alpha_dissolve"));
  fx.AddPhoto(3500, qRgb(30, 30, 200))
      ->SetTransition(tProjectFixtureC::Transition("alpha_dissolve"));
  ASSERT_TRUE(fx.WaitLoaded());
  fx.fProject.fFadeIn = fx.fProject.fFadeOut = true;
  const auto content = BuildContent(fx.fProject, *fx.fSound.Buffer(), eFast, 0, 6000);
  const tContentMediaProviderC provider(*content, OverlayImage(360, 270));

  // Every 100 ms: photos, both joins, both fades and the end.
  std::vector<int> times;
  for (int t = 0; t <= 6100; t += 100)
    times.push_back(t);
  const std::vector<int16_t> soundAlone = ReadAllSound(provider);
  const std::vector<QImage> framesAlone = ReadFrames(provider, times);

  // The player keeps reading the whole sound for as long as the frames are
  // being read, as the preview does.
  std::atomic<bool> framesDone{false};
  int rounds = 0, badRounds = 0;
  std::thread player([&] {
    do {
      ++rounds;
      if (ReadAllSound(provider) != soundAlone)
        ++badRounds;
    } while (!framesDone.load());
  });
  const std::vector<QImage> framesTogether = ReadFrames(provider, times);
  framesDone.store(true);
  player.join();

  EXPECT_GE(rounds, 1);
  EXPECT_EQ(badRounds, 0);
  ASSERT_EQ(framesTogether.size(), framesAlone.size());
  for (std::size_t i = 0; i < framesAlone.size(); ++i)
    EXPECT_EQ(framesTogether[i], framesAlone[i]) << "at " << times[i] << " ms";
}
