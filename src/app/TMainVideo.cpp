// The main window's preview and video commands.

#include "TMain.h"
#include "VideoJob.h"
#include "document/Document.h"
#include "ui/explorer/TExplorerFrame.h"

#include "ui/DialogService.h"
#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/dialogs/LastFolders.h"
#include "ui/dialogs/TAbout.h"
#include "ui/dialogs/TProgress.h"
#include "ui/dialogs/TVideoReady.h"
#include "ui/preview/TPreview.h"

#include "output/VideoProfile.h"
#include "project/ProgramFolder.h"
#include "project/Project.h"
#include "project/options/Options.h"
#include "project/paths/NativePaths.h"
#include "render/content/BuildContent.h"
#include "render/content/Content.h"
#include "render/content/ContentMediaProvider.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <iterator>

namespace {
// Each entry is a label and its pattern with a bar between them, and a further bar separates the
// entries.
const QString cVideoFilter = "Windows Media Video (*.wmv)|*.wmv|MPEG-4 Video (*.mp4)|*.mp4|"
                             "Any File (*.*)|*.*";

// The profiles "Make Local Video..." offers, as the save dialog lists them.
struct tLocalProfileR {
  tVideoProfileE fProfile;
  const char *fCaption;
  tContentOptionE fSize; // the content's size option
};
constexpr tLocalProfileR cLocalProfiles[] = {
    {eProfileLocal, "Standard 640 x 480", eLarge},
    {eProfileHd, "HD 1280 x 720", eHd},
    {eProfileFullHd, "Full HD 1920 x 1080", eFullHd},
    {eProfilePortrait, "Portrait 1080 x 1920", ePortrait},
    {eProfileSquare, "Square 1080 x 1080", eSquare},
};

// The remembered profile of local videos (the standard one until another
// was chosen).
const tLocalProfileR &LocalProfile() {
  tVideoProfileE profile = eProfileLocal;
  VideoProfileByName(ReadOptionString("VideoProfile"), profile);
  for (const tLocalProfileR &entry : cLocalProfiles)
    if (entry.fProfile == profile)
      return entry;
  return cLocalProfiles[0];
}

// A provider that keeps its content alive: the preview window and a video
// job may hold the provider after the window let go of the content.
class tOwningProviderC final : public tContentMediaProviderC {
public:
  // The base is initialised before fContent, so *rContent is read while the parameter still holds
  // the content; the move that empties it comes after.
  tOwningProviderC(std::shared_ptr<const tContentC> rContent, const QImage &rOverlay)
      : tContentMediaProviderC(*rContent, rOverlay), fContent(std::move(rContent)) {}

private:
  std::shared_ptr<const tContentC> fContent;
};
} // namespace

// An empty project is refused outright, while a gap before the first photo is only questioned and
// Yes lets the action go on. rAction is put into both messages, so it has to read well after "can"
// and "to".
bool TMain::CheckBeforeVideo(const QString &rAction) {
  const tProjectC &project = Project();
  if (project.Count() == 0) {
    ui::tDialogServiceC::Message(
        this, "You must add photos to your project before you can " + rAction +
                  ". Select the \"Choose Pictures\" tab in the bottom window, navigate to your "
                  "pictures and drag and drop them onto the time line at the location where "
                  "you'd like them to appear in your video.");
    return false;
  }
  // TimeAt(0) relies on the count check above, which guarantees a first photo. With the start at 0
  // and the first photo at 3000 the question appears; with the start at 3000 it does not.
  if (fPhotoTimeline->StartTime() < project.TimeAt(0)) {
    return ui::tDialogServiceC::Ask(
               this,
               "You have not placed a picture at the start of your video. You can either "
               "adjust your start position using the \"Set Start\" button above, or use the "
               "scroll bar below the timeline to position the timeline at the start of the "
               "video and drag and then drop pictures from the \"Choose Pictures\" view onto "
               "the timeline where the green start marker appears. Would you like to continue "
               "to " +
                   rAction + " anyway?",
               false) == ui::tAnswerE::eYes;
  }
  return true;
}

void TMain::BuildContent(tContentOptions rOptions) {
  // The window's share of the old content goes first, so it does not keep that content in memory
  // while the new one is built.
  fContent.reset();
  fContent = ::BuildContent(Project(), fGraphicSound->SoundBuffer(), rOptions,
                            fPhotoTimeline->StartTime(), fPhotoTimeline->StopTime());
  // A random movement is drawn at its first use and kept in the project, so
  // that the saved file plays it again: the project changed.
  fDocument->Amend();
}

void TMain::PreviewClick() {
  if (!CheckBeforeVideo("Preview Video"))
    return;
  PauseClick();
  fExplorerFrame->StopPreview();
  // The chosen profile's proportions at preview size, letterboxed by the
  // preview; the logo belongs to the standard size only.
  const tLocalProfileR &profile = LocalProfile();
  BuildContent(eFast | profile.fSize);
  fPreview->Open(std::make_shared<tOwningProviderC>(
      fContent, profile.fProfile == eProfileLocal ? fLargeOverlayImg : QImage()));
  fContent.reset();
  fPreview->exec();
}

