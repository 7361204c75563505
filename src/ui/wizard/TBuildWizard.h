#pragma once
// The new-project wizard: seven pages from a song to a shared video, or its
// effects page alone ("Change Project"). The flow (page range, buttons,
// results) is tWizardFlowC's; the window that runs it does the pages' work
// with the project through the leaving/entering hooks.

#include "ui/wizard/WizardFlow.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QListWidget;
class TPhotoGrid;

class TBuildWizard : public QDialog {
  Q_OBJECT
public:
  explicit TBuildWizard(QWidget *rParent = nullptr);
  ~TBuildWizard() override;

  // -1: the first (0) or the last (6) page. Returns the modal result: 1 OK,
  // 2 cancelled, 7 not to be shown again.
  int Run(const QString &rTitle, int rFirstPage, int rLastPage);

  static QString PageTitle(int rPage);

  // The window's part of leaving a page (false: stay) and entering one.
  std::function<bool(int rPage, bool rForward)> fOnLeavePage;
  std::function<void(int rPage)> fOnEnterPage;
  // "Share Now...", with the state of "Turn off effects".
  std::function<void(bool rNoEffects)> fOnShare;
  // Done on the last page, with the state of "Turn off effects".
  std::function<void(bool rNoEffects)> fOnFinish;
  // Closing, any way: the window stops the library's preview.
  std::function<void()> fOnClose;

  ui::tWizardFlowC &Flow() { return fFlow; }

  // The pages and controls, for the window's glue and for tests.
  QStackedWidget *fPages;
  QWidget *fIntroTs, *fMusicTs, *fPhotoTs, *fEffectsTs, *fPreviewTs, *fShareTs, *fDoneTs;
  QLabel *fTitleLbl;
  QCheckBox *fDeactivateBtn;
  QTreeWidget *fmusictree, *fMusic;
  QLabel *fdescription, *globaltext;
  QPushButton *MainPause;
  QProgressBar *MainProg;
  QTreeView *fShellTree;
  QListWidget *fImageViewer;
  TPhotoGrid *fProjectImages;
  QPushButton *fAddPhotosBtn, *fMoveRightBtn, *fMoveLeftBtn, *fDeletePhotoBtn, *fRotatePhotoBtn;
  TPhotoGrid *fEffectsImages;
  QLabel *fEffectsImage;
  QToolButton *fEffectBtn, *fTransitionBtn, *fOverlayBtn;
  QButtonGroup *fFamilyGroup;
  QMenu *fEffectsPm, *fTransitionsPm, *fOverlaysPm;
  QWidget *fDialogPnl;
  QLabel *fEffectNotesLbl, *fInstructionsLbl;
  QStackedWidget *fEffectPages;
  QWidget *fEffectPage1, *fEffectPage2;
  QLabel *fImage, *fOverlayImg, *fStatus;
  QSlider *fTrackBar;
  QPushButton *fPlayBtn, *fPauseBtn;
  QCheckBox *fNoEffectsChk;
  QLabel *fShareText, *fDoneText;
  QPushButton *fShareButton;
  QPushButton *fBackBtn, *fNextBtn, *fCancelBtn;
  QLabel *fLoadingLbl;
  QProgressBar *fLoadingProgress;

public slots:
  void reject() override;

protected:
  void closeEvent(QCloseEvent *rEvent) override;

private:
  void buildIntro();
  void buildMusic();
  void buildPhotos();
  void buildEffects();
  void buildPreview();
  void buildShare();
  void buildButtons();
  void refreshButtons();
  void enterPage(int rPage);
  void finish(int rResult);

  ui::tWizardFlowC fFlow;
  bool fFinished = false;
};
