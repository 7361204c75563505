// The window's side of the new-project wizard: running it over the window's
// project, and what its result means for the options and the views.

#include "ErrorHandler.h"
#include "TMain.h"
#include "document/Document.h"
#include "project/Project.h"
#include "project/options/Options.h"
#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/wizard/TBuildWizard.h"

int TMain::RunWizard(const QString &rTitle, int rFirstPage, int rLastPage) {
  PauseClick();
  fExplorerFrame->StopPreview();
  TBuildWizard wizard(this);
  fWizard = &wizard;
  wizard.fOnShare = [this](bool rNoEffects) { Share(rNoEffects); };
  wizard.fOnClose = [this] { fExplorerFrame->StopPreview(); };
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
