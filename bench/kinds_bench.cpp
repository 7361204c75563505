// Per-frame rendering time of each kind's producer at 640x480, in fast and
// quality mode: the median and the 99th percentile over frames spread
// across the producer's span. One table entry per producer; a transition's
// time includes rendering its two neighbours (moving photos: pan and zoom
// over a 1600x1067 picture). Then the karaoke captions' cost per frame at
// the local, full HD and portrait sizes: drawn over 30 s of lyrics at 30
// fps, so that laying out each new line counts as often as it does in a
// video.

#include "base/FrameProducer.h"
#include "render/captions/KaraokeCaptionProducer.h"
#include "render/kinds/AlphaTransition.h"
#include "render/kinds/KenBurnsEffect.h"
#include "render/kinds/ShapeTransition.h"
#include "render/kinds/ShapeTransitionMasks.h"
#include "render/kinds/SpinTransition.h"
#include "render/kinds/TextOverlay.h"
#include "render/producers/StaticFrame.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kSpan = 1500; // ms of every producer under test

// A photo with detail everywhere, so that resampling has work to do.
QImage SyntheticPhoto(int rWidth, int rHeight, int rSeed) {
  QImage img(rWidth, rHeight, QImage::Format_RGB32);
  for (int y = 0; y < rHeight; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < rWidth; ++x)
      line[x] = qRgb((x * 7 + rSeed) & 255, (y * 5 + x / 3) & 255, ((x ^ y) + rSeed * 31) & 255);
  }
  return img;
}

// A photo that pans and zooms over the whole span (and a little beyond,
// since transitions ask their neighbours outside their own spans).
IFrameProducerP MovingPhoto(int rSeed, bool rFast) {
  tKenBurnsEffectC effect(1600, 1067);
  effect.ApplyPreset(rSeed % 2 == 0 ? 0 : 1);
  return effect.CreateProducer(-2000, kSpan + 2000, kW, kH, SyntheticPhoto(1600, 1067, rSeed),
                               rFast);
}

IFrameProducerP StillPhoto(int rSeed) {
  return std::make_shared<tStaticFrameProducerC>(-2000, kSpan + 2000, kW, kH,
                                                 SyntheticPhoto(1600, 1067, rSeed));
}

// The pan-and-zoom effect alone, on a photo of the size the image cache
// holds (fitted into 1024x768).
std::function<IFrameProducerP(bool)> PanAndZoom(int rPreset) {
  return [rPreset](bool rFast) {
    tKenBurnsEffectC effect(1024, 683);
    effect.ApplyPreset(rPreset);
    return effect.CreateProducer(0, kSpan, kW, kH, SyntheticPhoto(1024, 683, rPreset), rFast);
  };
}

// A two-line caption over a still or a moving photo.
std::function<IFrameProducerP(bool)> Caption(bool rMoving) {
  return [rMoving](bool rFast) {
    tTextOverlayC overlay;
    overlay.fText = "Summer at the lake with the whole family, the dog and the old boat";
    return overlay.CreateProducer(0, kSpan, kW, kH, rMoving ? MovingPhoto(3, rFast) : StillPhoto(3),
                                  rFast);
  };
}

struct tEntryR {
  const char *fName;
  std::function<IFrameProducerP(bool rFast)> fMake;
};

// A transition between two moving photos, or between two still ones (which
// shows the transition's own share of the time).
template <class Kind>
std::function<IFrameProducerP(bool)> Transition(std::function<void(Kind &)> rSetUp,
                                                bool rMoving = true) {
  return [rSetUp, rMoving](bool rFast) {
    Kind kind;
    rSetUp(kind);
    return kind.CreateProducer(0, kSpan, kW, kH, rMoving ? MovingPhoto(1, rFast) : StillPhoto(1),
                               rMoving ? MovingPhoto(2, rFast) : StillPhoto(2), rFast);
  };
}

const std::vector<tEntryR> &Entries() {
  static const std::vector<tEntryR> entries = {
      {"pan and zoom: pan right", PanAndZoom(0)},
      {"pan and zoom: zoom in", PanAndZoom(1)},
      {"pan and zoom: random", PanAndZoom(3)},
      {"text overlay, still photo", Caption(false)},
      {"text overlay, moving photo", Caption(true)},
      {"dissolve, moving photos", Transition<tAlphaTransitionC>([](auto &) {})},
      {"spin in clockwise, moving photos", Transition<tSpinTransitionC>([](auto &k) {
         k.fZoom = 0;
         k.fDirection = 2;
       })},
      {"spin out, moving photos", Transition<tSpinTransitionC>([](auto &k) { k.fZoom = 1; })},
      {"shape circle in, moving photos", Transition<tShapeTransitionC>([](auto &) {})},
      {"shape cat out, moving photos", Transition<tShapeTransitionC>([](auto &k) {
         k.fShape = 4;
         k.fDirection = 1;
       })},
      {"dissolve, still photos", Transition<tAlphaTransitionC>([](auto &) {}, false)},
      {"spin in clockwise, still photos",
       Transition<tSpinTransitionC>([](auto &k) { k.fDirection = 2; }, false)},
      {"shape star in, still photos",
       Transition<tShapeTransitionC>([](auto &k) { k.fShape = 1; }, false)},
  };
  return entries;
}

