#include "ProjectLoading.h"

#include "Commands.h"

#include "imaging/ImageCache.h"
#include "media/LoadBuffer.h"
#include "media/SoundBuffer.h"
#include "project/Project.h"
#include "render/content/BuildContent.h"
#include "render/content/Content.h"
#include "render/kinds/RegisterKinds.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace {
// Photos of a large project decode in seconds; this only stops a hang.
constexpr int cPhotoTimeoutMs = 10 * 60 * 1000;
// How often the image cache is looked at while photos decode.
constexpr int cPhotoPollMs = 5;

// Receives the music loader's result for the waiting constructor: it stores the error, marks the
// load done and wakes the loop. An empty fError means success.
class tMusicViewC final : public ISoundLoadView {
public:
  tMusicViewC(QString rFile, QEventLoop &rLoop) : fFile(std::move(rFile)), fLoop(rLoop) {}
  QString Filename() const override { return fFile; }
  void SetDuration(int) override {}
  void LoadCompleted(const QString &rError) override {
    fError = rError;
    fDone = true;
    fLoop.quit();
  }

  QString fFile;
  QEventLoop &fLoop;
  QString fError;
  bool fDone = false;
};

[[noreturn]] void Fail(const QString &rMessage) {
  throw std::runtime_error(rMessage.toStdString());
}
} // namespace

tLoadedProjectC::tLoadedProjectC(const QString &rPath, const QString &rCommand, bool rStrict)
    : fCommand(rCommand), fSoundBuffer(std::make_unique<tSoundBufferC>()),
      fProject(std::make_unique<tProjectC>()) {
  registerBuiltinKinds();
  if (!QFileInfo(rPath).isFile())
    Fail(QString("cannot open project \"%1\"").arg(rPath));

  QEventLoop loop;
  bool photosDone = false;
  QObject::connect(fProject.get(), &tProjectC::OnEmptyQueue, &loop, [&] {
    photosDone = true;
    loop.quit();
  });
  // The project removes a photo's events when it fails to decode; the
  // failures arrive on this thread, after the file is read.
  QHash<QString, QString> failures;
  QObject::connect(fProject.get(), &tProjectC::OnPhotoFailed, &loop,
                   [&failures](tProjectC *, const QString &rPhoto, const QString &rError) {
                     failures.insert(rPhoto, rError);
                   });
  fProject->LoadFromFile(rPath);
  QStringList photos;
  for (int i = 0; i < fProject->Count(); ++i)
    photos << fProject->FileNameAt(i);
  photos.removeDuplicates();
  photosDone = photosDone || fProject->AllLoaded();

  const QString music = fProject->fMusicFile;
  if (music.isEmpty())
    Fail("the project names no music file");
  if (!QFileInfo(music).isFile())
    Fail(QString("cannot open music file \"%1\"").arg(music));

  // The music decodes on its own thread while the photos load on theirs.
  tMusicViewC view(music, loop);
  tLoadBufferC loader(view, *fSoundBuffer);
  QTimer timeout;
  timeout.setSingleShot(true);
  bool timedOut = false;
  QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    loop.quit();
  });
  timeout.start(cPhotoTimeoutMs);
  // The project marks its photos loaded half a second after they arrive (a
  // window's repaint rate); a render need not wait for that. Every photo in
  // the image cache, or failed, is enough.
  const auto photosIn = [&] {
    for (const QString &photo : photos)
      if (!failures.contains(photo) && !fProject->ImageCache().Contains(photo))
        return false;
    return true;
  };
  QTimer poll;
  poll.setInterval(cPhotoPollMs);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!photosDone && photosIn()) {
      photosDone = true;
      loop.quit();
    }
  });
  poll.start();
  while (!(photosDone && view.fDone) && !timedOut) {
    loop.exec();
    photosDone = photosDone || fProject->AllLoaded() || photosIn();
  }
  poll.stop();
  if (timedOut)
    Fail("timed out waiting for the project's photos");
  for (const QString &photo : photos) {
    const auto failure = failures.constFind(photo);
    if (failure == failures.cend())
      continue;
    fDropped << photo;
    PrintWarning(fCommand, QString("photo \"%1\" dropped: %2").arg(photo, *failure));
  }
  if (rStrict && !fDropped.isEmpty())
    Fail(QString("%1 of the project's photos could not be loaded (--strict)").arg(fDropped.size()));
  // Music that ends before its declared length is rendered as far as it
  // goes (the range is clamped below); anything else is an error.
  if (!view.fError.isEmpty() && loader.EndedEarly())
    PrintWarning(fCommand, view.fError);
  else if (!view.fError.isEmpty())
    Fail(QString("%1: %2").arg(music, view.fError));
  if (fSoundBuffer->FrameCount() <= 0 || fSoundBuffer->SampleRate() <= 0)
    Fail(QString("%1: no sound could be decoded").arg(music));
  fProject->fSoundBuffer = fSoundBuffer.get();
}

tLoadedProjectC::~tLoadedProjectC() {
  // The project lets go of the buffer before the buffer goes.
  fProject.reset();
  fSoundBuffer.reset();
}

int tLoadedProjectC::TrackLength() const {
  return MusicLength(*fSoundBuffer);
}

std::unique_ptr<tContentC> tLoadedProjectC::BuildContent(tContentOptions rOptions, bool rHasRange,
                                                         int rStart, int rStop) const {
  // Without a range the parameters are ignored and the project's values count. A negative start
  // becomes 0, and a stop not after the start becomes the track's end: -1 and -1 with a 180000 ms
  // track give 0..180000.
  if (!rHasRange) {
    rStart = fProject->fStart >= 0 ? fProject->fStart : 0;
    rStop = fProject->fStop > rStart ? fProject->fStop : TrackLength();
  }
  // Also reached without a range: a project start of 200000 with no stop on a 180000 ms track
  // gives 200000..180000.
  if (rStop <= rStart)
    throw std::runtime_error("the range is empty");
  // A range past the music (asked for, or a track cut short) would give
  // frames without sound.
  const int track = TrackLength();
  // For a 180000 ms track, 170000..190000 is cut to 170000..180000, while a start of 180000 or
  // more is an error. The range therefore cannot become empty by clamping.
  if (rStop > track) {
    if (rStart >= track)
      Fail(QString("the range %1..%2 ms starts after the music \"%3\" ends at %4 ms")
               .arg(rStart)
               .arg(rStop)
               .arg(fProject->fMusicFile)
               .arg(track));
    PrintWarning(fCommand, QString("the music \"%1\" ends at %2 ms, before the range %3..%4 ms "
                                   "does; the range is clamped to %3..%2 ms")
                               .arg(fProject->fMusicFile)
                               .arg(track)
                               .arg(rStart)
                               .arg(rStop));
    rStop = track;
  }
  // The leading :: selects the free function; the bare name would find this method.
  return ::BuildContent(*fProject, *fSoundBuffer, rOptions, rStart, rStop);
}
