/*
 * Runs one decode on its own thread, moving blocks from the decoder into the sound buffer until
 * the stream ends, a stop is requested or a step fails. The constructor opens the file on the
 * caller's thread, so errors there are thrown to the caller; errors while decoding become the text
 * that LoadEnded carries.
 */
#include "LoadBuffer.h"

#include "AudioDecoder.h"
#include "SoundBuffer.h"

#include <QMetaObject>
#include <exception>

tLoadBufferC::tLoadBufferC(ISoundLoadView &rView, tSoundBufferC &rBuffer, QObject *rParent)
    : QObject(rParent), fView(rView), fBuffer(rBuffer),
      fDecoder(std::make_unique<tAudioDecoderC>(rView.Filename())) {
  connect(
      this, &tLoadBufferC::LoadEnded, this,
      [this](const QString &rError) { fView.LoadCompleted(rError); }, Qt::QueuedConnection);
  // Started last, because run uses the decoder at once and the connection must exist before
  // LoadEnded can be emitted.
  fThread = std::thread([this] { run(); });
}

tLoadBufferC::~tLoadBufferC() {
  // The flag is looked at between blocks, so the join waits for the block in progress. The thread
  // uses members of this object and must end before they go.
  fStop.store(true);
  if (fThread.joinable())
    fThread.join();
}

void tLoadBufferC::run() {
  fView.SetDuration(fDecoder->DurationMs());
  QString error;
  try {
    // An unknown length of -1 passes this check; Write then enforces the limit block by block.
    const int64_t declared = fDecoder->DeclaredFrames();
    if (declared > fBuffer.MaxFrames())
      throw std::runtime_error(
          QString("the track is too long: %1 sample frames, at most %2 can be held")
              .arg(declared)
              .arg(fBuffer.MaxFrames())
              .toStdString());
    bool opened = false;
    tPcmBlockR block;
    while (!fStop.load() && fDecoder->Next(block)) {
      if (!opened) {
        if (!fBuffer.Open(block.fSampleRate, block.fChannels, block.fBitsPerSample))
          throw std::runtime_error("cannot create the temporary file for the decoded sound");
        opened = true;
      }
      if (!fBuffer.Write(block.fData, block.fFrames)) {
        if (block.fFrames > fBuffer.MaxFrames() - fBuffer.FrameCount())
          throw std::runtime_error(
              QString("the track is too long: only the first %1 sample frames could be held")
                  .arg(fBuffer.FrameCount())
                  .toStdString());
        throw std::runtime_error("cannot write the decoded sound to the temporary file");
      }
    }
    if (!opened && !fStop.load())
      error = "the file holds no sound that could be decoded";
  } catch (const std::exception &e) {
    error = QString::fromUtf8(e.what());
  }
  fDecoder.reset(); // the decoder's memory goes before the completion
  fDone.store(true);
  if (fStop.load())
    return;
  // Reaches the view on the creating thread; dropped with the loader if it
  // is destroyed first.
  emit LoadEnded(error);
}
