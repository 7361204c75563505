// The window's side of the new-project wizard: running it over the window's
// project, and what its result means for the options and the views.

#include "ErrorHandler.h"
#include "TMain.h"
#include "document/Document.h"
#include "online/downloads/LibraryLists.h"
#include "project/Event.h"
#include "project/Project.h"
#include "project/options/Options.h"
#include "ui/DialogService.h"
#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/wizard/TBuildWizard.h"

#include <QEventLoop>
#include <QTimer>
#include <QTreeWidget>

int TMain::RunWizard(const QString &rTitle, int rFirstPage, int rLastPage) {
  PauseClick();
  fExplorerFrame->StopPreview();
  TBuildWizard wizard(this);
  fWizard = &wizard;
  wizard.fOnShare = [this](bool rNoEffects) { Share(rNoEffects); };
  wizard.fOnClose = [this] { fExplorerFrame->StopPreview(); };
  // Finishing with "Turn off effects": the photos keep their texts only.
  wizard.fOnFinish = [this](bool rNoEffects) {
    if (!rNoEffects)
      return;
    fDocument->Apply("Turn off effects", [](tProjectC &rProject) {
      for (int i = 0; i < rProject.Count(); ++i) {
        tEventC *event = rProject.EventAt(i);
        event->SetEffect(nullptr);
        event->SetTransition(nullptr);
      }
    });
    RefreshStates();
  };
  wizard.fOnLeavePage = [this, &wizard](int rPage, bool rForward) {
    return rPage != ui::tWizardFlowC::eMusic || !rForward || wizardTakeMusic(wizard);
  };
  // The music page shows the library's categories, tracks and preview.
  fExplorerFrame->AttachWizard(
      {wizard.fmusictree, wizard.fMusic, wizard.MainPause, wizard.MainProg, wizard.fdescription});
  const int result = wizard.Run(rTitle, rFirstPage, rLastPage);
  fExplorerFrame->DetachWizard();
  fWizard = nullptr;
  return result;
}

void TMain::NewProjectWizard() {
  const int result = RunWizard("New Project", -1, -1);
  if (result == ui::tWizardFlowC::eNoMore) {
    WriteOptionBool("DisableWizard", true);
    return;
  }
  // The wizard may have moved the project's end; the views follow it as part
  // of the wizard's work, not as an edit of their own.
  const int stop = Project().fStop;
  if (stop > 0)
    fDocument->Settle([&] {
      fGraphicSound->SetStopTime(stop);
      fScaleRuler->SetStopTime(stop);
      fPhotoTimeline->SetStopTime(stop);
    });
  if (result != ui::tWizardFlowC::eCancelled)
    WriteOptionBool("DisableWizard", false);
  RefreshStates();
}

void TMain::SetEffectsClick() {
  RunWizard("Change Project", ui::tWizardFlowC::eEffects, ui::tWizardFlowC::eEffects);
  RefreshStates();
}

bool TMain::wizardTakeMusic(TBuildWizard &rWizard) {
  const QTreeWidgetItem *item = rWizard.fMusic->currentItem();
  const QList<tGroupX> &tracks = fExplorerFrame->WizardTracks();
  const int at = item ? item->data(0, Qt::UserRole).toInt() : -1;
  if (at < 0 || at >= tracks.size())
    return false;
  // A copy: the listing may change while the download window runs.
  const MusicType track = tracks[at].Track;
  if (!fExplorerFrame->DownloadForWizard(track))
    return false;
  const std::optional<QString> file = TrackFile(track.id);
  if (!file) {
    ui::tDialogServiceC::Ask(&rWizard, "Failed to open file, Please try your file again!",
                             tMessageButtonsE::eOk, tMessageIconE::eWarning, "Vantorel File Error");
    return false;
  }
  fExplorerFrame->StopPreview();
  ChangeMusic(*file, track.id);
  // The load ends with the music in, or without it (the file would not open
  // or decode: the project lets go of it). The wizard takes no input
  // meanwhile, so Next cannot be pressed twice.
  const auto ended = [&] { return fMusicLoaded || Project().fMusicFile != *file; };
  if (!ended()) {
    rWizard.setEnabled(false);
    QEventLoop wait;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &wait, [&] {
      if (ended())
        wait.quit();
    });
    poll.start(20);
    wait.exec();
    rWizard.setEnabled(true);
  }
  return fMusicLoaded && Project().fMusicFile == *file;
}
