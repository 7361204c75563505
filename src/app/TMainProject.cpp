// The main window's project and music commands: new, open, save, choosing
// music, and the completion of loading.

#include "ErrorHandler.h"
#include "TMain.h"
#include "document/BeatMapJob.h"
#include "document/Document.h"
#include "document/FileMessages.h"

#include "ui/DialogService.h"
#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/dialogs/TFirstUseHelp.h"
#include "ui/dialogs/TLoading.h"
#include "ui/dialogs/TProgress.h"
#include "ui/explorer/PhotoDrag.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/explorer/ThumbnailCache.h"

#include "media/AudioDecoder.h"
#include "media/BeatMap.h"
#include "media/TrackFiles.h"
#include "output/audio/AudioPlayer.h"
#include "project/ProgramFolder.h"
#include "project/Project.h"
#include "project/options/Options.h"
#include "project/relink/KnownFiles.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {
const QString cProjectFilter = "Vantorel Project File (*.cpf)|*.cpf|Any File (*.*)|*.*";
// The kinds of music file the decoder opens that people have.
const QStringList cMusicSuffixes = {"mp3", "wav", "ogg", "oga", "opus", "flac",
                                    "m4a", "aac", "wma", "aif", "aiff"};
const QString cMusicFilter = "Music Files (*.mp3, *.wav, *.ogg, *.flac, *.m4a, *.wma)|*." +
                             cMusicSuffixes.join(";*.") + "|Any File (*.*)|*.*";

bool IsMusicFile(const QString &rPath) {
  const QFileInfo file(rPath);
  return cMusicSuffixes.contains(file.suffix().toLower()) && file.isFile();
}

// The one music file a drag from a file manager carries; empty for
// anything else.
QString DroppedMusic(const QMimeData *rData) {
  if (!rData || !rData->hasUrls() || rData->urls().size() != 1 ||
      !rData->urls().front().isLocalFile())
    return {};
  const QString path = rData->urls().front().toLocalFile();
  return IsMusicFile(path) ? path : QString();
}

// Photos in a drag: the explorer's, or picture files from a file manager.
bool CarriesPhotos(const QMimeData *rData) {
  if (!rData)
    return false;
  if (!PhotoPathsOf(rData).isEmpty())
    return true;
  const QList<QUrl> urls = rData->urls();
  return std::any_of(urls.begin(), urls.end(), [](const QUrl &rUrl) {
    return rUrl.isLocalFile() && QImageReader::supportedImageFormats().contains(
                                     QFileInfo(rUrl.toLocalFile()).suffix().toLower().toLatin1());
  });
}

// Hands the events of the views it watches to the window's handler.
class tEventHookC final : public QObject {
public:
  tEventHookC(std::function<bool(QObject *, QEvent *)> rHandler, QObject *rParent)
      : QObject(rParent), fHandler(std::move(rHandler)) {}
  bool eventFilter(QObject *rWatched, QEvent *rEvent) override {
    return fHandler(rWatched, rEvent);
  }

private:
  std::function<bool(QObject *, QEvent *)> fHandler;
};
} // namespace

