// The main window's project and music commands: new, open, save, choosing
// music, and the completion of loading.

#include "TMain.h"

#include "ui/DialogService.h"
#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/dialogs/TLoading.h"
#include "ui/explorer/TExplorerFrame.h"

#include "media/BeatMap.h"
#include "media/TrackFiles.h"
#include "output/audio/AudioPlayer.h"
#include "project/ProgramFolder.h"
#include "project/Project.h"
#include "project/options/Options.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {
const QString cProjectFilter = "Corvesta Project File (*.cpf)|*.cpf|Any File (*.*)|*.*";
const QString cMusicFilter = "Music Files (*.mp3, *.wma, *.wav)|*.mp3;*.wma;*.wav";
} // namespace

QString TMain::ProjectDirectory() const {
  // The dialogs start in the program's folder until one was used.
  return fFileName.isEmpty() ? ProgramFolder() : QFileInfo(fFileName).absolutePath();
}

void TMain::ResetRuler() {
  fScaleRuler->ClearAll();
  fScaleRuler->SetTimeOffset(0);
}

void TMain::NewProject() {
  // The player reads the waveform's sound, which is about to go.
  fPlayer.reset();
  fPlaying = false;
  fProgressTimer->stop();
  ResetRuler();
  Project().fSoundBuffer = nullptr;
  fPhotoTimeline->ClearAll();
  fGraphicSound->SetActive(false);
  fMusicLoaded = false;
  fPhotosLoaded = true;
  fFileName.clear();
  fFromTemplate = false;
  fFadeInItem->setChecked(Project().fFadeIn);
  fFadeOutItem->setChecked(Project().fFadeOut);
  fSaveRelativeItem->setChecked(false);
  fScrollBar->setValue(0);
  fUploadInfo = {};
  fPendingDefaults.Clear();
  fFailedPhotos.clear();
  // A project the person opened or began in the first moments stays: start-up
  // would reopen its own project over it.
  fLoadTimer->stop();
  // Clearing reports changes; an empty project has nothing to save.
  fChanged = false;
  HistoryReset(true);
}

void TMain::NewClick(bool rWithWizard) {
  if (!AskToSave())
    return;
  fChanged = false;
  NewProject();
  if (ReadOptionBool("DisableWizard", false) && !rWithWizard)
    return;
  // The new-project wizard runs here once the editor has it; until then New
  // leaves the empty project.
}

bool TMain::LoadMusic() {
  tProjectC &project = Project();
  if (!project.fMusicFile.isEmpty()) {
    fGraphicSound->SetActive(false);
    if (!project.fLyricsFile.isEmpty() && QFileInfo::exists(project.fLyricsFile)) {
      fGraphicSound->SetKMLFilename(project.fLyricsFile);
      fGraphicSound->SetShowLyrics(true);
    } else {
      fGraphicSound->SetKMLFilename({});
      fGraphicSound->SetShowLyrics(false);
    }
    if (!QFileInfo::exists(project.fMusicFile)) {
      const QString music = project.fMusicFile;
      ui::tDialogServiceC::Message(this, QString("Cannot find music file \"%1\".").arg(music));
      NewProject();
      return false;
    }
    fGraphicSound->SetFilename(project.fMusicFile);
    fGraphicSound->SetActive(true);
  }
  if (!project.fMapFile.isEmpty() && QFileInfo::exists(project.fMapFile)) {
    LoadBeatMap(project.fMapFile, fScaleRuler->Markers());
    fScaleRuler->update();
    if (!fScaleRuler->Markers().Contains(0))
      fScaleRuler->Markers().Add(0, 0);
    fGraphicSound->SetMarkers(&fScaleRuler->Markers());
    fGraphicSound->SetShowMarkers(true);
  }
  return true;
}

void TMain::MusicSelected(const QString &rPath, int rID) {
  if (!AskToSave())
    return;
  NewProject();
  StartMusic(rPath, rID);
}