QString TMain::SuggestedVideoPath() const {
  // The video takes the project's name beside it; an unsaved project's, or
  // one kept in the program's data folder (the sample), goes where videos
  // went last, else into the system's videos folder.
  const QString project = fDocument->FileName();
  const QFileInfo info(project);
  const QString name = project.isEmpty() ? QStringLiteral("My Video") : info.completeBaseName();
  const QString folder = ui::tLastFoldersC::StartFolder(
      ui::tFolderKindE::eVideos, project.isEmpty() ? QString() : info.absolutePath());
  return QDir(folder).filePath(name);
}

void TMain::MakeLocalVideoClick() {
  if (!CheckBeforeVideo("Make Local Video"))
    return;
  // The profile beside the file type; the H.264 ones write MP4.
  ui::tSaveChoiceR choice;
  choice.fCaption = "Profile";
  choice.fHint = "The video's size and shape: standard, HD, full HD, portrait or square";
  for (const tLocalProfileR &entry : cLocalProfiles) {
    choice.fItems << entry.fCaption;
    choice.fExtensions << (VideoProfile(entry.fProfile).fH264 ? "mp4" : "");
    if (&entry == &LocalProfile())
      choice.fIndex = int(choice.fItems.size()) - 1;
  }
  const QString name =
      ui::tDialogServiceC::SaveFile(this, "Make Local Video", cVideoFilter, "wmv",
                                    ui::tFolderKindE::eVideos, SuggestedVideoPath(), &choice);
  if (name.isEmpty())
    return;
  const tLocalProfileR &chosen =
      cLocalProfiles[std::clamp<qsizetype>(choice.fIndex, 0, std::size(cLocalProfiles) - 1)];
  WriteOptionString("VideoProfile", VideoProfile(chosen.fProfile).fName);
  MakeVideo(chosen.fProfile, name);
}

void TMain::MakeUploadVideoClick() {
  const QString name =
      ui::tDialogServiceC::SaveFile(this, "Make Upload Video", cVideoFilter, "wmv",
                                    ui::tFolderKindE::eVideos, SuggestedVideoPath());
  if (name.isEmpty())
    return;
  MakeVideo(eProfileUpload, name);
}

void TMain::MakeVideo(bool rUseLocal, const QString &rFileName) {
  MakeVideo(rUseLocal ? eProfileLocal : eProfileUpload, rFileName);
}

void TMain::MakeVideo(tVideoProfileE rProfile, const QString &rFileName) {
  if (fVideoJob)
    return;
  PauseClick();
  tContentOptions size = 0;
  for (const tLocalProfileR &entry : cLocalProfiles)
    if (entry.fProfile == rProfile)
      size = entry.fSize;
  BuildContent(size);
  const QString path = QDir(ProgramFolder()).absoluteFilePath(rFileName);
  const QImage overlay = rProfile == eProfileLocal    ? fLargeOverlayImg
                         : rProfile == eProfileUpload ? fSmallOverlayImg
                                                      : QImage();
  auto provider = std::make_shared<tOwningProviderC>(fContent, overlay);
  fContent.reset();
  fVideoFileName = path;
  fVideoJob = new tVideoJobC(nullptr, provider, rProfile, path, this);
  connect(fVideoJob, &tVideoJobC::Progress, this,
          [this](int rPercent) { VideoProgress(rPercent); });
  connect(fVideoJob, &tVideoJobC::Finished, this,
          [this](const QString &rError, bool rCancelled) { VideoDone(rError, rCancelled); });
  fStepLbl->setText("Making movie");
  fProgressBar->setValue(0);
  fProgressBar->show();
  fProgress->show();
  fProgress->SetStep("Making movie");
  // The window waits for the video; the progress box, a window of its own,
  // keeps its Cancel.
  setEnabled(false);
  fVideoJob->Start();
}

void TMain::VideoProgress(int rPercent) {
  fProgressBar->setValue(rPercent);
  // The bar disappears at 100 percent although the job may still be finishing; VideoDone does the
  // rest of the tidying.
  fProgressBar->setVisible(rPercent < 100);
  fStepLbl->setText("Making movie");
  fProgress->SetPosition(rPercent);
}

// This only asks. The window stays disabled and the job stays set until Finished arrives and
// VideoDone runs.
void TMain::CancelVideo() {
  if (fVideoJob)
    fVideoJob->Cancel();
}

void TMain::VideoDone(const QString &rError, bool rCancelled) {
  tVideoJobC *job = fVideoJob;
  fVideoJob = nullptr;
  if (job) {
    job->CancelAndWait(); // the thread has sent its last word; join it
    job->deleteLater();
  }
  const qint64 took = fProgress->Elapsed();
  fProgressBar->hide();
  fStepLbl->clear();
  fProgress->hide();
  setEnabled(true);
  Refresh();
  const QString fileName = fVideoFileName;
  fVideoFileName.clear();
  if (rError.isEmpty() && !rCancelled) {
    if (!fVideoReady) {
      fVideoReady = new TVideoReady(this);
      fVideoReady->setObjectName("TVideoReady");
    }
    fVideoReady->ShowFor(fileName, took);
  }
  emit VideoFinished(fileName, rError, rCancelled);
  if (!rError.isEmpty())
    ui::tDialogServiceC::Message(this, rError);
}

void TMain::AboutClick() {
  fAbout->exec();
}
