/*
 * Puts together the editor's main window and takes it through start, show and close. The
 * constructor creates the document before the widgets, timers and menus, then connects signals,
 * often through app::Guard, which turns a thrown exception into a message box. The project to open
 * is only noted there: the first showEvent can start a one-second timer, whose tick offers
 * recovery, opens that project or begins a new one. closeEvent asks its questions before it stops
 * a video or discards recovery data. Window and splitter positions pass between runs as Base64
 * text in the options.
 */
#include "TMain.h"

#include "ErrorHandler.h"
#include "VideoJob.h"
#include "document/Document.h"
#include "ui/Accessible.h"
#include "ui/DialogService.h"
#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/dialogs/TAbout.h"
#include "ui/dialogs/TFirstUseHelp.h"
#include "ui/dialogs/TLoading.h"
#include "ui/dialogs/TProgress.h"
#include "ui/dialogs/TRolloverHint.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/kinds/TextPrompt.h"
#include "ui/preview/TPreview.h"
#include "ui/welcome/TWelcomePanel.h"

#include "output/audio/AudioPlayer.h"
#include "project/ProgramFolder.h"
#include "project/Project.h"
#include "project/history/RecoveryFile.h"
#include "project/options/Options.h"
#include "render/content/Content.h"
#include "render/content/Overlays.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The parent owns the button, so callers keep plain pointers. A caption such as "Sh&are" gives the
// accessible name "Share". A caption that is only a sign, such as "+", becomes the name as it
// stands, so callers that pass one set the accessible name again afterwards.
QPushButton *MakeButton(QWidget *rParent, const QString &rName, const QString &rText,
                        const QString &rHint) {
  auto *button = new QPushButton(rText, rParent);
  button->setObjectName(rName);
  // A button without a caption is named by its hint; the mnemonic's mark
  // is no part of the name.
  ui::SetAccessible(button, rText.isEmpty() ? rHint : QString(rText).remove('&'), rHint);
  return button;
}

// The work area's share of the height at first (percent): the timelines
// are where the work is.
constexpr int cWorkShare = 58;

// The interval is in milliseconds. The timer repeats until stopped, so a tick meant to run once
// has to stop its own timer, as loadTimerTick does.
QTimer *MakeTimer(QObject *rParent, const QString &rName, int rInterval, bool rActive) {
  auto *timer = new QTimer(rParent);
  timer->setObjectName(rName);
  timer->setInterval(rInterval);
  if (rActive)
    timer->start();
  return timer;
}
} // namespace

