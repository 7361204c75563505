#pragma once
// The editor's main window: it holds the one open project (through its photo
// timeline), loads music, beat map and lyrics, places photos on beats,
// plays the music, previews and makes videos. Split by concern:
// TMain.cpp (layout, timers, start and close), TMainMenus.cpp,
// TMainState.cpp (title, enabled states, the save question),
// TMainProject.cpp (projects and music), TMainVideo.cpp (preview and
// videos), TMainEditing.cpp (drops and the photo and default menus),
// TMainPlayback.cpp (playing, zoom, scrolling, the ruler).

#include "ui/controls/RulerLayout.h"

#include "base/lists/IntegerList.h"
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
class TTextPrompt;
class tAudioPlayerC;
class tContentC;
class tProjectC;
class tRecoveryFileC;
class tRecoveryTimerC;
class tUndoHistoryC;
class tVideoJobC;

// The upload details of the project, kept between shares.
struct TUploadInfo {
  QString fDescription;
  int fMusicID = 0;
  QString fCategory;
  bool fPrivate = false;
  QString fTags, fTitle, fVidID;
};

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
  // rRemember: the file goes into the recent projects.
  void OpenProject(const QString &rPath, bool rRemember = true);
  // A project chosen in the explorer (or in a test): the save question,
  // then OpenProject.
  void ProjectChosen(const QString &rPath, bool rFromTemplate);

  bool Save();
  bool SaveAs();
  void SaveProject(const QString &rPath);
  void NewProject();

  // State, for the explorer's glue and for tests.
  tProjectC &Project() const;
  QString FileName() const { return fFileName; }
  bool IsChanged() const { return fChanged; }
  bool IsMusicLoaded() const { return fMusicLoaded; }
  bool IsPhotosLoaded() const { return fPhotosLoaded; }
  bool IsPlaying() const { return fPlaying; }
  bool IsLoadingBoxOpen() const { return fLoadingBoxOpen; }
  bool IsEncoding() const { return fVideoJob != nullptr; }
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
  QString RolloverText() const;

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
  // TMain.cpp
  void buildLayout();
  void buildTimers();
  void connectControls();
  void loadTimerTick();
  void restoreWindowState();
  void saveWindowState();
  void centrePlayerPanel();

  // TMainMenus.cpp
  void buildMenus();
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
  void SetChanged();

  // TMainProject.cpp
  void NewClick(bool rWithWizard);
  void OpenClick();
  void OpenMusicClick();
  bool LoadMusic();
  // The track (and the beat map and lyrics beside it) becomes the project's
  // music, and its load starts.
  void StartMusic(const QString &rPath, int rID);
  void ShowLoadingBox();
  void CloseLoadingBox();
  void MusicLoaded();
  void MusicLoadError();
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
  void VideoProgress(int rPercent);
  void VideoDone(const QString &rError, bool rCancelled);
  void CancelVideo();
  void AboutClick();

  // TMainHistory.cpp
  void buildHistory();
  void buildEditMenu();
  // An edit named rName ("Rotate") was made: one undo step.
  void Edited(const QString &rName);
  void recordStep();
  void HistoryChanged();
  void UndoClick();
  void RedoClick();
  void HistoryRestored();
  // A new or opened project (rSaved), or a recovered one (not saved).
  void HistoryReset(bool rSaved);
  void HistorySaved();
  // A change that follows from the last edit joins its step.
  void HistoryAmend();
  // The question about a recovery file left behind; true when one was
  // restored.
  bool OfferRecovery();

  // TMainEditing.cpp
  bool PhotoDragEvent(QEvent *rEvent);
  int SnapDropTime(int rX) const;
  void DropPhoto(int rTime, const QString &rPath);
  void ApplyPendingDefaults();
  void PhotoPopupShow();
  void RotateClick();
  void DeleteClick();
  void DefaultEffectChosen(int rCode);
  void DefaultTransitionChosen(int rCode);
  void FadeInClick();
  void FadeOutClick();
  void SaveRelativeClick();
  void AskPopup(int rKind);
  void PopupClosed(int rKind);
  void FirstUseTick();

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

  // State (the design's fields).
  QString fFileName;
  bool fFromTemplate = false;
  bool fChanged = false;
  std::unique_ptr<tAudioPlayerC> fPlayer;
  bool fPlaying = false;
  bool fMusicLoaded = false;
  bool fPhotosLoaded = true;
  int fDefaultEffect = -1, fDefaultTransition = -1;
  QActionGroup *fDefaultEffectGroup = nullptr;
  QActionGroup *fDefaultTransitionGroup = nullptr;
  tIntegerListC<int> fPendingDefaults;
  std::shared_ptr<tContentC> fContent;
  TUploadInfo fUploadInfo;
  bool fLoadingBoxOpen = false;
  bool fShownOnce = false;
  bool fScrollGuard = false;
  int fDropIndicator = -1;
  tVideoJobC *fVideoJob = nullptr;
  QString fVideoFileName;

  std::unique_ptr<tUndoHistoryC> fHistory;
  std::unique_ptr<tRecoveryFileC> fRecovery;
  tRecoveryTimerC *fRecoveryTimer = nullptr;
  QString fStepName;
  bool fRecordPending = false;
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
  QImage fLargeOverlayImg, fSmallOverlayImg;
  // Status bar.
  QLabel *fStepLbl;
  QProgressBar *fProgressBar;
  // Menus.
  QAction *fOpenItem, *fSaveItem, *fSaveAsItem, *fNewItem, *fMakeLocalItem, *fOpenMusicItem,
      *fMakeUploadItem, *fSaveRelativeItem, *fExitItem;
  QMenu *fEffectsMenu, *fDefaultEffectMenu, *fDefaultTransitionMenu;
  QAction *fFadeInItem, *fFadeOutItem, *fSetEffectsItem;
  QAction *fWizardItem, *fPopupItem, *fOnlineHelpItem, *fAboutItem;
  QAction *fRotateItem, *fDeleteItem, *fPhotoPopupSeparator;
  // Timers.
  // The pop-ups' 500 ms timer is the first-use help's.
  QTimer *fProgressTimer, *fFirstUseTimer, *fLoadTimer, *fLoadedTimer;
  // Photos the project left out since the last report, told in one message.
  QTimer *fFailedPhotosTimer;
  QStringList fFailedPhotos;
  // Other forms.
  TPreview *fPreview;
  TAbout *fAbout;
  TLoading *fLoading;
  TProgress *fProgress;
  TFirstUseHelp *fFirstUseHelp;
  TRolloverHint *fRolloverHint;
  TTextPrompt *fTextPrompt;
  std::unique_ptr<IMessageBox> fMessageBox;
};
