// The window's side of the explorer's library: a downloaded track chosen
// for a new project, and closing while library downloads run.

#include "ErrorHandler.h"
#include "TMain.h"
#include "ui/explorer/TExplorerFrame.h"

void TMain::connectLibrary() {
  connect(fExplorerFrame, &TExplorerFrame::OnSelectMusicFile, this,
          [this](const QString &rMusicFile, int rID) {
            app::Guard(this, [&] { MusicSelected(rMusicFile, rID); })();
          });
}

bool TMain::libraryMayClose() {
  // Asked after the question about saving; No keeps the window and every
  // download running.
  return fExplorerFrame->CanClose();
}