// The order matters here: the build methods create the widgets and timers that the connects below
// name, and a signal can only be connected to an object that already exists.
TMain::TMain(const QString &rCommandLineProject, QWidget *rParent) : QMainWindow(rParent) {
  setObjectName("TMain");
  fMessageBox = std::make_unique<ui::tDialogMessageBoxC>(this);
  // Only a raw pointer is handed out and the window keeps ownership, so the destructor has to take
  // it back before fMessageBox is freed.
  SetCurrentMessageBox(fMessageBox.get());
  // The open project comes first: the views are lent it.
  fDocument = new app::tDocumentC(ProgramFolder(), this);
  fDocument->setObjectName("fDocument");
  buildLayout();
  buildTimers();
  buildMenus();

  CheckForUpdate();
  fDefaultEffect = ReadOptionInt("DefaultEffect");
  fDefaultTransition = ReadOptionInt("DefaultTransition");
  fPopupItem->setChecked(ReadOptionBool("ShowPopups", true));
  // A project named on the command line wins over the one remembered in LastProject. With neither,
  // the string is empty and loadTimerTick has no project to open.
  const QString pending =
      rCommandLineProject.isEmpty() ? ReadOptionString("LastProject") : rCommandLineProject;
  // The comparison is exact and case-sensitive: "admin" leaves both menu items hidden.
  const bool admin = ReadOptionString("Mode") == "ADMIN";
  fSaveRelativeItem->setVisible(admin);
  fMakeUploadItem->setVisible(admin);

  // A slot made by Guard takes no arguments, so it would lose the file name. The outer lambda
  // receives the arguments, and a guarded action is built and called at once inside it. Capturing
  // by reference works because that call ends before the arguments go out of scope.
  connect(fExplorerFrame, &TExplorerFrame::OnOpenProject, this,
          [this](const QString &rFileName, int rFromTemplate) {
            app::Guard(this, [&] { ProjectChosen(rFileName, rFromTemplate != 0); })();
          });
  connect(fExplorerFrame, &TExplorerFrame::OnAddPhotos, this,
          [this](const QStringList &rPaths) { app::Guard(this, [&] { AddPhotos(rPaths); })(); });
  connectLibrary();
  fExplorerFrame->ConnectService();
  connect(fWelcomePanel, &TWelcomePanel::StartWithSong, this,
          app::Guard(this, [this] { OpenMusicClick(); }));
  connect(fWelcomePanel, &TWelcomePanel::OpenSample, this,
          app::Guard(this, [this] { OpenSampleClick(); }));
  connect(fWelcomePanel, &TWelcomePanel::StartWizard, this,
          app::Guard(this, [this] { NewClick(true); }));
  connect(fWelcomePanel, &TWelcomePanel::OpenRecent, this, [this](const QString &rPath) {
    app::Guard(this, [&] { ProjectChosen(rPath, false); })();
  });
  fWelcomePanel->SetWizardAvailable(true);
  fWelcomePanel->SetSampleAvailable(QFileInfo::exists(SampleProject()));
  // Both views get the address of the marker list the ruler gives out, not a list of their own, so
  // the ruler must already exist here.
  fPhotoTimeline->SetMarkers(&fScaleRuler->Markers());
  fGraphicSound->SetMarkers(&fScaleRuler->Markers());
  buildDefaultMenus();
  connectControls();
  connectDocument();
  // Nothing is opened yet. The name waits in the document until loadTimerTick takes it, when the
  // window is already on screen.
  fDocument->SetPendingOpen(pending);

  // The other forms, in the program's order.
  fPreview = new TPreview(this);
  fPreview->setObjectName("TPreview");
  fAbout = new TAbout(this);
  fAbout->setObjectName("TAbout");
  fLoading = new TLoading(this);
  fLoading->setObjectName("TLoading");
  fProgress = new TProgress(this);
  fProgress->setObjectName("TProgress");
  // The dialog does not say which job it is showing, so one cancel request goes to both the video
  // and the share.
  connect(fProgress, &TProgress::CancelRequested, this, [this] {
    CancelVideo();
    CancelShare();
  });
  fTextPrompt = new TTextPrompt(this);
  fTextPrompt->setObjectName("TTextPrompt");

  InstallMusicDrops();
  restoreWindowState();
  Refresh();
}

// The child widgets are deleted only later, by the base class destructor. Whatever could still
// call into this window or use those widgets has to be stopped in this body, while the TMain
// members are still alive.
TMain::~TMain() {
  // Its handler is this window's: nothing may reach it once the window is
  // only a QWidget being taken apart.
  delete fMusicDropHook;
  fMusicDropHook = nullptr;
  // Cut by hand because Qt drops an object's connections only in the QObject destructor, after the
  // TMain part is already gone.
  disconnect(fFocusConnection);
  if (fVideoJob)
    fVideoJob->CancelAndWait();
  fPlayer.reset();
  // A project named for opening that never was is still the last one.
  const QString file = fDocument->FileName();
  WriteOptionString("LastProject", file.isEmpty() ? fDocument->PendingOpen() : file);
  // fMessageBox is destroyed right after this body. Without this call the shared pointer would
  // still refer to the freed box.
  SetCurrentMessageBox(nullptr);
  // The project lets go of the waveform's buffer before the view goes.
  Project().fSoundBuffer = nullptr;
}

tProjectC &TMain::Project() const {
  return fDocument->Project();
}

QString TMain::FileName() const {
  return fDocument->FileName();
}

