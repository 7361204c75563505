// vantorel-cli decode MUSICFILE: decodes the music through the loader into
// the sound buffer and reports its format, its range of sample values and
// the SHA-256 of the PCM bytes as stored in the temporary file.

#include "Commands.h"
#include "media/AudioDecoder.h"
#include "media/LoadBuffer.h"
#include "media/SoundBuffer.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {
// Receives the loader's reports and ends the wait in RunDecode when loading is over, whether it
// succeeded or failed.
class tDecodeViewC final : public ISoundLoadView {
public:
  explicit tDecodeViewC(QString rFile) : fFile(std::move(rFile)) {}
  QString Filename() const override { return fFile; }
  void SetDuration(int rMs) override { fDuration.store(rMs); }
  void LoadCompleted(const QString &rError) override {
    // Stored before quit(), because RunDecode reads it as soon as the loop returns.
    fError = rError;
    fLoop.quit();
  }

  QString fFile;
  // Atomic, so SetDuration may be called from a thread other than the one that reads the value.
  std::atomic<int> fDuration{0};
  QString fError;
  QEventLoop fLoop;
};
} // namespace

int RunDecode(const QStringList &rArgs) {
  if (rArgs.size() == 1 && rArgs[0] == "--help") {
    std::printf("Usage: vantorel-cli decode MUSICFILE\n"
                "Prints {\"sampleRate\", \"channels\", \"bitsPerSample\", \"frames\", "
                "\"durationMs\",\n"
                "        \"minSample\", \"maxSample\", \"sha256\"}.\n");
    return 0;
  }
  if (rArgs.size() != 1)
    return FailWith("usage: vantorel-cli decode MUSICFILE");
  ShowDecoderMessages(false);
  tSoundBufferC buffer;
  tDecodeViewC view(rArgs[0]);
  try {
    // The loader lives only inside this block; buffer and view are declared outside because both
    // are read after it is gone.
    tLoadBufferC loader(view, buffer);
    // Completion has to arrive while this loop runs: a quit() made before exec() has no effect,
    // and the wait would not end.
    view.fLoop.exec();
  } catch (const std::exception &error) {
    return FailWith(QString::fromUtf8(error.what()));
  }
  if (!view.fError.isEmpty())
    return FailWith(view.fError);

  // Read back through the buffer, a window at a time.
  QCryptographicHash hash(QCryptographicHash::Sha256);
  std::vector<char> chunk(size_t(buffer.WindowSize()) * buffer.FrameBytes());
  // Moves on by the number of frames actually read, so a short read skips nothing: reads of 4096,
  // 4096 and 1808 frames start at 0, 4096 and 8192 and end at 10000.
  for (int frame = 0; frame < buffer.FrameCount();) {
    int count = buffer.WindowSize();
    if (!buffer.Read(frame, chunk.data(), count))
      return FailWith(buffer.ReadError());
    // A read that yields no frames would leave frame unchanged and repeat forever.
    if (count <= 0)
      break;
    // Hashes just the bytes of this read; after a short one the rest of chunk still holds older
    // data.
    hash.addData(QByteArrayView(chunk.data(), qsizetype(count) * buffer.FrameBytes()));
    frame += count;
  }
  PrintJsonLine(QJsonObject{{"sampleRate", buffer.SampleRate()},
                            {"channels", buffer.Channels()},
                            {"bitsPerSample", buffer.BitsPerSample()},
                            {"frames", buffer.FrameCount()},
                            {"durationMs", view.fDuration.load()},
                            {"minSample", buffer.MinSample()},
                            {"maxSample", buffer.MaxSample()},
                            {"sha256", QString::fromLatin1(hash.result().toHex())}});
  return 0;
}
