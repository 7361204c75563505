// The karaoke captions drawn by several render threads at once, as the
// encoder's frame pipeline does: each frame as one thread alone draws it,
// while the lines' layouts are made and dropped from the shared cache.

#include "render/captions/KaraokeCaptionProducer.h"

#include <QImage>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(KaraokeThreads, FramesDrawnAtOnceMatchFramesDrawnAlone) {
  // Eight short lines, so that the threads keep laying out new ones.
  std::vector<tKaraokeLineR> lines(8);
  for (int l = 0; l < 8; ++l) {
    lines[size_t(l)].fStart = 1000 * l;
    lines[size_t(l)].fEnd = 1000 * (l + 1);
    for (int w = 0; w < 3; ++w)
      lines[size_t(l)].fWords.push_back(
          {QStringLiteral("line%1word%2 ").arg(l).arg(w), 1000 * l + 300 * w});
  }
  const tKaraokeLinesC karaoke(std::move(lines));
  const auto frameAt = [](const tKaraokeCaptionProducerC &rProducer, int rTime) {
    QImage frame(320, 240, QImage::Format_RGB32);
    frame.fill(0xFF336699u);
    rProducer.Draw(rTime, frame);
    return frame;
  };
  std::vector<int> times;
  for (int t = 0; t < 8000; t += 50) // 160 times
    times.push_back(t);
  std::vector<QImage> alone;
  {
    const tKaraokeCaptionProducerC producer(karaoke, {}, 320, 240, 0);
    for (const int t : times)
      alone.push_back(frameAt(producer, t));
  }
  const tKaraokeCaptionProducerC shared(karaoke, {}, 320, 240, 0);
  std::vector<std::vector<QImage>> drawn(4, std::vector<QImage>(times.size()));
  std::vector<std::thread> threads;
  for (size_t k = 0; k < drawn.size(); ++k)
    threads.emplace_back([&, k] {
      // Each thread in its own order (strides prime to the count), so
      // that they ask for different lines.
      static constexpr size_t cStrides[] = {1, 3, 7, 9};
      for (size_t i = 0; i < times.size(); ++i) {
        const size_t at = (i * cStrides[k] + k * 37) % times.size();
        drawn[k][at] = frameAt(shared, times[at]);
      }
    });
  for (std::thread &thread : threads)
    thread.join();
  for (size_t k = 0; k < drawn.size(); ++k)
    for (size_t i = 0; i < times.size(); ++i)
      EXPECT_EQ(drawn[k][i], alone[i]) << "thread " << k << " at " << times[i];
}