bool TMain::IsChanged() const {
  return fDocument->IsChanged();
}

// The central widget is a column: the tool bar, then a vertical splitter with the work area above
// the explorer. The work area stacks the timelines or welcome panel over the zoom bar and the
// player bar.
void TMain::buildLayout() {
  auto *central = new QWidget(this);
  central->setObjectName("fCentral");
  auto *centralLayout = new QVBoxLayout(central);
  centralLayout->setContentsMargins(0, 0, 0, 0);
  centralLayout->setSpacing(0);
  centralLayout->addWidget(buildToolBar(central));

  fMainSplitter = new QSplitter(Qt::Vertical, central);
  fMainSplitter->setObjectName("fMainSplitter");
  centralLayout->addWidget(fMainSplitter, 1);

  auto *work = new QWidget(fMainSplitter);
  work->setObjectName("fWorkArea");
  auto *workLayout = new QVBoxLayout(work);
  workLayout->setContentsMargins(0, 0, 0, 0);
  workLayout->setSpacing(0);
  // The timelines, or while no project is open the welcome panel in their
  // place.
  fWorkStack = new QStackedWidget(work);
  fWorkStack->setObjectName("fWorkStack");
  fTimelines = new QWidget(fWorkStack);
  fTimelines->setObjectName("fTimelines");
  auto *timelinesLayout = new QVBoxLayout(fTimelines);
  timelinesLayout->setContentsMargins(0, 0, 0, 0);
  timelinesLayout->setSpacing(0);
  buildTimelines(fTimelines, timelinesLayout);
  fWelcomePanel = new TWelcomePanel(fWorkStack);
  // Having the stack as parent does not make a widget a page; addWidget does. The first page added
  // becomes the current one, so the timelines are in front until RefreshWelcome chooses.
  fWorkStack->addWidget(fTimelines);
  fWorkStack->addWidget(fWelcomePanel);
  workLayout->addWidget(fWorkStack, 1);
  workLayout->addWidget(buildZoomBar(work));
  workLayout->addWidget(buildPlayerBar(work));

  // The media explorer takes the lower part.
  fExplorerFrame = new TExplorerFrame(fMainSplitter);
  fExplorerFrame->setObjectName("fExplorerFrame");
  // The work area must go in first: index 0 in the stretch factors, and the first entry of the
  // sizes in restoreWindowState, both mean this part.
  fMainSplitter->addWidget(work);
  fMainSplitter->addWidget(fExplorerFrame);
  // Stretch factors share out later changes of the window's height, 58 to 42. The heights at the
  // start come from restoreWindowState.
  fMainSplitter->setStretchFactor(0, cWorkShare);
  fMainSplitter->setStretchFactor(1, 100 - cWorkShare);
  // Neither part is ever squeezed out of sight.
  fMainSplitter->setChildrenCollapsible(false);
  setCentralWidget(central);

  fRolloverHint = new TRolloverHint(this);
  fFirstUseHelp = new TFirstUseHelp(this);
  connect(fFirstUseHelp, &TFirstUseHelp::Closed, this, [this](int rKind) { PopupClosed(rKind); });

  fLargeOverlayImg = OverlayImage(640, 480);
  fSmallOverlayImg = OverlayImage(360, 270);
  buildStatusBar();
  // Only a default: restoreWindowState runs later and replaces it when a saved geometry exists.
  resize(1000, 720);
}

