#pragma once
// The editor's main window: it holds the one open project (through its photo
// timeline), loads music, beat map and lyrics, places photos on beats,
// plays the music, previews and makes videos. Split by concern:
// TMain.cpp (layout, timers, start and close), TMainMenus.cpp,
// TMainState.cpp (title, enabled states, the save question),
// TMainProject.cpp (projects and music), TMainVideo.cpp (preview and
// videos), TMainEditing.cpp (drops and the photo and default menus),
// TMainPlayback.cpp (playing, zoom, scrolling, the ruler), TMainOnline.cpp
// (the update check).

#include "ui/controls/RulerLayout.h"

#include "base/lists/IntegerList.h"
#include "output/VideoProfile.h"
#include "render/content/ContentOptions.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class IMessageBox;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSlider;
class QSplitter;
class QTimer;
class QVBoxLayout;
class TAbout;
class TExplorerFrame;
class TFirstUseHelp;
class TGraphicSound;
class TLoading;
class TProgress;
class TRolloverHint;
class TPhotoTimeline;
class TPreview;
class TScaleRuler;
class TWelcomePanel;
class TBuildWizard;
class QShortcut;
class QStackedWidget;
class TTextPrompt;
class TVideoReady;
class TVideoShared;
class tAudioPlayerC;
class tContentC;
class tProjectC;
class tVideoJobC;
class TUploadMX;
class tUploadHostC;
namespace app {
class tBeatMapJobC;
class tDocumentC;
} // namespace app

class TMain : public QMainWindow {
  Q_OBJECT
public:
  // rCommandLineProject: the program's first argument, opened instead of
  // the last project.
  explicit TMain(const QString &rCommandLineProject = {}, QWidget *rParent = nullptr);
  ~TMain() override;

  // Called by the explorer and the wizard.
  void MusicSelected(const QString &rPath, int rID);
  void ChangeMusic(const QString &rPath, int rID);
  // rRemember: the file goes into the recent projects. False when the
  // project was not opened (the person was told why; a new project).
  bool OpenProject(const QString &rPath, bool rRemember = true, bool rFromTemplate = false);
  // A project chosen in the explorer (or in a test): the save question,
  // then OpenProject.
  void ProjectChosen(const QString &rPath, bool rFromTemplate);

  bool Save();
  bool SaveAs();
  void SaveProject(const QString &rPath);
  void NewProject();

  // State, for the explorer's glue and for tests.
  tProjectC &Project() const;
  app::tDocumentC &Document() const { return *fDocument; }
  QString FileName() const;
  bool IsChanged() const;
  bool IsMusicLoaded() const { return fMusicLoaded; }
  bool IsPhotosLoaded() const { return fPhotosLoaded; }
  bool IsPlaying() const { return fPlaying; }
  bool IsLoadingBoxOpen() const { return fLoadingBoxOpen; }
  bool IsEncoding() const { return fVideoJob != nullptr; }
  // Share: the tool bar's button (rNoEffects false) and the wizard's.
  void Share(bool rNoEffects);
  // The upload manager of the share under way, or null.
  TUploadMX *UploadManager() const { return fUploadManager; }
  bool IsFindingBeats() const { return fBeatJob != nullptr; }
  int PopupKind() const;
  bool IsPopupPending() const;
  TPhotoTimeline *PhotoTimeline() const { return fPhotoTimeline; }
  TScaleRuler *ScaleRuler() const { return fScaleRuler; }
  TGraphicSound *GraphicSound() const { return fGraphicSound; }
  TPreview *Preview() const { return fPreview; }
  TAbout *About() const { return fAbout; }
  TProgress *Progress() const { return fProgress; }
  TFirstUseHelp *FirstUseHelp() const { return fFirstUseHelp; }
  TExplorerFrame *ExplorerFrame() const { return fExplorerFrame; }
  // The wizard while it runs, else null.
  TBuildWizard *Wizard() const { return fWizard; }
  // Runs the wizard modally on pages rFirstPage..rLastPage (-1: the first
  // or the last) over the window's project; its modal result.
  int RunWizard(const QString &rTitle, int rFirstPage, int rLastPage);
  // Photos: the welcome panel (shown while no project is open).
  TWelcomePanel *WelcomePanel() const { return fWelcomePanel; }
  QString RolloverText() const;

