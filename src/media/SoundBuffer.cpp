/*
 * Keeps decoded PCM in a temporary file and serves ranges of frames from it with the help of one
 * window held in memory. Open sets the format and creates the file, Write appends blocks and
 * counts them, Read joins window and file parts, and Clear drops the sound. fLock guards file,
 * window and format, so one thread can append while another reads; the methods ending in Locked
 * expect it to be held already. Positions are counted in frames and turned into bytes just for
 * file access and copying.
 */
#include "SoundBuffer.h"

#include "project/ProgramFolder.h"

#include <QDir>
#include <QTemporaryFile>
#include <algorithm>
#include <cstring>

namespace {
std::unique_ptr<QTemporaryFile> createPcmFile(const QString &rFolder) {
  auto file = std::make_unique<QTemporaryFile>(rFolder + "/pcmXXXXXX.tmp");
  file->setAutoRemove(true);
  if (!file->open())
    return nullptr;
  return file;
}
} // namespace

tSoundBufferC::tSoundBufferC(int rWindowSize, int rMaxFrames)
    : fWindowSize(std::max(1, rWindowSize)), fMaxFrames(std::max(0, rMaxFrames)) {}

tSoundBufferC::~tSoundBufferC() {
  Clear();
}

bool tSoundBufferC::Open(int rSampleRate, int rChannels, int rBitsPerSample) {
  // Clear locks fLock itself, so it has to run before the guard is taken here.
  Clear();
  std::lock_guard guard(fLock);
  fSampleRate = rSampleRate;
  fChannels = rChannels;
  fBitsPerSample = rBitsPerSample;
  // The range starts inside out, so the first sample written sets both ends; until then the
  // minimum lies above the maximum.
  fMaxSample = -2147483647;
  fMinSample = 2147483647;
  if (rSampleRate <= 0 || rChannels <= 0 || (rBitsPerSample != 8 && rBitsPerSample != 16))
    return false;
  // The program's folder first; a read-only installation falls back to the
  // user's temporary folder.
  fFile = createPcmFile(ProgramFolder());
  if (!fFile)
    fFile = createPcmFile(QDir::tempPath());
  return fFile != nullptr;
}

bool tSoundBufferC::Write(const void *rData, int rFrames) {
  if (rFrames <= 0)
    return rFrames == 0;
  std::lock_guard guard(fLock);
  const int count = fFrameCount.load();
  // Comparing with the room left avoids the int overflow that count + rFrames could cause.
  if (!fFile || rFrames > fMaxFrames - count)
    return false;
  const int64_t frameBytes = frameBytesLocked();
  const int64_t end = int64_t(count) * frameBytes;
  const int64_t bytes = int64_t(rFrames) * frameBytes;
  // Reads move the same file position, so a block that follows a read has to seek back to the end
  // first.
  if (fFile->pos() != end && !fFile->seek(end))
    return false;
  // Flushed at once: the file on disk always holds every frame counted.
  if (fFile->write(static_cast<const char *>(rData), bytes) != bytes || !fFile->flush()) {
    // Drop a partial block so the file keeps whole frames only.
    fFile->resize(end);
    return false;
  }

  const int64_t samples = int64_t(rFrames) * fChannels;
  int lo = fMinSample, hi = fMaxSample;
  if (fBitsPerSample == 8) {
    const auto *p = static_cast<const uint8_t *>(rData);
    for (int64_t i = 0; i < samples; ++i) {
      lo = std::min<int>(lo, p[i]);
      hi = std::max<int>(hi, p[i]);
    }
  } else {
    const auto *p = static_cast<const char *>(rData);
    for (int64_t i = 0; i < samples; ++i) {
      int16_t v;
      // Copied byte by byte because rData need not be aligned for 16-bit access.
      std::memcpy(&v, p + 2 * i, 2);
      lo = std::min<int>(lo, v);
      hi = std::max<int>(hi, v);
    }
  }
  fMinSample = lo;
  fMaxSample = hi;
  // Counted last, once the bytes are flushed: readers clip to this count and so never ask for
  // frames that are not yet in the file.
  fFrameCount.store(count + rFrames);
  return true;
}

bool tSoundBufferC::readFileLocked(int64_t rFrame, char *rTo, int64_t rFrames, int64_t &rGot) {
  rGot = 0;
  if (rFrames <= 0)
    return true;
  if (!fFile)
    return false;
  ++fFileReads;
  const int64_t frameBytes = frameBytesLocked();
  const int64_t want = rFrames * frameBytes;
  // A failed seek is treated like a failed read and yields 0 frames. A short read is cut to whole
  // frames: 10 bytes at 4 bytes per frame give 2.
  const int64_t got = fFile->seek(rFrame * frameBytes) ? fFile->read(rTo, want) : -1;
  if (got == want) {
    rGot = rFrames;
    return true;
  }
  // Every counted frame was flushed to the file, so a short read means the
  // file was cut or failed underneath us.
  rGot = std::max<int64_t>(got, 0) / frameBytes;
  const QString reason = got < 0 ? fFile->errorString()
                                 : QString("the file holds %1 of its %2 frames")
                                       .arg(fFile->size() / frameBytes)
                                       .arg(fFrameCount.load());
  fReadError = QString("cannot read the decoded sound from \"%1\": %2")
                   .arg(QDir::toNativeSeparators(fFile->fileName()), reason);
  return false;
}

