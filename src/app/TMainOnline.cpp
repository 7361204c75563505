// The main window's side of the online service: the update check at start.
// It runs in the background; the window is usable meanwhile, and a check
// that fails says nothing.

#include "TMain.h"

#include "online/ServiceSettings.h"
#include "online/SignIn.h"
#include "project/options/Options.h"
#include "ui/DialogService.h"
#include "ui/explorer/TExplorerFrame.h"

void TMain::CheckForUpdate() {
  tVnCallC *call =
      fExplorerFrame->SignIn().Port().CheckUpdate("vantorel", GetVersionString(), this);
  connect(call, &tVnCallC::Finished, this, [this](tVnCallC *rCall) {
    const VersionType version = rCall->Result<VersionType>();
    UpdateAnswered(version.updateAvailable, version.updateVersion);
  });
}

void TMain::UpdateAnswered(int rLevel, const QString &rVersion) {
  const char *how = nullptr;
  switch (rLevel) {
  case 3:
    how = "), you must upgrade now at ";
    break;
  case 2:
    how = "), it is highly recommended that upgrade now at ";
    break;
  case 1:
    how = "), you may upgrade now at ";
    break;
  default:
    return;
  }
  ui::tDialogServiceC::Message(this, "A new version of Vantorel is available (" + rVersion + how +
                                         ServicePageUrl("/download").toString());
  // A required upgrade ends the program once the message was read.
  if (rLevel == 3)
    close();
}