  // Video dialogs: the box shown once a video is made (null before the
  // first), and the file the video dialogs suggest.
  TVideoReady *VideoReady() const { return fVideoReady; }
  TVideoShared *VideoShared() const { return fVideoShared; }
  QString SuggestedVideoPath() const;

  static double ZoomInScale(double rScale);
  static double ZoomOutScale(double rScale);

signals:
  // A video was written (rError empty), failed or was cancelled.
  void VideoFinished(const QString &rFileName, const QString &rError, bool rCancelled);

protected:
  void showEvent(QShowEvent *rEvent) override;
  void closeEvent(QCloseEvent *rEvent) override;
  bool eventFilter(QObject *rWatched, QEvent *rEvent) override;

private:
  // The explorer's library events and calls (TMainLibrary.cpp).
  void connectLibrary();
  bool libraryMayClose();
  // TMain.cpp
  void buildLayout();
  QWidget *buildToolBar(QWidget *rParent);
  void buildTimelines(QWidget *rWork, QVBoxLayout *rLayout);
  QWidget *buildZoomBar(QWidget *rParent);
  void sizeZoomButtons();
  QWidget *buildPlayerBar(QWidget *rParent);
  void buildStatusBar();
  void buildTimers();
  void connectControls();
  void loadTimerTick();
  void restoreWindowState();
  void saveWindowState();
  void centrePlayerPanel();

  // TMainMenus.cpp
  void buildMenus();
  void buildFileMenu();
  void buildEffectsMenu();
  void buildHelpMenu();
  void buildPopupMenus();
  void buildDefaultMenus();
  QAction *addItem(QMenu *rMenu, const QString &rText, const QString &rName,
                   std::function<void()> rAction);

  // TMainState.cpp
  void Refresh();
  void RefreshTitle();
  void RefreshStates();
  void RefreshPosition();
  // The save question; false when the action should stop.
  bool AskToSave();
  // The menu checks that show the project's flags.
  void RefreshChecks();

  // TMainWizard.cpp: the new-project wizard over all its pages ("New
  // Project") or on its effects page alone ("Change Project").
  void NewProjectWizard();
  void SetEffectsClick();
  // Leaving the music page: the chosen track downloaded, made the project's
  // music and loaded; false keeps the wizard on the page.
  bool wizardTakeMusic(TBuildWizard &rWizard);

  // TMainProject.cpp
  void NewClick(bool rWithWizard);
  void OpenClick();
  void OpenMusicClick();
  bool LoadMusic();
  // The views (and the loading box) take up the document's project; false
  // when its music could not be loaded (a new project).
  bool StartLoading();
  void ResetMusicViews();
  void ResetViews();
  // The track (and the beat map and lyrics beside it) becomes the project's
  // music, and its load starts.
  void StartMusic(const QString &rPath, int rID);
  void ShowLoadingBox();
  void CloseLoadingBox();
  void MusicLoaded();
  void LyricsLoadError(const QString &rError);
  void MusicDecodeError(const QString &rError);
  void RecoveryFailed(const QString &rError);
  // A message shown once the loading box has closed.
  void Notify(const QString &rText);
  void PhotosQueueEmpty();
  void LoadedTick();
  void PhotoFailed(const QString &rPath);
  void FailedPhotosTick();
  void ResetRuler();
  QString ProjectDirectory() const;

  // TMainVideo.cpp
  bool CheckBeforeVideo(const QString &rAction);
  void BuildContent(tContentOptions rOptions);
  void PreviewClick();
  void MakeLocalVideoClick();
  void MakeUploadVideoClick();
  void MakeVideo(bool rUseLocal, const QString &rFileName);
  void MakeVideo(tVideoProfileE rProfile, const QString &rFileName);
  void VideoProgress(int rPercent);
  void VideoDone(const QString &rError, bool rCancelled);
  void CancelVideo();
  void AboutClick();