void tSoundBufferC::refillLocked(int rStartFrame, int rCount, bool rForward) {
  rCount = std::min(rCount, fWindowSize);
  if (fWindow.empty())
    fWindow.resize(size_t(fWindowSize) * size_t(frameBytesLocked()));
  // Going forward the window starts at the request, going backward it ends with it. With a window
  // of 1000 frames and a request for 200 from 5000, forward loads 5000 to 5999 and backward 4200
  // to 5199, so the next step in the same direction is likely to be in memory.
  int64_t first = rStartFrame;
  if (!rForward)
    first = std::max<int64_t>(0, int64_t(rStartFrame) + rCount - fWindowSize);
  // Only the frames the file holds by count; fewer is a failure.
  const int64_t frames = std::min<int64_t>(fWindowSize, fFrameCount.load() - first);
  int64_t got = 0;
  // The result is not needed here: a short window just covers less, and Read goes to the file for
  // the remainder and reports the failure itself.
  readFileLocked(first, fWindow.data(), frames, got);
  fWindowFrames = int(got);
  fWindowStart = fWindowFrames > 0 ? int(first) : -1;
}

bool tSoundBufferC::Read(int rStartFrame, void *rBuffer, int &rCount) {
  std::lock_guard guard(fLock);
  const int frameBytes = frameBytesLocked();
  if (frameBytes <= 0 || rStartFrame < 0) {
    rCount = 0;
    return true;
  }
  if (fWindow.empty())
    fWindow.resize(size_t(fWindowSize) * size_t(frameBytes));
  rCount = int(std::min<int64_t>(rCount, int64_t(fFrameCount.load()) - rStartFrame));
  if (rCount <= 0)
    return true;

  const int64_t start = rStartFrame, stop = start + rCount;
  auto windowStop = [this] { return int64_t(fWindowStart) + fWindowFrames; };
  const bool inside = fWindowStart >= 0 && start >= fWindowStart && stop <= windowStop();
  // A request larger than the window leaves it in place and uses whatever overlap there is. With
  // no window fWindowStart is -1, so the first refill goes forward.
  if (rCount <= fWindowSize && !inside)
    refillLocked(rStartFrame, rCount, !(rStartFrame < fWindowStart));

  // The part served by the window is [from, to); without an overlap the
  // whole range comes from the file. The parts are filled in order so that
  // a failure still leaves a whole run of frames from rStartFrame.
  int64_t from = stop, to = stop;
  // With a window over [1000, 2000) and a request for [500, 2500), from is 1000 and to is 2000:
  // 500 frames come from the file, 1000 from memory and 500 from the file again.
  if (fWindowStart >= 0 && std::max<int64_t>(start, fWindowStart) < std::min(stop, windowStop())) {
    from = std::max<int64_t>(start, fWindowStart);
    to = std::min(stop, windowStop());
  }
  char *out = static_cast<char *>(rBuffer);
  int64_t got = 0;
  // Without an overlap from equals stop, so this call reads the whole range and the last one is
  // asked for 0 frames, which succeeds.
  if (!readFileLocked(start, out, from - start, got)) {
    rCount = int(got);
    return false;
  }
  if (from < to)
    std::memcpy(out + (from - start) * frameBytes,
                fWindow.data() + (from - fWindowStart) * frameBytes,
                size_t((to - from) * frameBytes));
  if (!readFileLocked(to, out + (to - start) * frameBytes, stop - to, got)) {
    // Everything before to is already in place, so those frames count along with the ones just
    // read.
    rCount = int(to - start + got);
    return false;
  }
  return true;
}

// Loads the window from frame 0 ahead of the first Read. Frames written later are not added to it;
// a Read that needs them refills the window.
void tSoundBufferC::Prefetch() {
  std::lock_guard guard(fLock);
  if (frameBytesLocked() <= 0 || !fFile)
    return;
  refillLocked(0, fWindowSize, true);
}

// The format and the sample range keep their last values until the next Open.
void tSoundBufferC::Clear() {
  std::lock_guard guard(fLock);
  fFile.reset(); // closes and deletes the file
  fFrameCount.store(0);
  // An empty window is the sign to allocate it anew, which matters because the next format may
  // have another frame size.
  fWindow.clear();
  fWindow.shrink_to_fit();
  fWindowStart = -1;
  fWindowFrames = 0;
  fReadError.clear();
}

int tSoundBufferC::SampleRate() const {
  std::lock_guard guard(fLock);
  return fSampleRate;
}

int tSoundBufferC::Channels() const {
  std::lock_guard guard(fLock);
  return fChannels;
}

int tSoundBufferC::BitsPerSample() const {
  std::lock_guard guard(fLock);
  return fBitsPerSample;
}

int tSoundBufferC::FrameBytes() const {
  std::lock_guard guard(fLock);
  return frameBytesLocked();
}

int tSoundBufferC::MaxSample() const {
  std::lock_guard guard(fLock);
  return fMaxSample;
}

int tSoundBufferC::MinSample() const {
  std::lock_guard guard(fLock);
  return fMinSample;
}

QString tSoundBufferC::ReadError() const {
  std::lock_guard guard(fLock);
  return fReadError;
}

int tSoundBufferC::WindowStart() const {
  std::lock_guard guard(fLock);
  return fWindowStart;
}

int tSoundBufferC::WindowFrames() const {
  std::lock_guard guard(fLock);
  return fWindowFrames;
}

QString tSoundBufferC::FileName() const {
  std::lock_guard guard(fLock);
  return fFile ? fFile->fileName() : QString();
}

// Runs on across Clear and Open. A Read served wholly from the window adds nothing, while a refill
// adds one.
int64_t tSoundBufferC::FileReads() const {
  std::lock_guard guard(fLock);
  return fFileReads;
}
