#pragma once
// The first-use help pop-ups: seven tips, each shown once, in a balloon
// that points at a spot of the window. This class holds the rules, without
// widgets: asking for a kind makes it pending at a screen point unless the
// pop-ups are off ("ShowPopups") or that kind was shown before ("Popup-n");
// the window's 500 ms tick takes the pending one, which marks it shown.

#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

enum tPopupKindE {
  ePhotoDropped = 0,    // a photo was dropped: effects are on the right click
  eConfigureEffect = 1, // the balloon of kind 0 was closed
  eLyricsVanished = 2,  // the waveform view can no longer fit the lyrics
  ePickMusic = 3,       // the first-use timer, no music yet
  eDropPhotos = 4,      // the first-use timer, music but no photos
  eSetStartStop = 5,    // the music finished loading while the photos were in
  eClickStart = 6,      // "Set Start" was pressed
  ePopupKindCount = 7
};

struct tPopupR {
  int fKind = -1;
  QString fText;
  QPoint fPoint; // screen coordinates: the target's centre
  QRect fTarget; // screen coordinates: what the tip is about
};

class tFirstUsePopupsC {
public:
  // The tip of a kind; empty for a kind out of range.
  static QString Text(int rKind);
  // What the first-use timer asks for: ePickMusic without music, eDropPhotos
  // with music but no photos, -1 once the project has photos (the timer then
  // stops).
  static int FirstUseKind(bool rMusicLoaded, bool rHasPhotos);
  // The kind asked for when a balloon of rClosedKind is closed, or -1.
  static int FollowUp(int rClosedKind);

  // The option "ShowPopups" (on when absent), toggled by "Popup Assistance".
  static bool ShowPopups();
  static void SetShowPopups(bool rShow);

  // Records rKind as the last asked for, and makes it pending at rPoint
  // when pop-ups are on, the kind has not been shown and there is a point
  // (kind 0 has none while no photo is selected), the balloon going beside
  // rTarget. A refused request leaves
  // a pending one as it was. True when rKind is now pending.
  bool Request(int rKind, std::optional<QRect> rTarget);
  // A target of one point.
  bool Request(int rKind, std::optional<QPoint> rPoint);
  // Forgets the pending pop-up without marking it shown (another project).
  void Drop();
  // The tick: the pending pop-up, now no longer pending and marked shown;
  // nothing when none is pending, or when the pop-ups were turned off or
  // the kind was shown since it was asked for.
  std::optional<tPopupR> Take();

  bool IsPending() const { return fPending.has_value(); }
  int LastKind() const { return fPopupKind; }

private:
  static bool Allowed(int rKind);

  int fPopupKind = -1;
  std::optional<tPopupR> fPending;
};
