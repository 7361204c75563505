#pragma once
// Loading a project the way the editor does before it builds a content:
// read the file, wait until every photo is in the image cache, decode the
// music into a sound buffer and lend that buffer to the project.

#include "project/Project.h"
#include "render/content/ContentOptions.h"

#include <QString>
#include <QStringList>
#include <memory>

class tContentC;
class tProjectC;
class tSoundBufferC;

class tLoadedProjectC {
public:
  // Needs a running Q(Gui)Application (the photo and music completions
  // arrive through the event loop). Throws std::runtime_error with the
  // message to show when the project, a photo queue or the music cannot be
  // loaded. Each photo that cannot be decoded is dropped from the project
  // with one warning line on stderr, prefixed by rCommand; with rStrict a
  // dropped photo is an error instead.
  tLoadedProjectC(const QString &rPath, const QString &rCommand, bool rStrict);
  ~tLoadedProjectC();
  tLoadedProjectC(const tLoadedProjectC &) = delete;
  tLoadedProjectC &operator=(const tLoadedProjectC &) = delete;

  tProjectC &Project() const { return *fProject; }
  tSoundBufferC &SoundBuffer() const { return *fSoundBuffer; }
  // The decoded track's length in whole ms: the end of every content built.
  int TrackLength() const;
  // The photos dropped because they could not be decoded, in the order of
  // their first event.
  const QStringList &Dropped() const { return fDropped; }
  // Builds the content over rStart..rStop, or, without a range, over the
  // project's start and stop (where unset, 0 and the track's length). A
  // range that runs past the end of the music is clamped to it, with a
  // warning. Throws when the range is empty or starts after the music ends.
  std::unique_ptr<tContentC> BuildContent(tContentOptions rOptions, bool rHasRange, int rStart,
                                          int rStop) const;

private:
  QString fCommand;
  QStringList fDropped;
  // The buffer outlives the project, which refers to it.
  std::unique_ptr<tSoundBufferC> fSoundBuffer;
  std::unique_ptr<tProjectC> fProject;
};