QWidget *TMain::buildToolBar(QWidget *rParent) {
  auto *toolBar = new QWidget(rParent);
  toolBar->setObjectName("fToolBar");
  auto *toolLayout = new QHBoxLayout(toolBar);
  // The letters marked with & (P, S, A, R, O and T here, L and U on the player bar) all differ.
  // Two buttons sharing a letter would make the shortcut ambiguous, and it would no longer click
  // either of them.
  fPreviewBtn = MakeButton(toolBar, "fPreviewBtn", "&Preview", "Preview Project");
  fSaveBtn = MakeButton(toolBar, "fSaveBtn", "&Save", "Save Project");
  fUploadBtn = MakeButton(toolBar, "fUploadBtn", "Sh&are", "Share Video");
  fSetStartBtn = MakeButton(toolBar, "fSetStartBtn", "Set Sta&rt", "Set the video's start");
  fSetStartBtn->setCheckable(true);
  fSetStopBtn = MakeButton(toolBar, "fSetStopBtn", "Set St&op", "Set the video's stop");
  fSetStopBtn->setCheckable(true);
  fEffectsBtn = MakeButton(toolBar, "fEffectsBtn", "Effec&ts", "Set Effects");
  // fEffectsBtn is left out of this loop because it goes in after the stretch, which pushes it to
  // the right end.
  for (QPushButton *button : {fPreviewBtn, fSaveBtn, fUploadBtn, fSetStartBtn, fSetStopBtn})
    toolLayout->addWidget(button);
  toolLayout->addStretch(1);
  toolLayout->addWidget(fEffectsBtn);
  return toolBar;
}

void TMain::buildTimelines(QWidget *rWork, QVBoxLayout *rLayout) {
  fScaleRuler = new TScaleRuler(rWork);
  fScaleRuler->setObjectName("fScaleRuler");
  fScaleRuler->setFixedHeight(24);
  ui::SetAccessible(fScaleRuler, "Time Ruler",
                    "Click to set the play position; right click to set the start and stop");
  rLayout->addWidget(fScaleRuler);
  fRulerPopup = new QMenu(fScaleRuler);
  fRulerPopup->setObjectName("fRulerPopup");
  fScaleRuler->SetPopupMenu(fRulerPopup);

  fWorkSplitter = new QSplitter(Qt::Vertical, rWork);
  fWorkSplitter->setObjectName("fWorkSplitter");
  fGraphicSound = new TGraphicSound(fWorkSplitter);
  fGraphicSound->setObjectName("fGraphicSound");
  fGraphicSound->setMinimumHeight(60);
  fGraphicSound->SetShowWaveForm(true);
  ui::SetAccessible(fGraphicSound, "Music", "The music's waveform and lyrics");
  fPhotoTimeline = new TPhotoTimeline(fWorkSplitter);
  fPhotoTimeline->setObjectName("fPhotoTimeline");
  ui::SetAccessible(fPhotoTimeline, "Photo Timeline",
                    "Drop photos here; right click a photo to add effects");
  // Half a photo's height is the least the splitter can leave, so a strip of the photos stays
  // visible however far the waveform is pulled down.
  fPhotoTimeline->setMinimumHeight(fPhotoTimeline->PhotoHeight() / 2);
  fPhotoTimeline->setAcceptDrops(true);
  // The window's eventFilter sees the timeline's events before the timeline does, including the
  // drags and drops enabled just above.
  fPhotoTimeline->installEventFilter(this);
  // With this policy a right click only emits customContextMenuRequested; fPhotoPopup does not
  // open unless a slot shows it.
  fPhotoTimeline->setContextMenuPolicy(Qt::CustomContextMenu);
  fPhotoPopup = new QMenu(fPhotoTimeline);
  fPhotoPopup->setObjectName("fPhotoPopup");
  rLayout->addWidget(fWorkSplitter, 1);
}

