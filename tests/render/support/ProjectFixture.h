#pragma once
// A real project for building contents: photos written as JPEG files into a
// temporary folder and loaded through the project's own image loader, and a
// real sound buffer holding generated PCM (see SoundFixture.h).

#include "project/Project.h"
#include "project/kinds/KindRegistry.h"
#include "render/kinds/RegisterKinds.h"
#include "support/SoundFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

class tProjectFixtureC {
public:
  explicit tProjectFixtureC(int rSampleRate = 8000, int rChannels = 2, int rSeconds = 12)
      : fSound(rSampleRate, rChannels, 16, rSampleRate * rSeconds) {
    registerBuiltinKinds();
    fProject.fSoundBuffer = fSound.Buffer();
    fProject.fFadeIn = false;
    fProject.fFadeOut = false;
  }

  // A photo of one flat colour (a JPEG of rWidth x rHeight) shown from rTime.
  tEventC *AddPhoto(int rTime, QRgb rColour, int rWidth = 400, int rHeight = 300) {
    QImage photo(rWidth, rHeight, QImage::Format_RGB32);
    photo.fill(rColour);
    return AddPhoto(rTime, photo);
  }
  // The file is written before the event exists: the loader starts on it at
  // once, and must never see it half-written.
  tEventC *AddPhoto(int rTime, const QImage &rPhoto) {
    const QString path = fPhotos.filePath(QString("photo%1.jpg").arg(fNext++));
    rPhoto.save(path, "JPG", 98);
    auto *event = new tEventC;
    event->fFileName = path;
    fProject.AddEvent(rTime, event);
    return fProject.EventAtTime(rTime);
  }

  static std::unique_ptr<tTransitionC> Transition(const char *rType) {
    const tTransitionClassR *c = FindTransitionClass(rType);
    return c ? c->fCreate() : nullptr;
  }

  // Runs the event loop until every photo is loaded (at most 20 s).
  bool WaitLoaded() {
    QDeadlineTimer deadline(20000);
    while (!fProject.AllLoaded() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::msleep(5);
    }
    return fProject.AllLoaded();
  }

  tSoundFixtureC fSound;
  QTemporaryDir fPhotos;
  tProjectC fProject;

private:
  int fNext = 0;
};
