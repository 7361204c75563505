#pragma once
// One photo on the timeline: shown from fTime until the next event's time,
// with an optional effect, a transition into it and an overlay.

#include "kinds/Kinds.h"

#include <QString>
#include <memory>

class tProjectC;

enum class tEventKindE { ePhoto = 0, eVideo = 1 };

class tEventC {
public:
  tEventC();
  ~tEventC();
  tEventC(const tEventC &) = delete;
  tEventC &operator=(const tEventC &) = delete;

  tEventKindE fKind = tEventKindE::ePhoto;
  QString fFileName;
  int fTime = 0;
  tProjectC *fProject = nullptr;
  int fRotate = 0; // quarter turns clockwise, 0..3 (a file may hold -1: unturned)
  bool fLoaded = false;
  bool fNew = true;

  // The event's handle within its project: given when the project adds it,
  // unique for the project's life and never given again, 0 before. Menus,
  // prompts and frames keep it instead of the event and ask the project's
  // FindEvent at use, since the project may free the event meanwhile.
  int Id() const { return fId; }

  tEffectC *Effect() const { return fEffect.get(); }
  tTransitionC *Transition() const { return fTransition.get(); }
  tOverlayC *Overlay() const { return fOverlay.get(); }
  // Each setter frees the object held before and sets the back reference.
  void SetEffect(std::unique_ptr<tEffectC> rEffect);
  void SetTransition(std::unique_ptr<tTransitionC> rTransition);
  void SetOverlay(std::unique_ptr<tOverlayC> rOverlay);

  void Rotate();
  int PhotoWidth() const;
  int PhotoHeight() const;

private:
  friend class tProjectC;
  int fId = 0;
  std::unique_ptr<tEffectC> fEffect;
  std::unique_ptr<tTransitionC> fTransition;
  std::unique_ptr<tOverlayC> fOverlay;
};