QString TMain::ProjectDirectory() const {
  // The open project's folder; without one, the dialogs start where their
  // kind of file was last chosen.
  const QString file = fDocument->FileName();
  return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

void TMain::ResetRuler() {
  fScaleRuler->ClearAll();
  fScaleRuler->SetTimeOffset(0);
}

void TMain::ResetMusicViews() {
  // The player reads the waveform's sound, which is about to go.
  fPlayer.reset();
  fPlaying = false;
  fProgressTimer->stop();
  ResetRuler();
  Project().fSoundBuffer = nullptr;
  fGraphicSound->SetActive(false);
  fMusicLoaded = false;
  fPhotosLoaded = true;
  fScrollBar->setValue(0);
}

void TMain::ResetViews() {
  ResetMusicViews();
  fPhotoTimeline->ResetView();
  fFailedPhotos.clear();
  // The tips were about the project that goes.
  fFirstUseHelp->CloseAll();
  // A project the person opened or began in the first moments stays: start-up
  // would reopen its own project over it.
  fLoadTimer->stop();
}

void TMain::NewProject() {
  ResetViews();
  fDocument->New();
  RefreshChecks();
}

void TMain::RefreshChecks() {
  const tProjectC &project = Project();
  fFadeInItem->setChecked(project.fFadeIn);
  fFadeOutItem->setChecked(project.fFadeOut);
  fShowLyricsItem->setChecked(project.fCaptions.fLyrics);
  fSaveRelativeItem->setChecked(project.fRelativePaths);
}

void TMain::NewClick(bool rWithWizard) {
  if (!AskToSave())
    return;
  NewProject();
  if (ReadOptionBool("DisableWizard", false) && !rWithWizard)
    return;
  NewProjectWizard();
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
      ui::tDialogServiceC::Message(this, app::CouldNotOpen(music, app::ReadProblem(music)));
      NewProject();
      return false;
    }
    fGraphicSound->SetFilename(project.fMusicFile);
    try {
      fGraphicSound->SetActive(true);
    } catch (const tMusicFileErrorC &rError) {
      // The song changed since it was checked: said like any song that
      // does not open.
      const QString music = project.fMusicFile;
      ui::tDialogServiceC::Message(this, app::CouldNotOpen(music, rError.Reason()));
      NewProject();
      return false;
    }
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

bool TMain::StartLoading() {
  tProjectC &project = Project();
  fMusicLoaded = false;
  fPhotosLoaded = project.Count() == 0 || project.AllLoaded();
  RefreshChecks();
  bool loaded = false;
  try {
    loaded = LoadMusic();
  } catch (...) {
    // A beat map that cannot be read: a new project, not half of one.
    NewProject();
    throw;
  }
  if (loaded)
    ShowLoadingBox();
  return loaded;
}

void TMain::MusicSelected(const QString &rPath, int rID) {
  if (!AskToSave())
    return;
  if (!PrepareMusic(rPath))
    return;
  NewProject();
  StartMusic(rPath, rID);
}

void TMain::ChangeMusic(const QString &rPath, int rID) {
  // Own files all carry the id -1: they differ by their path.
  if (rID == Project().fMusicID && (rID != -1 || rPath == Project().fMusicFile))
    return;
  if (!PrepareMusic(rPath))
    return;
  ResetMusicViews();
  StartMusic(rPath, rID);
}

bool TMain::PrepareMusic(const QString &rPath) {
  if (fBeatJob)
    return false;
  // The song is checked before anything of the current project goes.
  const QString problem =
      QFileInfo(rPath).isFile() ? MusicOpenProblem(rPath) : app::ReadProblem(rPath);
  if (!problem.isEmpty()) {
    ui::tDialogServiceC::Message(this, app::CouldNotOpen(rPath, problem));
    return false;
  }
  if (app::tBeatMapJobC::NeedsDetection(rPath)) {
    FindBeats(rPath);
    // The window may have been closed while the beats were searched for.
    if (!isVisible())
      return false;
  }
  return true;
}

void TMain::FindBeats(const QString &rPath) {
  app::tBeatMapJobC job(rPath);
  fBeatJob = &job;
  QEventLoop loop;
  QString error;
  bool cancelled = false, finished = false;
  connect(&job, &app::tBeatMapJobC::Progress, fProgress,
          [this](int rPercent) { fProgress->SetPosition(rPercent); });
  connect(&job, &app::tBeatMapJobC::Finished, &loop,
          [&](const QString &, const QString &rError, bool rCancelled) {
            error = rError;
            cancelled = rCancelled;
            finished = true;
            loop.quit();
          });
  connect(fProgress, &TProgress::CancelRequested, &job, &app::tBeatMapJobC::Cancel);
  fProgress->show();
  fProgress->SetStep("Finding the beats...");
  // As while a video is made: the window waits, the box keeps its Cancel.
  setEnabled(false);
  job.Start();
  if (!finished)
    loop.exec();
  setEnabled(true);
  fProgress->hide();
  fBeatJob = nullptr;
  // The song opens without markers; the message follows once it has loaded.
  if (cancelled || !error.isEmpty())
    Notify(job.SaveFailed() ? app::BeatsNotSaved(rPath, error) : app::BeatsNotFound(rPath, error));
}

void TMain::InstallMusicDrops() {
  fGraphicSound->setAcceptDrops(true);
  auto *hook = new tEventHookC(
      [this](QObject *rWatched, QEvent *rEvent) { return MusicDropEvent(rWatched, rEvent); }, this);
  fMusicDropHook = hook;
  // After the window's own filter on the timeline, so that it sees the
  // drops first.
  fGraphicSound->installEventFilter(hook);
  fPhotoTimeline->installEventFilter(hook);
}

bool TMain::MusicDropEvent(QObject *rWatched, QEvent *rEvent) {
  const QEvent::Type type = rEvent->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
    return false;
  auto *drop = static_cast<QDropEvent *>(rEvent);
  if (const QString music = DroppedMusic(drop->mimeData()); !music.isEmpty()) {
    if (fBeatJob || fVideoJob || fLoadingBoxOpen) {
      drop->ignore();
      return true;
    }
    drop->acceptProposedAction();
    // Opened once the drag is over: the save question and the progress box
    // do not belong inside the drag's own event loop.
    if (type == QEvent::Drop)
      QTimer::singleShot(0, this, app::Guard(this, [this, music] { MusicSelected(music, -1); }));
    return true;
  }
  if (type == QEvent::Drop && rWatched == fPhotoTimeline && fMusicLoaded &&
      CarriesPhotos(drop->mimeData()) &&
      fPhotoTimeline->NearestMarker(int(drop->position().x())) == -1) {
    // Nowhere to put a photo: say why instead of refusing in silence.
    drop->ignore();
    QTimer::singleShot(0, this, [this, music = Project().fMusicFile] {
      ui::tDialogServiceC::Message(this, app::NoBeatsForPhotos(music));
    });
    return true;
  }
  return false;
}

void TMain::StartMusic(const QString &rPath, int rID) {
  fDocument->SetMusic(rPath, rID);
  StartLoading();
}

bool TMain::OpenProject(const QString &rPath, bool rRemember, bool rFromTemplate) {
  // Once the person opens a file, start-up opens nothing over it.
  fLoadTimer->stop();
  // The file is checked before the views let go of the current project: a
  // file that does not open leaves it as it was.
  // Moved files are looked for before any is dropped.
  const auto relink = [this](const QList<tMissingFileR> &rMissing) {
    const tKnownFilesC known(ProgramFolder());
    return ui::tDialogServiceC::MissingFiles(
        this, rMissing,
        [](const QString &rPhoto) { return tThumbnailCacheC::Session().FindAny(rPhoto); }, &known);
  };
  const app::tOpenResultR result = fDocument->Open(
      rPath, rFromTemplate, [this] { ResetViews(); }, relink);
  if (!result.Opened()) {
    ui::tDialogServiceC::Message(this, result.fMessage);
    return false;
  }
  if (!StartLoading())
    return false;
  if (rRemember)
    fExplorerFrame->AddRecentProject(rPath);
  return true;
}

void TMain::ProjectChosen(const QString &rPath, bool rFromTemplate) {
  if (!AskToSave())
    return;
  OpenProject(rPath, true, rFromTemplate);
}

void TMain::OpenClick() {
  if (!AskToSave())
    return;
  const QString path = ui::tDialogServiceC::OpenFile(
      this, "Open Project", cProjectFilter, ui::tFolderKindE::eProjects, ProjectDirectory());
  if (path.isEmpty())
    return;
  OpenProject(path);
}

void TMain::OpenMusicClick() {
  const QString path = ui::tDialogServiceC::OpenFile(this, "Open Music File", cMusicFilter,
                                                     ui::tFolderKindE::eMusic);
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
  tProjectC &project = Project();
  const int duration = fGraphicSound->Duration();
  int start = project.fStart, stop = project.fStop;
  // A project that never had its range set covers the whole track.
  if (stop <= 0) {
    start = 0;
    stop = duration;
  }
  start = std::max(start, 0);
  // The range the views settle on is part of the project as loaded, not an
  // edit.
  fDocument->Settle([&] {
    fGraphicSound->SetStartTime(start);
    fGraphicSound->SetStopTime(stop);
    fScaleRuler->SetStartTime(start);
    fScaleRuler->SetStopTime(stop);
    fPhotoTimeline->SetStartTime(start);
    fPhotoTimeline->SetStopTime(stop);
    fPhotoTimeline->SetDuration(duration);
  });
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
  Refresh();
}

void TMain::LyricsLoadError(const QString &rError) {
  // Lyrics are optional: the music goes on loading without them.
  fGraphicSound->SetShowLyrics(false);
  const QString lyrics = Project().fLyricsFile;
  QString reason;
  if (rError.contains(QLatin1String("'karaoke' node")))
    reason = QStringLiteral("it is not a lyrics file");
  else if (rError.startsWith(QLatin1String("cannot open file")))
    reason = app::ReadProblem(lyrics);
  else
    reason = app::DamagedReason(rError);
  Notify(QString("Could not read the lyrics file %1: %2; the music is shown without lyrics.")
             .arg(app::ShownName(lyrics), reason));
}

void TMain::MusicDecodeError(const QString &rError) {
  // The loader's message names the file and says how much of it sounds.
  Notify(rError);
}

void TMain::RecoveryFailed(const QString &rError) {
  Notify(QString("Your unsaved changes could not be kept for recovery after a crash (%1). Save "
                 "the project to keep them.")
             .arg(rError));
}

void TMain::Notify(const QString &rText) {
  if (!fNotices.contains(rText))
    fNotices << rText;
  fFailedPhotosTimer->start();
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
  // The loading box is modal; the messages wait until it has closed.
  if (fLoadingBoxOpen)
    return;
  fFailedPhotosTimer->stop();
  for (const QString &notice : std::exchange(fNotices, {}))
    ui::tDialogServiceC::Message(this, notice);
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
  if (fDocument->NeedsName() || fLoadTimer->isActive())
    return SaveAs();
  SaveProject(fDocument->FileName());
  return true;
}

bool TMain::SaveAs() {
  const QString path =
      ui::tDialogServiceC::SaveFile(this, "Save Project", cProjectFilter, "cpf",
                                    ui::tFolderKindE::eProjects, fDocument->FileName());
  if (path.isEmpty())
    return false;
  SaveProject(path);
  return true;
}

void TMain::SaveProject(const QString &rPath) {
  fDocument->SaveTo(rPath);
  fExplorerFrame->AddRecentProject(rPath);
}
