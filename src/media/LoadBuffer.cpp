/*
 * Decodes a music file into a sound buffer on a thread of its own and tells the view how it went.
 * The constructor opens the decoder on the caller's thread, so a file that cannot be opened throws
 * there, before any thread exists. After that run pulls blocks from the decoder into the buffer,
 * completionMessage words the outcome, and a queued signal carries it back to the view.
 */
#include "LoadBuffer.h"

#include "AudioDecoder.h"
#include "SoundBuffer.h"
#include "base/ClockText.h"

#include <QFileInfo>
#include <QMetaObject>
#include <exception>

namespace {
// A decoded stretch shorter than the declared length by this much (and by
// a hundredth of it) is announced: decoders trim a few frames of their own.
constexpr int64_t cShortMs = 500;
} // namespace

tLoadBufferC::tLoadBufferC(ISoundLoadView &rView, tSoundBufferC &rBuffer, QObject *rParent)
    : QObject(rParent), fView(rView), fBuffer(rBuffer),
      fDecoder(std::make_unique<tAudioDecoderC>(rView.Filename())) {
  // Connected before the thread starts, so that its signal cannot be missed.
  connect(
      this, &tLoadBufferC::LoadEnded, this,
      [this](const QString &rError) { fView.LoadCompleted(rError); }, Qt::QueuedConnection);
  fThread = std::thread([this] { run(); });
}

// The flag is looked at between blocks, so the join can last as long as the decoding and writing
// of the current one.
tLoadBufferC::~tLoadBufferC() {
  fStop.store(true);
  if (fThread.joinable())
    fThread.join();
}

void tLoadBufferC::run() {
  const int durationMs = fDecoder->DurationMs();
  // Called on the loading thread, unlike LoadCompleted.
  fView.SetDuration(durationMs);
  const int64_t declared = fDecoder->DeclaredFrames();
  QString error;
  bool opened = false;
  try {
    // Refuses a track by its declared length before anything is decoded. An unknown length is -1
    // and passes; such a track can still run out of room at Write.
    if (declared > fBuffer.MaxFrames())
      throw std::runtime_error(QString("the track is too long to be held (%1 of sound)")
                                   .arg(ClockText(durationMs))
                                   .toStdString());
    tPcmBlockR block;
    while (!fStop.load() && fDecoder->Next(block)) {
      // The buffer needs the rate, channels and sample size, which are known only once the first
      // block is decoded.
      if (!opened) {
        if (!fBuffer.Open(block.fSampleRate, block.fChannels, block.fBitsPerSample))
          throw std::runtime_error("cannot create the temporary file for the decoded sound");
        opened = true;
      }
      if (!fBuffer.Write(block.fData, block.fFrames)) {
        // Tells a full buffer from a failed write: the block did not fit if it has more frames
        // than are left.
        if (block.fFrames > fBuffer.MaxFrames() - fBuffer.FrameCount())
          throw std::runtime_error(
              QString("the track is too long: only its first %1 could be held")
                  .arg(ClockText(int64_t(fBuffer.FrameCount()) * 1000 / block.fSampleRate))
                  .toStdString());
        throw std::runtime_error("cannot write the decoded sound to the temporary file");
      }
    }
  } catch (const tMusicFileErrorC &e) {
    // The file is named by the message around it.
    error = e.Reason();
  } catch (const std::exception &e) {
    error = QString::fromUtf8(e.what());
  }
  if (!fStop.load()) {
    // Taken before error is replaced by the message: fEndedEarly means that decoding raised no
    // error and yet the sound came out short.
    const bool failed = !error.isEmpty();
    error = completionMessage(error, opened, declared, durationMs);
    fEndedEarly.store(!failed && !error.isEmpty() && opened);
  }
  fDecoder.reset(); // the decoder's memory goes before the completion
  fDone.store(true);
  if (fStop.load())
    return;
  // Reaches the view on the creating thread; dropped with the loader if it
  // is destroyed first.
  emit LoadEnded(error);
}

QString tLoadBufferC::completionMessage(const QString &rError, bool rOpened, int64_t rDeclared,
                                        int rDurationMs) const {
  const QString name = QFileInfo(fView.Filename()).fileName();
  if (!rOpened)
    return rError.isEmpty()
               ? QStringLiteral("%1 holds no sound that could be decoded; the music is silent.")
                     .arg(name)
               : QStringLiteral("Could not read %1: %2.").arg(name, rError);
  const int rate = fBuffer.SampleRate();
  const int64_t decodedMs = rate > 0 ? int64_t(fBuffer.FrameCount()) * 1000 / rate : 0;
  // Without declared frames the duration stands in, but then only for the wording after an error,
  // as shortened needs a declared length.
  const int64_t declaredMs =
      rDeclared > 0 && rate > 0 ? rDeclared * 1000 / rate : int64_t(rDurationMs);
  const int64_t missing = declaredMs - decodedMs;
  // Both limits must be met. For 200 s of sound a hundredth is 2000 ms, so 1500 ms missing goes
  // unmentioned; for 10 s it is only 100 ms, and the 500 ms limit decides.
  const bool shortened = rDeclared > 0 && missing >= cShortMs && missing * 100 >= declaredMs;
  if (!shortened && rError.isEmpty())
    return {};
  if (declaredMs > decodedMs) {
    const QString text =
        QStringLiteral("The music in %1 ends after %2 of its %3; the rest is silent.")
            .arg(name, ClockTextTenths(decodedMs), ClockText(declaredMs));
    return rError.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, rError);
  }
  // Reached only with an error: a shortened track has declaredMs above decodedMs and has returned
  // above.
  return QStringLiteral("%1 could not be read to its end (%2); the rest is silent.")
      .arg(name, rError);
}