  // TMainOnline.cpp: the update check at start, in the background.
  void CheckForUpdate();
  void UpdateAnswered(int rLevel, const QString &rVersion);
  void ShareClick();

  // TMainShare.cpp: sharing the video through the upload manager.
  void MakeUploadVideo();
  void UploadProgress(int rKind, qint64 rTotal, qint64 rPosition, const QString &rText);
  void UploadDone();
  void ShareFinished(int rResult, const QString &rError);
  void CancelShare();

  // TMainHistory.cpp
  void connectDocument();
  void buildEditMenu();
  void HistoryChanged();
  void HistoryRestored();
  // The question about a recovery file left behind; true when one was
  // restored.
  bool OfferRecovery();

  // TMainEditing.cpp
  bool PhotoDragEvent(QEvent *rEvent);
  int SnapDropTime(int rX) const;
  // rPaths placed from rTime (inserted, the photos in the way moved) as
  // one step named rStep; what does not fit and rSkipped (no pictures)
  // are named in one message.
  void AddPhotosAt(int rTime, const QStringList &rPaths, const QString &rStep,
                   const QStringList &rSkipped = {});
  // "Add Photos...", and the explorer's photos: at the play position.
  void AddPhotosClick();
  void AddPhotos(const QStringList &rPaths);
  int PlayPosition() const;
  // False, the person told why, while there is no music with beats.
  bool CanPlacePhotos();
  void ApplyPendingDefaults();
  // rPoint: in the timeline's coordinates, on the photo the menu is for.
  void PhotoPopupShow(QPoint rPoint);
  void RotateClick();
  void DeleteClick();
  void DefaultEffectChosen(int rCode);
  void DefaultTransitionChosen(int rCode);
  void FadeInClick();
  void FadeOutClick();
  void ShowLyricsClick();
  void LyricsSettingsClick();
  void SaveRelativeClick();
  void AskPopup(int rKind);
  void PopupClosed(int rKind);
  void FirstUseTick();

  // Photos: the keyboard, the welcome panel and the recent projects
  // (TMainMenus.cpp).
  void buildKeys();
  void RefreshKeys(QWidget *rFocus);
  void RefreshWelcome();
  void RebuildRecentMenu();
  QStringList RecentProjects() const;
  void OpenSampleClick();
  // The bundled sample project.
  static QString SampleProject();

  // TMainPlayback.cpp
  void PlayClick();
  void PauseClick();
  void ProgressTick();
  void JumpClick(bool rToStop);
  void ZoomInClick();
  void ZoomOutClick();
  void TrackBarChange(int rPosition);
  void WaveScale(double rScale);
  void SyncScroll(QObject *rSender, int rPixel);
  void ScrollBarChange(int rPosition);
  void RulerSelectTime(controls::tTimeTypeE rType, int rTime);
  void SetStartClick(bool rDown);
  void SetStopClick(bool rDown);
  void RulerRollover(controls::tDragObjectE rObject, int rX, int rY);

  // The open project, its file, undo and recovery.
  app::tDocumentC *fDocument = nullptr;
  std::unique_ptr<tAudioPlayerC> fPlayer;
  bool fPlaying = false;
  bool fMusicLoaded = false;
  bool fPhotosLoaded = true;
  int fDefaultEffect = -1, fDefaultTransition = -1;
  QActionGroup *fDefaultEffectGroup = nullptr;
  QActionGroup *fDefaultTransitionGroup = nullptr;
  std::shared_ptr<tContentC> fContent;
  bool fLoadingBoxOpen = false;
  bool fShownOnce = false;
  bool fScrollGuard = false;
  bool fRulerDrag = false;
  int fDropIndicator = -1;
  tVideoJobC *fVideoJob = nullptr;
  QString fVideoFileName;
  // During one share: the manager, what answers its questions, and its
  // rendering.
  TUploadMX *fUploadManager = nullptr;
  std::shared_ptr<tUploadHostC> fUploadHost;
  tVideoJobC *fUploadJob = nullptr;
  bool fNoEffects = false;

  QAction *fUndoItem = nullptr, *fRedoItem = nullptr;

