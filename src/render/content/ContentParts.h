#pragma once
// The parts BuildContent is made of. Internal to render/content.

#include "project/Project.h"
#include "project/kinds/Kinds.h"
#include "render/content/ContentOptions.h"

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class tContentC;
class tProjectC;
class tSoundBufferC;

namespace content_parts {

struct tVideoFormatR {
  int fRate = 15, fWidth = 360, fHeight = 270;
};
tVideoFormatR VideoFormatFor(tContentOptions rOptions);

// What one event contributes, copied out of the project so that the producers
// are built without holding the project's lock. The kinds are clones: the
// window thread may edit or free the event's own ones meanwhile.
struct tEventCopyR {
  int fTime = 0;
  int fNextTime = 0; // the next event's time, or the range's stop
  QImage fPhoto;     // as the project holds it, turned
  std::shared_ptr<const tEffectC> fEffect;
  std::shared_ptr<const tTransitionC> fTransition;
  std::shared_ptr<const tOverlayC> fOverlay;
};

struct tProjectCopyR {
  std::vector<tEventCopyR> fEvents; // only those that overlap the range, in time order
  bool fFadeIn = false, fFadeOut = false;
  tProjectC::tCaptionsR fCaptions;
  QString fLyricsFile;
};
// Takes the project's lock only to copy: the photos are fetched (decoded from
// the cache) between its two short holds.
tProjectCopyR CopyProject(const tProjectC &rProject, int rStart, int rStop,
                          const tVideoFormatR &rFormat, bool rWithKinds);

// Adds the frame and transition producers of content times 0..rStop - rStart.
void AddFrames(tContentC &rContent, const tProjectCopyR &rCopy, const tVideoFormatR &rFormat,
               tContentOptions rOptions, int rStart, int rStop);

// Sets the karaoke captions when the project (or rOptions) asks for them and
// its lyrics file reads; a file that does not read leaves the video without
// them, as the editor shows the music without lyrics.
void AddCaptions(tContentC &rContent, const tProjectCopyR &rCopy, const tVideoFormatR &rFormat,
                 tContentOptions rOptions, int rStart);

// Sets the sound format and adds the sound producers (with the fades).
void AddSound(tContentC &rContent, const tProjectCopyR &rCopy, tSoundBufferC &rSoundBuffer,
              int rStart, int rStop);

} // namespace content_parts
