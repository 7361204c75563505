#pragma once
// Decodes a music file into the sound buffer on a loading thread of its
// own, as fast as the decoder and the disk allow, and hands the completion
// to the thread that created the loader (the window thread) through its
// event loop.

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class tSoundBufferC;
class tAudioDecoderC;

// What the loader needs of the view it loads for (the waveform view).
class ISoundLoadView {
public:
  virtual ~ISoundLoadView() = default;
  // The file to load.
  virtual QString Filename() const = 0;
  // Called on the loading thread before decoding starts: the track's length
  // in ms, 0 when the file does not tell.
  virtual void SetDuration(int rMs) = 0;
  // Called on the creating thread once decoding has ended. rError is empty
  // after a good load; otherwise a message to show as it stands, naming the
  // file: why the sound is missing or where it ends short of the length the
  // file declares (the frames decoded before it stay in the buffer).
  virtual void LoadCompleted(const QString &rError) = 0;
};

class tLoadBufferC : public QObject {
  Q_OBJECT
public:
  // Opens rView's file and starts decoding into rBuffer, which is opened
  // with the stream's format when the first frames arrive. Throws
  // std::runtime_error with the message to show when the file cannot be
  // opened or decoded; the load then does not start. rView and rBuffer must
  // outlive the loader.
  tLoadBufferC(ISoundLoadView &rView, tSoundBufferC &rBuffer, QObject *rParent = nullptr);
  // Stops a load still running (the completion is then not called) and
  // waits for the loading thread.
  ~tLoadBufferC() override;

  // True once the loading thread has ended (the completion may still be on
  // its way to the creating thread).
  bool Done() const { return fDone.load(); }
  // True once the load has ended with all the sound the file holds, which
  // is less than it declares: the completion's message says where it ends,
  // and nothing failed.
  bool EndedEarly() const { return fEndedEarly.load(); }

signals:
  // Emitted on the loading thread; delivered to the view on the creating
  // thread through a queued connection.
  void LoadEnded(const QString &rError);

private:
  void run();
  // What the view is told when decoding ended: empty after a good load,
  // else a sentence that names the file and says how much of it sounds.
  QString completionMessage(const QString &rError, bool rOpened, int64_t rDeclared,
                            int rDurationMs) const;

  ISoundLoadView &fView;
  tSoundBufferC &fBuffer;
  std::unique_ptr<tAudioDecoderC> fDecoder;
  std::atomic<bool> fStop{false};
  std::atomic<bool> fDone{false};
  std::atomic<bool> fEndedEarly{false};
  std::thread fThread;
};