  // Tool bar.
  QPushButton *fPreviewBtn, *fSaveBtn, *fUploadBtn, *fSetStartBtn, *fSetStopBtn, *fEffectsBtn;
  // Work area.
  QSplitter *fMainSplitter, *fWorkSplitter;
  TScaleRuler *fScaleRuler;
  TGraphicSound *fGraphicSound;
  TPhotoTimeline *fPhotoTimeline;
  QMenu *fRulerPopup, *fPhotoPopup;
  QScrollBar *fScrollBar;
  QPushButton *fZoomInBtn, *fZoomOutBtn;
  QSlider *fTrackBar;
  QWidget *fPlayerBar, *fPlayerPanel;
  QProgressBar *fCurrentProgress;
  QLabel *fPositionLbl;
  QPushButton *fPlayBtn, *fPauseBtn, *fBeginBtn, *fEndBtn;
  TExplorerFrame *fExplorerFrame;
  TBuildWizard *fWizard = nullptr;
  QImage fLargeOverlayImg, fSmallOverlayImg;
  // Status bar.
  QLabel *fStepLbl;
  QProgressBar *fProgressBar;
  // Menus.
  QAction *fOpenItem, *fSaveItem, *fSaveAsItem, *fNewItem, *fMakeLocalItem, *fOpenMusicItem,
      *fMakeUploadItem, *fSaveRelativeItem, *fExitItem;
  QMenu *fEffectsMenu, *fDefaultEffectMenu, *fDefaultTransitionMenu;
  QAction *fFadeInItem, *fFadeOutItem, *fSetEffectsItem;
  QAction *fShowLyricsItem, *fLyricsSettingsItem;
  QAction *fWizardItem, *fPopupItem, *fOnlineHelpItem, *fAboutItem;
  QAction *fRotateItem, *fDeleteItem, *fPhotoPopupSeparator;
  // Timers.
  // The pop-ups' 500 ms timer is the first-use help's.
  QTimer *fProgressTimer, *fFirstUseTimer, *fLoadTimer, *fLoadedTimer;
  // Photos the project left out since the last report, told in one message.
  QTimer *fFailedPhotosTimer;
  QStringList fFailedPhotos;
  QStringList fNotices;
  // Other forms.
  TPreview *fPreview;
  TAbout *fAbout;
  TLoading *fLoading;
  TProgress *fProgress;
  TFirstUseHelp *fFirstUseHelp;
  TRolloverHint *fRolloverHint;
  TTextPrompt *fTextPrompt;
  std::unique_ptr<IMessageBox> fMessageBox;

  // Video dialogs.
  TVideoReady *fVideoReady = nullptr;
  TVideoShared *fVideoShared = nullptr;

  // Photos: many photos, the keyboard, the welcome panel.
  QAction *fAddPhotosItem = nullptr;
  QMenu *fFileMenu = nullptr, *fOpenRecentMenu = nullptr;
  // Space plays and stops unless a control that takes Space has the focus;
  // Return presses the focused button.
  QShortcut *fPlayShortcut = nullptr, *fPressShortcut = nullptr;
  QStackedWidget *fWorkStack = nullptr;
  QWidget *fTimelines = nullptr;
  TWelcomePanel *fWelcomePanel = nullptr;

  // Music slice (TMainProject.cpp): own songs, their beats, music drops.
  // The song checked and its beats found when it has none; false when it
  // cannot be opened (the person was told, the project is as it was).
  bool PrepareMusic(const QString &rPath);
  // The beat detection under the progress box; returns once it has ended.
  void FindBeats(const QString &rPath);
  // Music files dropped on the waveform or the timeline, and photos dropped
  // where there are no beats; installed once the views exist.
  void InstallMusicDrops();
  bool MusicDropEvent(QObject *rWatched, QEvent *rEvent);
  // Focus changes reach RefreshKeys; cut before the window's widgets go,
  // whose going moves the focus.
  QMetaObject::Connection fFocusConnection;
  // The filter that hands the views' drops to MusicDropEvent; gone before
  // the window's widgets are, whose hiding it would otherwise still see.
  QObject *fMusicDropHook = nullptr;
  app::tBeatMapJobC *fBeatJob = nullptr;
};
