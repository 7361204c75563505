// Preview benchmark: what one tick of the preview costs on the sample
// project at the preview's format (640x480, 20 fps, large overlay): the
// content's GetFrame plus the copy into the window's picture, median and
// 99th percentile over the whole video, beside the frame interval of the
// smooth preview (the content's frame interval) and of the plain one.

#include "cli/ProjectLoading.h"
#include "render/content/Content.h"
#include "render/content/ContentMediaProvider.h"
#include "render/content/Overlays.h"
#include "ui/preview/TPreviewPicture.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
double Percentile(std::vector<double> rValues, double rP) {
  std::sort(rValues.begin(), rValues.end());
  const size_t at = std::min(rValues.size() - 1, size_t(rP * double(rValues.size() - 1) + 0.5));
  return rValues[at];
}
} // namespace

int main(int argc, char *argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir home;
  qputenv("VANTOREL_HOME", home.path().toLocal8Bit());
  const QString project = argc > 1
                              ? QString::fromLocal8Bit(argv[1])
                              : QStringLiteral(VANTOREL_SOURCE_DIR "/resources/sample/sample.cpf");

  tLoadedProjectC loaded(project, "preview_bench", false);
  const auto content = loaded.BuildContent(eLarge | eFast, false, 0, 0);
  const tContentMediaProviderC provider(*content, OverlayImage(640, 480));
  const int interval = 1000 / provider.GetFrameRate();
  const int length =
      int(int64_t(provider.GetSampleCount()) * 1000 / std::max(1, provider.GetSampleRate()));

  TPreviewPicture picture;
  picture.resize(640, 476);
  QImage frame(provider.GetWidth(), provider.GetHeight(), QImage::Format_RGB32);
  std::vector<double> costs;
  for (int round = 0; round < 2; ++round)
    for (int t = 0; t < length; t += interval) {
      const auto t0 = std::chrono::steady_clock::now();
      provider.GetFrame(t, frame);
      picture.ShowFrame(frame);
      const auto t1 = std::chrono::steady_clock::now();
      if (round == 1) // the first round warms the caches
        costs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }

  std::printf("preview_bench: %s, %d x %d at %d fps, %d frames over %.1f s\n",
              qPrintable(QDir::toNativeSeparators(project)), provider.GetWidth(),
              provider.GetHeight(), provider.GetFrameRate(), int(costs.size()), length / 1000.0);
  std::printf("  GetFrame + copy to the picture   median %6.2f ms   p99 %6.2f ms   max %6.2f ms\n",
              Percentile(costs, 0.5), Percentile(costs, 0.99), Percentile(costs, 1.0));
  std::printf("  frame interval                   smooth %3d ms     plain 150 ms\n", interval);
  return 0;
}
