#pragma once
// The decoded music track. The samples live in a temporary file (raw
// interleaved PCM, no header: frame n starts at byte n * FrameBytes()); only
// a window of WindowSize() consecutive frames is held in memory to serve
// reads, so memory stays bounded however long the track is.
//
// Samples are stored as the decoder delivers them: 8-bit unsigned (0..255)
// or 16-bit signed little-endian. Positions and counts are sample frames.
//
// Every member may be called from any thread: the waveform view reads the
// format and the sample range while the loader is still writing.

#include "base/SampleRateSource.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

class QTemporaryFile;

class tSoundBufferC : public ISampleRateSource {
public:
  // 2,097,152 frames: 8 MiB for 16-bit stereo.
  static constexpr int cDefaultWindowSize = 2097152;
  static constexpr int cMaxFrames = std::numeric_limits<int32_t>::max();

  // rWindowSize: capacity of the in-memory window in frames, fixed for the
  // life of the buffer. rMaxFrames: the most frames Write accepts (the frame
  // counters are 32-bit; a smaller limit is for tests and disk quotas).
  explicit tSoundBufferC(int rWindowSize = cDefaultWindowSize, int rMaxFrames = cMaxFrames);
  ~tSoundBufferC() override;
  tSoundBufferC(const tSoundBufferC &) = delete;
  tSoundBufferC &operator=(const tSoundBufferC &) = delete;

  // Clears, stores the format and creates a new temporary file (in the
  // program's folder when writable, else the user's temporary folder).
  // Returns false when no file could be created; the buffer then holds no
  // data and Write refuses.
  bool Open(int rSampleRate, int rChannels, int rBitsPerSample);
  // Appends rFrames frames and updates MinSample/MaxSample. Returns false,
  // writing nothing, when there is no file, the disk write fails, or the
  // frame count would pass MaxFrames() (never wraps the 32-bit counter).
  bool Write(const void *rData, int rFrames);
  // Copies up to rCount frames from rStartFrame into rBuffer. On return
  // rCount holds the count the request was cut to (FrameCount - rStartFrame
  // when the request runs past the end; zero or negative means nothing was
  // copied and rBuffer is untouched). Returns false when the temporary file
  // could not be read (cut short or failing underneath): rCount is then the
  // frames delivered before the failure, the rest of rBuffer is undefined,
  // and ReadError() says what went wrong.
  bool Read(int rStartFrame, void *rBuffer, int &rCount);
  // Why the file last failed to read (in a Read or its window refill);
  // empty when it has not since Open or Clear.
  QString ReadError() const;
  // Fills the window from frame 0.
  void Prefetch();
  // Closes and deletes the temporary file, FrameCount = 0, frees the window.
  // The format and MinSample/MaxSample are kept.
  void Clear();

  int SampleRate() const override;
  int Channels() const;
  int BitsPerSample() const;
  int FrameBytes() const;
  int FrameCount() const { return fFrameCount.load(); }
  int MaxSample() const;
  int MinSample() const;
  int WindowSize() const { return fWindowSize; }
  int MaxFrames() const { return fMaxFrames; }

  // Inspection (the waveform view, tests, diagnostics).
  int WindowStart() const;
  int WindowFrames() const;
  QString FileName() const; // empty when no file is open
  // How many times the file was read (window refills and direct reads).
  int64_t FileReads() const;

private:
  int frameBytesLocked() const { return fChannels * (fBitsPerSample / 8); }
  void refillLocked(int rStartFrame, int rCount, bool rForward);
  // Reads whole frames; rGot receives how many arrived. A short or failed
  // read records ReadError().
  bool readFileLocked(int64_t rFrame, char *rTo, int64_t rFrames, int64_t &rGot);

  int fSampleRate = 0;
  int fChannels = 0;
  int fBitsPerSample = 0;
  std::atomic<int> fFrameCount{0};
  int fMaxSample = -2147483647;
  int fMinSample = 2147483647;
  std::unique_ptr<QTemporaryFile> fFile;
  std::vector<char> fWindow;
  int fWindowFrames = 0;
  int fWindowStart = -1;
  const int fWindowSize;
  const int fMaxFrames;
  int64_t fFileReads = 0;
  QString fReadError;
  // Guards everything above except the frame count, which readers may poll
  // without waiting for a read in progress.
  mutable std::mutex fLock;
};
