#pragma once
// Small fixtures of the timeline controls' tests: a private program folder
// (the sound buffer's temporary file goes there), WAV files with chosen
// samples, photo files, and pixel probes of grabbed widgets.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace controlstest {

// VANTOREL_HOME points at a temporary folder for the fixture's life.
class tTempHomeC {
public:
  tTempHomeC()
      : fOld(qgetenv("VANTOREL_HOME")), fHadOld(qEnvironmentVariableIsSet("VANTOREL_HOME")) {
    qputenv("VANTOREL_HOME", fDir.path().toLocal8Bit());
  }
  ~tTempHomeC() {
    if (fHadOld)
      qputenv("VANTOREL_HOME", fOld);
    else
      qunsetenv("VANTOREL_HOME");
  }
  QString File(const QString &rName) const { return fDir.filePath(rName); }

private:
  QTemporaryDir fDir;
  QByteArray fOld;
  bool fHadOld;
};

// A canonical 16-bit PCM WAV file of interleaved rSamples.
inline void WriteWav16(const QString &rPath, int rRate, int rChannels,
                       const std::vector<int16_t> &rSamples) {
  QByteArray data(int(rSamples.size() * 2), 0);
  for (size_t i = 0; i < rSamples.size(); ++i)
    qToLittleEndian<int16_t>(rSamples[i], data.data() + 2 * i);
  QByteArray head;
  const auto u32 = [&](uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    head.append(b, 4);
  };
  const auto u16 = [&](uint16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    head.append(b, 2);
  };
  head.append("RIFF");
  u32(36 + data.size());
  head.append("WAVEfmt ");
  u32(16);
  u16(1);
  u16(rChannels);
  u32(rRate);
  u32(rRate * rChannels * 2);
  u16(rChannels * 2);
  u16(16);
  head.append("data");
  u32(data.size());
  QFile file(rPath);
  if (file.open(QIODevice::WriteOnly))
    file.write(head + data);
}

// A JPEG photo of one colour.
inline QString WritePhoto(const QString &rPath, QSize rSize, const QColor &rColour) {
  QImage image(rSize, QImage::Format_RGB32);
  image.fill(rColour);
  image.save(rPath, "JPG", 95);
  return rPath;
}

inline bool Near(QColor rA, QColor rB, int rTolerance = 3) {
  return std::abs(rA.red() - rB.red()) <= rTolerance &&
         std::abs(rA.green() - rB.green()) <= rTolerance &&
         std::abs(rA.blue() - rB.blue()) <= rTolerance;
}

// The widget as it paints now, one image pixel per logical pixel.
inline QImage Grab(QWidget &rWidget) {
  QImage image = rWidget.grab().toImage();
  if (image.devicePixelRatio() != 1.0)
    image = image.scaled(rWidget.size());
  return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace controlstest