void TMain::ChangeMusic(const QString &rPath, int rID) {
  tProjectC &project = Project();
  if (rID == project.fMusicID)
    return;
  fPlayer.reset();
  fPlaying = false;
  ResetRuler();
  project.fSoundBuffer = nullptr;
  fGraphicSound->SetActive(false);
  fMusicLoaded = false;
  fPhotosLoaded = true;
  fFileName.clear();
  fSaveRelativeItem->setChecked(false);
  fScrollBar->setValue(0);
  Refresh();
  StartMusic(rPath, rID);
}

void TMain::StartMusic(const QString &rPath, int rID) {
  tProjectC &project = Project();
  project.fMusicFile = rPath;
  project.fMusicID = rID;
  FindTrackFiles(rPath, project);
  if (LoadMusic()) {
    // Undo does not reach behind a change of music.
    HistoryReset(false);
    fChanged = true;
    Refresh();
    ShowLoadingBox();
  }
}

void TMain::OpenProject(const QString &rPath, bool rRemember) {
  NewProject();
  fFileName = rPath;
  fMusicLoaded = false;
  fPhotosLoaded = false;
  tProjectC &project = Project();
  try {
    project.LoadFromFile(rPath);
  } catch (...) {
    // A file that cannot be read leaves an empty project, not half of one.
    NewProject();
    throw;
  }
  fPhotosLoaded = project.Count() == 0 || project.AllLoaded();
  fFadeInItem->setChecked(project.fFadeIn);
  fFadeOutItem->setChecked(project.fFadeOut);
  fSaveRelativeItem->setChecked(false);
  bool loaded = false;
  try {
    loaded = LoadMusic();
  } catch (...) {
    NewProject();
    throw;
  }
  if (!loaded)
    return;
  fChanged = false;
  HistoryReset(true);
  ShowLoadingBox();
  if (rRemember)
    fExplorerFrame->AddRecentProject(rPath);
  fUploadInfo.fDescription = project.fUploadDescription;
  fUploadInfo.fMusicID = project.fUploadMusicID;
  fUploadInfo.fCategory = project.fUploadCategory;
  fUploadInfo.fPrivate = project.fUploadPrivate;
  fUploadInfo.fTags = project.fUploadTags;
  fUploadInfo.fTitle = project.fUploadTitle;
  fUploadInfo.fVidID = project.fUploadVidID;
}

void TMain::ProjectChosen(const QString &rPath, bool rFromTemplate) {
  if (!AskToSave())
    return;
  OpenProject(rPath);
  if (fFileName != rPath)
    return; // the music could not be found: a new project instead
  fFromTemplate = rFromTemplate;
  fChanged = false;
  Refresh();
}

void TMain::OpenClick() {
  if (!AskToSave())
    return;
  const QString path =
      ui::tDialogServiceC::OpenFile(this, "Open Project", cProjectFilter, ProjectDirectory());
  if (path.isEmpty())
    return;
  OpenProject(path);
  if (fFileName != path)
    return;
  fFromTemplate = false;
  fChanged = false;
  Refresh();
}

void TMain::OpenMusicClick() {
  const QString path =
      ui::tDialogServiceC::OpenFile(this, "Open Music File", cMusicFilter, ProjectDirectory());
  if (!path.isEmpty())
    MusicSelected(path, -1);
}

void TMain::ShowLoadingBox() {
  // A project without music has nothing to wait for but its photos.
  if ((fMusicLoaded || Project().fMusicFile.isEmpty()) && fPhotosLoaded)
    return;
  fLoadingBoxOpen = true;
  fLoading->BeginLoading();
  fLoading->ShowModal();
}

void TMain::CloseLoadingBox() {
  if (!fLoadingBoxOpen)
    return;
  fLoadingBoxOpen = false;
  fLoading->LoadingDone();
}

