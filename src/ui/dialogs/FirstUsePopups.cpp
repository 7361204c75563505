/*
 * Decides which help tip may appear and hands it out once. Request fills a single pending slot and
 * Take empties it, marking the tip as shown. Both go through Allowed, so turning the tips off
 * between the two calls still stops a waiting one.
 */
#include "FirstUsePopups.h"

#include "project/options/Options.h"

#include <array>

namespace {
const QString cShowPopups = QStringLiteral("ShowPopups");
}

QString tFirstUsePopupsC::Text(int rKind) {
  // What each tip says must hold in this editor: a right-click on a photo
  // opens its menu, the Effects menu holds the defaults and the fades.
  static const std::array<const char *, ePopupKindCount> cTexts = {
      "Right-click this photo to open its menu: there you can give it an effect and a "
      "transition, rotate it or delete it.",
      "A photo's own effect and transition are in its menu (right-click it). The Effects menu "
      "sets the ones new photos get, and fades the whole video in or out.",
      "You have zoomed the timeline out so far that the lyrics no longer fit. Zoom in to see "
      "them again.",
      "First, pick your music here, or open a song of your own with File > Open Music File...",
      "Now drag your photos from here onto the timeline under the music, or add them with "
      "File > Add Photos...",
      "Right click the Ruler to set the start and stop points for your video.",
      "Now, click on this ruler where you want your video to start."};
  // Checked before the cast below, which would turn -1 into a huge index. The texts are indexed by
  // kind, so their order must follow tPopupKindE.
  if (rKind < 0 || rKind >= ePopupKindCount)
    return QString();
  return QString::fromLatin1(cTexts[size_t(rKind)]);
}

int tFirstUsePopupsC::FirstUseKind(bool rMusicLoaded, bool rHasPhotos) {
  if (rHasPhotos)
    return -1;
  return rMusicLoaded ? eDropPhotos : ePickMusic;
}

int tFirstUsePopupsC::FollowUp(int rClosedKind) {
  return rClosedKind == ePhotoDropped ? eConfigureEffect : -1;
}

bool tFirstUsePopupsC::ShowPopups() {
  return ReadOptionBool(cShowPopups, true);
}

void tFirstUsePopupsC::SetShowPopups(bool rShow) {
  WriteOptionBool(cShowPopups, rShow);
}

bool tFirstUsePopupsC::Allowed(int rKind) {
  return rKind >= 0 && rKind < ePopupKindCount && ShowPopups() && !IsPopupShown(rKind);
}

bool tFirstUsePopupsC::Request(int rKind, std::optional<QPoint> rPoint) {
  // A missing point is passed on as an empty target, so the kind is still recorded as the last
  // asked for.
  return Request(rKind, rPoint ? std::optional<QRect>(QRect(*rPoint, QSize(1, 1))) : std::nullopt);
}

bool tFirstUsePopupsC::Request(int rKind, std::optional<QRect> rTarget) {
  // Set before the checks, so LastKind also reports a refused request.
  fPopupKind = rKind;
  if (!rTarget || !Allowed(rKind))
    return false;
  // Replaces a tip still waiting: the latest accepted request wins.
  fPending = tPopupR{rKind, Text(rKind), rTarget->center(), *rTarget};
  return true;
}

void tFirstUsePopupsC::Drop() {
  fPending.reset();
}

std::optional<tPopupR> tFirstUsePopupsC::Take() {
  std::optional<tPopupR> popup;
  // The swap empties the slot before the check, so a tip refused here is dropped, not tried again
  // on the next tick.
  popup.swap(fPending);
  if (!popup || !Allowed(popup->fKind))
    return std::nullopt;
  SetPopupShown(popup->fKind);
  return popup;
}