QWidget *TMain::buildZoomBar(QWidget *rParent) {
  auto *scrollBar = new QWidget(rParent);
  auto *scrollLayout = new QHBoxLayout(scrollBar);
  // The zoom-out button keeps a margin from the window's edge, where a
  // frame or a screen's edge would cut it.
  const int margin = scrollBar->style()->pixelMetric(QStyle::PM_LayoutRightMargin);
  scrollLayout->setContentsMargins(0, 0, margin, 0);
  fScrollBar = new QScrollBar(Qt::Horizontal, scrollBar);
  fScrollBar->setObjectName("fScrollBar");
  ui::SetAccessible(fScrollBar, "Timeline Position", "Scroll the timeline");
  fZoomInBtn = MakeButton(scrollBar, "fZoomInBtn", "+", "Zoom in Timeline");
  fTrackBar = new QSlider(Qt::Horizontal, scrollBar);
  fTrackBar->setObjectName("fTrackBar");
  // The range has to come before the value, since a slider clamps a value to the range it has at
  // that moment. Under the default range of 0 to 99, a start value of 200 would become 99.
  fTrackBar->setRange(5, 400);
  fTrackBar->setValue(5);
  fTrackBar->setMaximumWidth(160);
  ui::SetAccessible(fTrackBar, "Slide to Zoom Timeline", "Slide to Zoom Timeline");
  fZoomOutBtn = MakeButton(scrollBar, "fZoomOutBtn", "-", "Zoom out Timeline");
  // The zoom buttons' captions are signs; their hints name them.
  ui::SetAccessible(fZoomInBtn, "Zoom in Timeline", "Zoom in Timeline");
  ui::SetAccessible(fZoomOutBtn, "Zoom out Timeline", "Zoom out Timeline");
  // A sign needs no more than a square; at a caption's width the two
  // buttons outweighed the slider between them.
  sizeZoomButtons();
  scrollLayout->addWidget(fScrollBar, 1);
  scrollLayout->addWidget(fZoomInBtn);
  scrollLayout->addWidget(fTrackBar);
  scrollLayout->addWidget(fZoomOutBtn);
  return scrollBar;
}

// fPlayerBar has no layout, so nothing places fPlayerPanel automatically; centrePlayerPanel does
// it by hand. The event filter lets the window see the bar's events, a resize among them.
QWidget *TMain::buildPlayerBar(QWidget *rParent) {
  fPlayerBar = new QWidget(rParent);
  fPlayerBar->setObjectName("fPlayerBar");
  fPlayerBar->setMinimumHeight(36);
  fPlayerBar->installEventFilter(this);
  fPlayerPanel = new QWidget(fPlayerBar);
  fPlayerPanel->setObjectName("fPlayerPanel");
  auto *playerLayout = new QHBoxLayout(fPlayerPanel);
  playerLayout->setContentsMargins(0, 2, 0, 2);
  fCurrentProgress = new QProgressBar(fPlayerPanel);
  fCurrentProgress->setObjectName("fCurrentProgress");
  fCurrentProgress->setRange(0, 100);
  fCurrentProgress->setValue(0);
  ui::SetAccessible(fCurrentProgress, "Play Position", "How far the music has played");
  fPositionLbl = new QLabel("0:00/0:00", fPlayerPanel);
  fPositionLbl->setObjectName("fPositionLbl");
  ui::SetAccessible(fPositionLbl, "Position", "The play position and the music's length");
  fBeginBtn = MakeButton(fPlayerPanel, "fBeginBtn", "|<", "Jump to Start");
  fPlayBtn = MakeButton(fPlayerPanel, "fPlayBtn", "P&lay", "Play Music");
  fPauseBtn = MakeButton(fPlayerPanel, "fPauseBtn", "Pa&use", "Pause Music");
  fEndBtn = MakeButton(fPlayerPanel, "fEndBtn", ">|", "Jump to Stop");
  // MakeButton has just named these two by their captions "|<" and ">|", which say little when
  // read aloud, so the names are replaced.
  ui::SetAccessible(fBeginBtn, "Jump to Start", "Jump to Start");
  ui::SetAccessible(fEndBtn, "Jump to Stop", "Jump to Stop");
  // The list type is spelled out because pointers to different widget classes in plain braces give
  // the compiler no common type to deduce.
  for (QWidget *widget : std::initializer_list<QWidget *>{fCurrentProgress, fPositionLbl, fBeginBtn,
                                                          fPlayBtn, fPauseBtn, fEndBtn})
    playerLayout->addWidget(widget);
  return fPlayerBar;
}

