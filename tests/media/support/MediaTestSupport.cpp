/*
 * Supplies the media tests with a private program folder, input files, reference decodes and a
 * complete load through the real loader. WriteWav and NoiseBytes make input whose samples are
 * known, while RunFfmpeg calls the external command. LoadThroughLoader runs an event loop until
 * its view hears of completion, then copies what the view recorded into a plain result.
 * ReadAllFrames fetches the loaded frames through the buffer's own Read, so they can be compared
 * byte for byte.
 */
#include "MediaTestSupport.h"

#include "media/AudioDecoder.h"
#include "media/LoadBuffer.h"
#include "media/SoundBuffer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

void EnsureApp() {
  // The static initialiser runs once per process, so repeated calls cost nothing.
  static const bool quiet = (ShowDecoderMessages(false), true);
  Q_UNUSED(quiet);
}

// An unset and an empty variable both read as an empty array, so whether it was set is kept
// separately for the destructor.
tTempHomeC::tTempHomeC()
    : fOld(qgetenv("VANTOREL_HOME")), fHadOld(qEnvironmentVariableIsSet("VANTOREL_HOME")) {
  qputenv("VANTOREL_HOME", fDir.path().toLocal8Bit());
}

tTempHomeC::~tTempHomeC() {
  if (fHadOld)
    qputenv("VANTOREL_HOME", fOld);
  else
    qunsetenv("VANTOREL_HOME");
}

// A failed ASSERT leaves only this function, and the caller carries on.
void WriteFile(const QString &rPath, const QByteArray &rData) {
  QFile file(rPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << rPath.toStdString();
  ASSERT_EQ(file.write(rData), rData.size());
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadFile(const QString &rPath) {
  QFile file(rPath);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return file.readAll();
}

void WriteWav(const QString &rPath, int rRate, int rChannels, int rBits, const QByteArray &rData) {
  auto u32 = [](quint32 v) {
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
  };
  auto u16 = [](quint16 v) {
    QByteArray b(2, 0);
    qToLittleEndian(v, b.data());
    return b;
  };
  // For 16-bit stereo at 44100 Hz this is 4 bytes per frame, and the byte rate below is 176400.
  // The RIFF size is 36 plus the data, as it leaves out its own first 8 bytes of the 44-byte
  // header.
  const int blockAlign = rChannels * rBits / 8;
  QByteArray wav = "RIFF" + u32(36 + rData.size()) + "WAVEfmt " + u32(16) + u16(1) +
                   u16(rChannels) + u32(rRate) + u32(rRate * blockAlign) + u16(blockAlign) +
                   u16(rBits) + "data" + u32(rData.size()) + rData;
  WriteFile(rPath, wav);
}

QByteArray NoiseBytes(qsizetype rBytes, unsigned rSeed) {
  // The standard fixes this generator's output, so a seed gives the same bytes on each run and
  // platform.
  std::mt19937 random(rSeed);
  QByteArray data(rBytes, Qt::Uninitialized);
  for (auto &c : data)
    c = char(random() & 0xff);
  return data;
}

QByteArray RunFfmpeg(const QStringList &rArgs) {
  QProcess process;
  process.start("ffmpeg",
                QStringList{"-hide_banner", "-nostdin", "-loglevel", "error", "-y"} + rArgs);
  // The wait also fails when the command cannot be started. In each case the test is marked failed
  // and the caller gets an empty array.
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    ADD_FAILURE() << "ffmpeg " << rArgs.join(' ').toStdString() << ": "
                  << process.readAllStandardError().toStdString();
    return {};
  }
  return process.readAllStandardOutput();
}

QByteArray FfmpegS16(const QString &rPath) {
  // Damaged input may exceed the command's default error rate; its decode
  // still stands.
  return RunFfmpeg({"-max_error_rate", "1", "-i", rPath, "-f", "s16le", "-"});
}

long PeakMemoryKiB() {
#ifdef Q_OS_UNIX
  // The figure is the peak over the process's whole life and does not fall when memory is freed.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss; // KiB on Linux
#else
  return 0;
#endif
}

namespace {
class tTestViewC final : public ISoundLoadView {
public:
  tTestViewC(QString rFile, tSoundBufferC &rBuffer) : fFile(std::move(rFile)), fBuffer(rBuffer) {}
  QString Filename() const override { return fFile; }
  void SetDuration(int rMs) override {
    fDuration.store(rMs);
    // Records whether the duration came before the first frame was counted. If SetDuration is not
    // called, fDuration keeps its initial -2.
    fDurationBeforeFrames.store(fBuffer.FrameCount() == 0);
  }
  void LoadCompleted(const QString &rError) override {
    fError = rError;
    fOnCreatingThread = QThread::currentThread() == fCreator;
    fCompleted = true;
    fLoop.quit();
  }

  QString fFile;
  tSoundBufferC &fBuffer;
  QThread *fCreator = QThread::currentThread();
  std::atomic<int> fDuration{-2};
  std::atomic<bool> fDurationBeforeFrames{false};
  QString fError;
  bool fOnCreatingThread = false;
  bool fCompleted = false;
  QEventLoop fLoop;
};
} // namespace

tLoadResultR LoadThroughLoader(const QString &rPath, tSoundBufferC &rBuffer) {
  EnsureApp();
  tLoadResultR result;
  tTestViewC view(rPath, rBuffer);
  try {
    // The view is declared outside the try block, so it outlives the loader that refers to it. If
    // the constructor throws, fStarted keeps its default and the message becomes the result's
    // error.
    tLoadBufferC loader(view, rBuffer);
    result.fStarted = true;
    // A hung load fails the test instead of hanging the suite.
    QTimer::singleShot(60000, &view.fLoop, &QEventLoop::quit);
    // Completion has to arrive while exec runs, since a quit issued before it has no effect.
    view.fLoop.exec();
    EXPECT_TRUE(view.fCompleted) << "the load did not complete";
    EXPECT_TRUE(loader.Done());
  } catch (const std::exception &error) {
    result.fError = QString::fromUtf8(error.what());
    return result;
  }
  result.fError = view.fError;
  result.fDuration = view.fDuration.load();
  result.fCompletedOnCreatingThread = view.fOnCreatingThread;
  result.fDurationBeforeFrames = view.fDurationBeforeFrames.load();
  return result;
}

QByteArray ReadAllFrames(tSoundBufferC &rBuffer) {
  QByteArray all;
  const int frameBytes = rBuffer.FrameBytes();
  if (frameBytes <= 0)
    return all;
  all.resize(qsizetype(rBuffer.FrameCount()) * frameBytes);
  for (int frame = 0; frame < rBuffer.FrameCount();) {
    // count is reset to a full window each round because Read changes it to the frames delivered.
    // A round that delivers none ends the loop, which would otherwise stay on the same frame for
    // good.
    int count = rBuffer.WindowSize();
    rBuffer.Read(frame, all.data() + qsizetype(frame) * frameBytes, count);
    if (count <= 0)
      break;
    frame += count;
  }
  return all;
}