// Thread CPU time: on a machine shared with other work the wall clock
// mostly measures the waiting.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1.0e6;
}

void Measure(const tEntryR &rEntry, bool rFast) {
  const IFrameProducerP p = rEntry.fMake(rFast);
  const int start = p->GetStartTime(), stop = p->GetStopTime();
  QImage frame;
  p->GetFrame(start, frame); // warm caches and one-time set-up
  std::vector<double> ms, cpu;
  constexpr int kFrames = 90;
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < kFrames; ++i) {
      const int t = start + int((long long)(stop - start) * i / (kFrames - 1));
      const double c0 = ThreadCpuMs();
      const auto t0 = std::chrono::steady_clock::now();
      p->GetFrame(t, frame);
      const auto t1 = std::chrono::steady_clock::now();
      cpu.push_back(ThreadCpuMs() - c0);
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  auto percentile = [](std::vector<double> &rValues, double rFraction) {
    std::sort(rValues.begin(), rValues.end());
    return rValues[std::min(rValues.size() - 1, std::size_t(double(rValues.size()) * rFraction))];
  };
  const double median = percentile(ms, 0.5), p99 = percentile(ms, 0.99);
  const double cpuMedian = percentile(cpu, 0.5), cpuP99 = percentile(cpu, 0.99);
  std::printf(
      "%-40s %-8s median %7.2f ms   p99 %7.2f ms   cpu median %7.2f ms   cpu p99 %7.2f ms\n",
      rEntry.fName, rFast ? "fast" : "quality", median, p99, cpuMedian, cpuP99);
}

// Ten lines of six words, a line every 3 s, a word every 400 ms.
tKaraokeLinesC BenchLines() {
  const char *const words[] = {"Light ", "on ", "the ", "hills ", "tonight ", "again"};
  std::vector<tKaraokeLineR> lines(10);
  for (int l = 0; l < 10; ++l) {
    lines[size_t(l)].fStart = 3000 * l;
    lines[size_t(l)].fEnd = 3000 * (l + 1);
    for (int w = 0; w < 6; ++w)
      lines[size_t(l)].fWords.push_back({words[w], 3000 * l + 400 * w});
  }
  return tKaraokeLinesC(std::move(lines));
}

void MeasureCaptions(int rWidth, int rHeight) {
  const tKaraokeCaptionProducerC captions(BenchLines(), {}, rWidth, rHeight, 0);
  const QImage photo = SyntheticPhoto(rWidth, rHeight, 5);
  QImage frame = photo.copy();
  std::vector<double> cpu;
  double total = 0;
  constexpr int kFrames = 900;
  for (int i = 0; i < kFrames; ++i) {
    std::memcpy(frame.bits(), photo.constBits(), size_t(photo.sizeInBytes()));
    const double c0 = ThreadCpuMs();
    captions.Draw(i * 1000 / 30, frame);
    const double spent = ThreadCpuMs() - c0;
    cpu.push_back(spent);
    total += spent;
  }
  std::sort(cpu.begin(), cpu.end());
  std::printf("%-40s %4dx%-4d cpu mean %6.3f ms   median %6.3f ms   p99 %6.3f ms   max %6.3f ms\n",
              "karaoke captions", rWidth, rHeight, total / kFrames, cpu[cpu.size() / 2],
              cpu[cpu.size() * 99 / 100], cpu.back());
}

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  LoadShapeMasks();
  std::printf("per-frame time at %dx%d\n", kW, kH);
  // An optional argument keeps only the entries whose name contains it.
  const char *only = argc > 1 ? argv[argc - 1] : nullptr;
  for (const tEntryR &entry : Entries())
    if (!only || std::strstr(entry.fName, only))
      for (bool fast : {true, false})
        Measure(entry, fast);
  if (!only || std::strstr("karaoke captions", only))
    for (const QSize size : {QSize(640, 480), QSize(1920, 1080), QSize(1080, 1920)})
      MeasureCaptions(size.width(), size.height());
  return 0;
}