void TMain::buildStatusBar() {
  fStepLbl = new QLabel(this);
  fStepLbl->setObjectName("fStepLbl");
  fStepLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ui::SetAccessible(fStepLbl, "Step", "What the editor is doing");
  fProgressBar = new QProgressBar(this);
  fProgressBar->setObjectName("fProgressBar");
  fProgressBar->setRange(0, 100);
  fProgressBar->setMaximumWidth(200);
  // A child hidden explicitly stays hidden when its window is shown, so the bar appears only once
  // something shows it.
  fProgressBar->hide();
  ui::SetAccessible(fProgressBar, "Progress", "How far the video is made");
  // The label takes the free width on the left, where a temporary status message may cover it. A
  // permanent widget sits at the right and is never covered.
  statusBar()->addWidget(fStepLbl, 1);
  statusBar()->addPermanentWidget(fProgressBar);
}

// Only fFirstUseTimer starts here, with its first tick after 20 seconds; the others wait for a
// start() call. Each tick runs under Guard, so an exception shows a message instead of leaving the
// slot.
void TMain::buildTimers() {
  fProgressTimer = MakeTimer(this, "fProgressTimer", 100, false);
  fFirstUseTimer = MakeTimer(this, "fFirstUseTimer", 20000, true);
  fLoadTimer = MakeTimer(this, "fLoadTimer", 1000, false);
  fLoadedTimer = MakeTimer(this, "fLoadedTimer", 10, false);
  fFailedPhotosTimer = MakeTimer(this, "fFailedPhotosTimer", 200, false);
  connect(fProgressTimer, &QTimer::timeout, this, app::Guard(this, [this] { ProgressTick(); }));
  connect(fFirstUseTimer, &QTimer::timeout, this, app::Guard(this, [this] { FirstUseTick(); }));
  connect(fLoadTimer, &QTimer::timeout, this, app::Guard(this, [this] { loadTimerTick(); }));
  connect(fLoadedTimer, &QTimer::timeout, this, app::Guard(this, [this] { LoadedTick(); }));
  connect(fFailedPhotosTimer, &QTimer::timeout, this,
          app::Guard(this, [this] { FailedPhotosTick(); }));
}

void TMain::sizeZoomButtons() {
  for (QPushButton *button : {fZoomInBtn, fZoomOutBtn}) {
    // The hint's height serves for both sides: a hint of 80 by 24 gives a button of 24 by 24.
    // Fixing the size does not change sizeHint(), so a repeated call measures the current style
    // and font afresh.
    const int side = button->sizeHint().height();
    button->setFixedSize(side, side);
  }
}

// Qt can send this event more than once, for instance when a minimised window comes back. Sizing,
// centring and the folder set-up are repeated each time; everything below the fShownOnce check
// happens once.
void TMain::showEvent(QShowEvent *rEvent) {
  QMainWindow::showEvent(rEvent);
  // Sized again with the style and font the window is shown with: a square
  // made before could be too small for its sign.
  sizeZoomButtons();
  centrePlayerPanel();
  fExplorerFrame->SetUpFolders();
  if (fShownOnce)
    return;
  // The timer starts if a project is pending, the wizard is not disabled or a recovery file was
  // left. With DisableWizard set and neither of the other two, it never starts and the window
  // keeps the project it was built with.
  fShownOnce = true;
  // Changes left by an editor that did not close properly are offered first.
  if (!fDocument->PendingOpen().isEmpty() || !ReadOptionBool("DisableWizard", false) ||
      !tRecoveryFileC::FindLeft().isEmpty())
    fLoadTimer->start();
}

void TMain::loadTimerTick() {
  // Stopped first because the timer repeats: if a step below kept a dialog open for more than a
  // second, the next tick would enter this method again.
  fLoadTimer->stop();
  const QString path = fDocument->TakePendingOpen();
  // Work begun in the first moments on the new project stays, as a new
  // project; opening the last project (or a recovery file, kept for the next
  // start) now would drop it unasked.
  if (fDocument->IsChanged())
    return;
  // Recovery comes before the pending project. When OfferRecovery returns true the start is
  // finished, and path is not opened over it.
  if (OfferRecovery())
    return;
  if (!path.isEmpty())
    OpenProject(path);
  else
    // The welcome panel offers the wizard; the start does not open it over
    // the panel.
    NewProject();
}

