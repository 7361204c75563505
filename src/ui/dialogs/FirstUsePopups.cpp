/*
 * Decides which tip may appear and hands it over in two steps: Request stores a tip with its text
 * and point, and Take later removes it and marks it shown. Both go through Allowed, so the option
 * and the shown marks are read afresh each time.
 */
#include "FirstUsePopups.h"

#include "project/options/Options.h"

#include <array>

namespace {
const QString cShowPopups = QStringLiteral("ShowPopups");
}

QString tFirstUsePopupsC::Text(int rKind) {
  // The order must match tPopupKindE, because the kind is the index.
  static const std::array<const char *, ePopupKindCount> cTexts = {
      "Right click on your picture to add effects.",
      "Right click again to configure your effect.  You can also add and configure effects using "
      "the Effects menu in the toolbar.",
      "You have scaled your timeline so far that your lyrics have vanished.  Scale back to view "
      "lyrics.",
      "First, use the music explorer to pick your music and get started",
      "Now use the photo explorer to drag and drop your photos onto the music timeline.",
      "Right click the Ruler to set the start and stop points for your video.",
      "Now, click on this ruler where you want your video to start."};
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
  // Recorded before the checks, so LastKind also reports a refused request.
  fPopupKind = rKind;
  if (!rPoint || !Allowed(rKind))
    return false;
  // A newer accepted request replaces one still waiting; there is no queue.
  fPending = tPopupR{rKind, Text(rKind), *rPoint};
  return true;
}

std::optional<tPopupR> tFirstUsePopupsC::Take() {
  std::optional<tPopupR> popup;
  // The swap empties fPending before the check, so a tip that is no longer allowed is dropped and
  // not tried again on the next call.
  popup.swap(fPending);
  if (!popup || !Allowed(popup->fKind))
    return std::nullopt;
  SetPopupShown(popup->fKind);
  return popup;
}
