// A program that shows the real preview window over a generated 10-second
// content, for the end-to-end test that drives it from outside through the
// accessibility interface (the editor itself opens it the same way).

#include "ui/preview/TPreview.h"

#include <QApplication>
#include <cstring>

namespace {
// Every frame one colour that moves with time; the sound is silence.
class tGeneratedContentC : public IMediaProvider {
public:
  int GetSampleCount() const override { return 10 * 44100; }
  int GetSampleRate() const override { return 44100; }
  int GetBitsPerSample() const override { return 16; }
  int GetChannels() const override { return 2; }
  void ReadSamples(void *rBuffer, int rStart, int &rCount) const override {
    rCount = std::max(0, std::min(rCount, GetSampleCount() - rStart));
    std::memset(rBuffer, 0, size_t(rCount) * 4);
  }
  int GetFrameRate() const override { return 20; }
  int GetWidth() const override { return 640; }
  int GetHeight() const override { return 480; }
  void GetFrame(int rTime, QImage &rBitmap) const override {
    rBitmap.fill(QColor::fromHsv(rTime / 20 % 360, 200, 220));
  }
};
} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vantorel"));
  TPreview preview;
  preview.Open(std::make_shared<tGeneratedContentC>());
  preview.show();
  return app.exec();
}
