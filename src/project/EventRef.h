#pragma once
// A handle on one event of a project: the project and the event's id, looked
// up at each use. Whatever outlives a turn of the event loop (a menu, a
// prompt, a settings frame) keeps this instead of the event, because the
// project may free the event meanwhile (a photo that fails to decode).

#include <QPointer>

class tEventC;
class tProjectC;

struct tEventRefR {
  QPointer<tProjectC> fProject;
  int fId = 0;

  tEventRefR() = default;
  tEventRefR(tProjectC *rProject, int rId);
  // The handle of an event its project holds; an empty handle for an event
  // that belongs to no project.
  static tEventRefR Of(const tEventC *rEvent);

  // The event, or nullptr once it (or its project) is gone. Window thread;
  // the pointer holds until the project is next edited or the event loop
  // turns (see tProjectC::FindEvent).
  tEventC *Get() const;
};