// Both questions come before anything is given up, and the library is asked only if AskToSave
// returned true. Once both agree, the video is cancelled, playback paused, the layout saved and
// the recovery data discarded, in that order.
void TMain::closeEvent(QCloseEvent *rEvent) {
  // Cancel keeps the window, and a video being made goes on.
  if (!AskToSave() || !libraryMayClose()) {
    // An ignored close event makes Qt keep the window open.
    rEvent->ignore();
    return;
  }
  if (fVideoJob) {
    // Stopped once closing is sure; its partial file goes with it.
    fVideoJob->CancelAndWait();
  }
  PauseClick();
  saveWindowState();
  // A clean exit: nothing is left to recover.
  fDocument->DiscardRecovery();
  rEvent->accept();
}

// Only builds the path. Whether the file is there is checked by the constructor, which offers the
// sample on the welcome panel accordingly.
QString TMain::SampleProject() {
  return QDir(BundledDataFolder()).filePath("sample/sample.cpf");
}

void TMain::OpenSampleClick() {
  // Opened as a template: Save asks for a name of the person's own, and the
  // bundled file stays as shipped.
  ProjectChosen(SampleProject(), true);
}

void TMain::RefreshWelcome() {
  const tProjectC &project = Project();
  // Both conditions must hold: a project with music but a count of 0 already shows the timelines.
  const bool none = project.fMusicFile.isEmpty() && project.Count() == 0;
  if (none)
    fWelcomePanel->SetRecentProjects(RecentProjects());
  // The cast gives both branches the same type, since pointers to two different classes do not
  // convert to each other in a conditional.
  QWidget *page = none ? static_cast<QWidget *>(fWelcomePanel) : fTimelines;
  if (fWorkStack->currentWidget() != page)
    fWorkStack->setCurrentWidget(page);
}

void TMain::restoreWindowState() {
  const QByteArray geometry = QByteArray::fromBase64(ReadOptionString("WindowGeometry").toLatin1());
  if (!geometry.isEmpty())
    restoreGeometry(geometry);
  const QByteArray main = QByteArray::fromBase64(ReadOptionString("MainSplitter").toLatin1());
  // The default split serves two cases: nothing was saved, or restoreState refused the data. The
  // empty check comes first, so restoreState is not tried without data.
  if (main.isEmpty() || !fMainSplitter->restoreState(main)) {
    const int height = std::max(this->height(), 100);
    // At a height of 720 this gives 417 and 302. Integer division loses a pixel, which does no
    // harm as the splitter fits the sizes to its real height.
    fMainSplitter->setSizes({height * cWorkShare / 100, height * (100 - cWorkShare) / 100});
  }
  // There is no fallback here: without a saved state the splitter divides the space between
  // waveform and photos itself.
  const QByteArray work = QByteArray::fromBase64(ReadOptionString("WorkSplitter").toLatin1());
  if (!work.isEmpty())
    fWorkSplitter->restoreState(work);
}

// Qt returns these states as binary data, while the options hold text, hence Base64. The three
// keys must match those in restoreWindowState, or the saved layout is not found again.
void TMain::saveWindowState() {
  WriteOptionString("WindowGeometry", QString::fromLatin1(saveGeometry().toBase64()));
  WriteOptionString("MainSplitter", QString::fromLatin1(fMainSplitter->saveState().toBase64()));
  WriteOptionString("WorkSplitter", QString::fromLatin1(fWorkSplitter->saveState().toBase64()));
}

void TMain::centrePlayerPanel() {
  const QSize size = fPlayerPanel->sizeHint();
  // A panel of 400 by 30 in a bar of 1000 by 36 lands at 300, 3. In a bar only 300 wide the left
  // edge becomes -50, so the panel is cut equally at both ends.
  fPlayerPanel->setGeometry((fPlayerBar->width() - size.width()) / 2,
                            (fPlayerBar->height() - size.height()) / 2, size.width(),
                            size.height());
}