void TMain::MusicLoaded() {
  const bool changed = fChanged;
  tProjectC &project = Project();
  const int duration = fGraphicSound->Duration();
  int start = project.fStart, stop = project.fStop;
  // A project that never had its range set covers the whole track.
  if (stop <= 0) {
    start = 0;
    stop = duration;
  }
  start = std::max(start, 0);
  fGraphicSound->SetStartTime(start);
  fGraphicSound->SetStopTime(stop);
  fScaleRuler->SetStartTime(start);
  fScaleRuler->SetStopTime(stop);
  fPhotoTimeline->SetStartTime(start);
  fPhotoTimeline->SetStopTime(stop);
  fPhotoTimeline->SetDuration(duration);
  project.fSoundBuffer = &fGraphicSound->SoundBuffer();
  fMusicLoaded = true;
  int target = project.fStart;
  if (target == 0 && project.Count() == 0)
    target = fGraphicSound->FirstLyricTime();
  if (target > 0)
    fGraphicSound->ScrollToTime(target);
  if (fPhotosLoaded) {
    CloseLoadingBox();
    AskPopup(5);
  }
  fExplorerFrame->OpenGroup(TExplorerFrame::eChoosePictures);
  // The range the views settled on is part of the project as loaded, not an
  // edit.
  if (changed)
    HistoryAmend();
  else
    HistorySaved();
}

void TMain::MusicLoadError() {
  CloseLoadingBox();
  NewProject();
}

void TMain::PhotosQueueEmpty() {
  fLoadedTimer->start();
}

void TMain::LoadedTick() {
  fLoadedTimer->stop();
  fPhotosLoaded = true;
  if (fMusicLoaded || Project().fMusicFile.isEmpty())
    CloseLoadingBox();
  Refresh();
  ApplyPendingDefaults();
}

void TMain::PhotoFailed(const QString &rPath) {
  // The project drops a photo it cannot read; the person is told, before a
  // save makes the loss permanent. Failures that arrive together (a project
  // whose photo folder moved) make one message.
  if (!fFailedPhotos.contains(rPath))
    fFailedPhotos << rPath;
  fFailedPhotosTimer->start();
}

void TMain::FailedPhotosTick() {
  // The loading box is modal; the message waits until it has closed.
  if (fLoadingBoxOpen)
    return;
  fFailedPhotosTimer->stop();
  const QStringList paths = std::exchange(fFailedPhotos, {});
  if (paths.isEmpty())
    return;
  if (paths.size() == 1) {
    ui::tDialogServiceC::Message(
        this, QString("The photo \"%1\" could not be read and was left out of the project.")
                  .arg(QDir::toNativeSeparators(paths.first())));
    return;
  }
  constexpr qsizetype kListed = 10;
  QStringList lines;
  for (qsizetype i = 0; i < std::min(paths.size(), kListed); ++i)
    lines << QDir::toNativeSeparators(paths[i]);
  if (paths.size() > kListed)
    lines << QString("and %1 more.").arg(paths.size() - kListed);
  ui::tDialogServiceC::Message(
      this, QString("%1 photos could not be read and were left out of the project:\n%2")
                .arg(paths.size())
                .arg(lines.join('\n')));
}

bool TMain::Save() {
  // Until start-up has opened it, the file named is not what the editor
  // holds: saving there would overwrite it with a new project.
  if (fFileName.isEmpty() || fFromTemplate || fLoadTimer->isActive())
    return SaveAs();
  SaveProject(fFileName);
  fChanged = false;
  Refresh();
  return true;
}

bool TMain::SaveAs() {
  const QString path = ui::tDialogServiceC::SaveFile(this, "Save Project", cProjectFilter, "cpf",
                                                     ProjectDirectory());
  if (path.isEmpty())
    return false;
  SaveProject(path);
  fFileName = path;
  // Saved under its own name, a template's copy is an ordinary project.
  fFromTemplate = false;
  fChanged = false;
  Refresh();
  return true;
}

void TMain::SaveProject(const QString &rPath) {
  tProjectC &project = Project();
  project.fUploadDescription = fUploadInfo.fDescription;
  project.fUploadMusicID = fUploadInfo.fMusicID;
  project.fUploadVidID = fUploadInfo.fVidID;
  project.fUploadTitle = fUploadInfo.fTitle;
  project.fUploadTags = fUploadInfo.fTags;
  project.fUploadCategory = fUploadInfo.fCategory;
  project.fUploadPrivate = fUploadInfo.fPrivate;
  project.SaveToFile(rPath);
  HistorySaved();
  fFileName = rPath;
  fExplorerFrame->AddRecentProject(rPath);
}
