// The main window's Share: the check before a video, the upload manager's
// sign-in and details, the upload video rendered on the encoder's thread,
// its upload shown in the progress box, and the upload's record taken back
// into the project. Nothing here waits in a loop of its own: each step
// answers through the manager's signals, and the window stays disabled
// while the progress box is up.

#include "ErrorHandler.h"
#include "TMain.h"
#include "VideoJob.h"
#include "document/Document.h"

#include "online/upload/TUploadMX.h"
#include "online/upload/VideoPage.h"
#include "project/Project.h"
#include "render/content/BuildContent.h"
#include "render/content/Content.h"
#include "render/content/ContentMediaProvider.h"
#include "ui/dialogs/TProgress.h"
#include "ui/dialogs/TVideoShared.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/online/UploadHost.h"

#include <QLabel>
#include <QProgressBar>
#include <cmath>

void TMain::ShareClick() {
  Share(false);
}

void TMain::Share(bool rNoEffects) {
  // One share at a time, and none while a video is being made.
  if (fUploadManager || fVideoJob)
    return;
  // The library's preview would play over the video being made.
  fExplorerFrame->StopPreview();
  fNoEffects = rNoEffects;
  if (!CheckBeforeVideo("Share Video"))
    return;
  PauseClick();
  const tProjectC &project = Project();
  fUploadHost = std::make_shared<tUploadHostC>(this);
  fUploadManager = new TUploadMX(*fUploadHost, nullptr, this);
  THistoryC &history = fUploadManager->History;
  history.Video.description = project.fUploadDescription;
  history.Video.musicId = project.fUploadMusicID;
  history.VidId = project.fUploadVidID;
  history.Video.title = project.fUploadTitle;
  history.Video.tags = project.fUploadTags;
  history.Category = project.fUploadCategory;
  history.Video.privateFlag = project.fUploadPrivate;
  fUploadManager->MusicId = project.fMusicID;
  connect(fUploadManager, &TUploadMX::Ready, this, &TMain::MakeUploadVideo);
  connect(fUploadManager, &TUploadMX::Progress, this, &TMain::UploadProgress);
  connect(fUploadManager, &TUploadMX::ServerError, this, &TMain::UploadDone);
  connect(fUploadManager, &TUploadMX::Finished, this, &TMain::ShareFinished);
  // The progress box comes up with the first report: the sign-in and the
  // details dialogs come first, and must not sit behind it.
  fUploadManager->Execute(fExplorerFrame->SignIn());
}

void TMain::MakeUploadVideo() {
  try {
    BuildContent(fNoEffects ? tContentOptions(eNoEffects) : tContentOptions(0));
  } catch (const std::exception &e) {
    fContent.reset();
    fUploadManager->RenderFailed(QString::fromUtf8(e.what()));
    return;
  }
  std::shared_ptr<const tContentC> content = fContent;
  fContent.reset();
  auto provider = std::make_shared<tContentMediaProviderC>(*content, fSmallOverlayImg);
  fUploadJob = new tVideoJobC(content, provider, eProfileUpload, fUploadManager->LocalFile, this);
  connect(fUploadJob, &tVideoJobC::Progress, this, [this](int rPercent) {
    if (fUploadManager)
      fUploadManager->OnRenderProgress(100, rPercent);
  });
  connect(fUploadJob, &tVideoJobC::Finished, this, [this](const QString &rError, bool rCancelled) {
    tVideoJobC *job = fUploadJob;
    fUploadJob = nullptr;
    if (job) {
      job->CancelAndWait(); // the thread has sent its last word; join it
      job->deleteLater();
    }
    if (!fUploadManager)
      return;
    if (rError.isEmpty() && !rCancelled)
      fUploadManager->PostAndUpload();
    else
      fUploadManager->RenderFailed(rCancelled ? QString() : rError);
  });
  UploadProgress(0, 100, 0, "Rendering::");
  fUploadJob->Start();
}

void TMain::UploadProgress(int rKind, qint64 rTotal, qint64 rPosition, const QString &rText) {
  if (rKind == 1 && rPosition >= rTotal) {
    UploadDone();
    return;
  }
  const int percent = rTotal > 0 ? int(std::lround(double(rPosition) / rTotal * 100)) : 0;
  setEnabled(false);
  fProgressBar->setValue(percent);
  fProgressBar->show();
  fStepLbl->setText(rText);
  if (!fProgress->isVisible())
    fProgress->show();
  fProgress->SetStep(rKind == 0 ? "Making movie" : "Uploading movie");
  fProgress->SetPosition(percent);
}

void TMain::UploadDone() {
  fProgressBar->hide();
  fStepLbl->clear();
  fProgress->hide();
  setEnabled(true);
}

void TMain::CancelShare() {
  if (!fUploadManager)
    return;
  if (fUploadJob)
    fUploadJob->Cancel();
  else
    fUploadManager->Stop();
}

void TMain::ShareFinished(int rResult, const QString &rError) {
  TUploadMX *manager = fUploadManager;
  fUploadManager = nullptr;
  UploadDone();
  if (rError.isEmpty() && rResult == TUploadMX::kOk) {
    // The record goes back into the project; a new video id is a change
    // that the next save stores.
    const THistoryC history = manager->History;
    if (history.VidId != Project().fUploadVidID)
      fDocument->Apply("Share Video", [history](tProjectC &rProject) {
        rProject.fUploadDescription = history.Video.description;
        rProject.fUploadMusicID = history.Video.musicId;
        rProject.fUploadVidID = history.VidId;
        rProject.fUploadTitle = history.Video.title;
        rProject.fUploadTags = history.Video.tags;
        rProject.fUploadPrivate = history.Video.privateFlag;
        rProject.fUploadCategory = history.Category;
      });
  }
  const QString page = rError.isEmpty() && rResult == TUploadMX::kOk
                           ? VideoPageAddress(manager->PostResult.url, manager->History.VidId)
                           : QString();
  manager->deleteLater();
  Refresh();
  if (!rError.isEmpty())
    app::ShowErrorMessage(this, rError);
  if (!page.isEmpty()) {
    if (!fVideoShared) {
      fVideoShared = new TVideoShared(this);
      fVideoShared->setObjectName("TVideoShared");
    }
    fVideoShared->ShowFor(page);
  }
}
