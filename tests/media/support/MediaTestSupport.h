#pragma once
// Shared by the media tests: a temporary program folder, WAV writing and FFmpeg's command line.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class tSoundBufferC;

// Readies the media tests once: the application object (whose event loop
// the loader's completion runs through) comes from the shared test main();
// this only quiets the decoder's own messages.
void EnsureApp();

// A temporary folder set as the program's folder for the life of the
// object.
class tTempHomeC {
public:
  tTempHomeC();
  ~tTempHomeC();
  QString Path() const { return fDir.path(); }
  QString File(const QString &rName) const { return fDir.filePath(rName); }

private:
  QTemporaryDir fDir;
  QByteArray fOld;
  bool fHadOld;
};

// A canonical PCM WAV file holding rData as its samples.
void WriteWav(const QString &rPath, int rRate, int rChannels, int rBits, const QByteArray &rData);
// rBytes of deterministic noise.
QByteArray NoiseBytes(qsizetype rBytes, unsigned rSeed);
void WriteFile(const QString &rPath, const QByteArray &rData);
QByteArray ReadFile(const QString &rPath);

// Runs the ffmpeg command (quiet, overwriting) and returns its stdout; an
// empty array and a test failure when it fails.
QByteArray RunFfmpeg(const QStringList &rArgs);
// FFmpeg's own decode of a file to interleaved 16-bit PCM.
QByteArray FfmpegS16(const QString &rPath);

struct tLoadResultR {
  bool fStarted = false; // false: the loader refused to start (fError says why)
  QString fError;
  int fDuration = -2;
  bool fCompletedOnCreatingThread = false;
  bool fDurationBeforeFrames = false;
};
// The most memory this process has held at once so far, in KiB.
long PeakMemoryKiB();

// Loads rPath into rBuffer through the loader and waits for the completion.
tLoadResultR LoadThroughLoader(const QString &rPath, tSoundBufferC &rBuffer);
// Everything the buffer holds, read back through Read.
QByteArray ReadAllFrames(tSoundBufferC &rBuffer);
