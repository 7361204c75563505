/*
 * Collects pushed sound in a shared buffer, from which a feeder object on its own thread fills a
 * QAudioSink every 10 ms. The calling threads touch only that buffer, under its lock, and reach
 * the sink through calls queued to the feeder. A wave needs StartWave first, then its blocks, and
 * nothing flows to the sink until Resume.
 */
#include "output/audio/QtSoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <mutex>

// Sound pushed but not yet handed to the sink, shared by the pushing threads
// and the feeder; a new wave starts it empty.
struct tPendingSoundR {
  std::mutex fLock;
  QByteArray fBytes;
  // While false, Feed leaves the bytes where they are, so blocks can gather before Resume.
  bool fRunning = false;
};

class tSinkFeederC : public QObject {
public:
  explicit tSinkFeederC(std::shared_ptr<tPendingSoundR> rPending) : fPending(std::move(rPending)) {}

  // On the feeder's thread: a new sink for the wave's format.
  void Start(QAudioFormat rFormat, int rBufferBytes) {
    Close();
    // Asked for at each wave, so a new default device is picked up by the next play.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
      return;
    fSink = new QAudioSink(device, rFormat, this);
    fSink->setBufferSize(rBufferBytes);
    fDevice = fSink->start();
    if (!fDevice) {
      Close();
      return;
    }
    // Made on the first Start, which runs on the feeder's thread, because a QTimer must be started
    // on the thread it lives on.
    if (!fTimer) {
      fTimer = new QTimer(this);
      fTimer->setInterval(10);
      connect(fTimer, &QTimer::timeout, this, [this] { Feed(); });
    }
    fTimer->start();
  }

  // Works with or without an open sink, so Start can call it blindly. The timer is kept for the
  // next wave.
  void Close() {
    if (fTimer)
      fTimer->stop();
    if (fSink) {
      fSink->stop();
      delete fSink;
    }
    fSink = nullptr;
    fDevice = nullptr;
  }

private:
  void Feed() {
    if (!fSink || !fDevice)
      return;
    // An underrun only means that the sink ran out of data, which the next write mends, so it does
    // not count as a failure.
    if (fSink->error() != QAudio::NoError && fSink->error() != QAudio::UnderrunError)
      return; // a failing device plays nothing; the player's clock runs on
    QByteArray bytes;
    {
      std::lock_guard lock(fPending->fLock);
      if (!fPending->fRunning || fPending->fBytes.isEmpty())
        return;
      const qsizetype room = fSink->bytesFree();
      const qsizetype frame = fSink->format().bytesPerFrame();
      // Only whole frames are taken, or the channels would shift: room for 1023 bytes with 4-byte
      // frames takes 1020.
      qsizetype take = std::min(room, fPending->fBytes.size());
      if (frame > 0)
        take -= take % frame;
      if (take <= 0)
        return;
      bytes = fPending->fBytes.left(take);
      fPending->fBytes.remove(0, take);
    }
    // Written after the lock is released, so that pushing threads do not wait for the device.
    fDevice->write(bytes);
  }

  std::shared_ptr<tPendingSoundR> fPending;
  QAudioSink *fSink = nullptr;
  QIODevice *fDevice = nullptr;
  QTimer *fTimer = nullptr;
};

tQtSoundOutputC::tQtSoundOutputC()
    : fPending(std::make_shared<tPendingSoundR>()), fFeeder(new tSinkFeederC(fPending)) {
  fThread.setObjectName(QStringLiteral("sound output"));
  // The feeder has no parent, since moveToThread refuses an object that has one.
  fFeeder->moveToThread(&fThread);
  QObject::connect(&fThread, &QThread::finished, fFeeder, &QObject::deleteLater);
  fThread.start();
}

tQtSoundOutputC::~tQtSoundOutputC() {
  QMetaObject::invokeMethod(
      fFeeder, [f = fFeeder] { f->Close(); }, Qt::QueuedConnection);
  fThread.quit();
  // A QThread must not be destroyed while it runs. The sink and timer are the feeder's children,
  // so they go when it is deleted.
  fThread.wait();
}

void tQtSoundOutputC::StartWave(int rBitsPerSample, int rChannels, int rSampleRate,
                                int rBlockFrames) {
  QAudioFormat format;
  format.setSampleRate(rSampleRate);
  format.setChannelCount(rChannels);
  // 8-bit wave samples are unsigned, 16-bit ones signed.
  format.setSampleFormat(rBitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
  {
    std::lock_guard lock(fPending->fLock);
    fPending->fBytes.clear();
    fPending->fRunning = false;
  }
  // Room for about three blocks in the device; the rest waits in our queue.
  const int bufferBytes = std::max(1, rBlockFrames) * format.bytesPerFrame() * 3;
  // The format and size are captured by value, as the call runs later on the feeder's thread.
  // Blocks of 4410 frames in 16-bit stereo give 4410 × 4 × 3 = 52920 bytes.
  QMetaObject::invokeMethod(
      fFeeder, [f = fFeeder, format, bufferBytes] { f->Start(format, bufferBytes); },
      Qt::QueuedConnection);
}

void tQtSoundOutputC::PushBlock(const tSoundBlockR &rBlock) {
  std::lock_guard lock(fPending->fLock);
  fPending->fBytes.append(rBlock.fData);
}

void tQtSoundOutputC::Resume() {
  std::lock_guard lock(fPending->fLock);
  fPending->fRunning = true;
}

void tQtSoundOutputC::Stop() {
  {
    // Emptied here at once, so Feed finds nothing more to take even before the queued Close runs.
    std::lock_guard lock(fPending->fLock);
    fPending->fBytes.clear();
    fPending->fRunning = false;
  }
  QMetaObject::invokeMethod(
      fFeeder, [f = fFeeder] { f->Close(); }, Qt::QueuedConnection);
}
