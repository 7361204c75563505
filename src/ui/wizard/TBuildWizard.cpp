/*
 * Builds the wizard's dialog as a stack of pages over a row of bottom buttons and ties both to the
 * flow object fFlow. Clicks on Next and Back go to the flow, which decides whether to move and
 * calls back through its hooks: enterPage shows the new page, then refreshButtons redraws the
 * bottom row. A page's number in the stack must equal its number in the flow, so the build methods
 * have to run in page order. Next with a result, Cancel, Escape and closing the window meet in
 * finish, which ends the dialog once.
 */
#include "ui/wizard/TBuildWizard.h"

#include "ui/Accessible.h"
#include "ui/controls/TPhotoGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

using ui::tWizardFlowC;

namespace {

// Makes a wrapping rich text label. A caller that passes an empty text gets the object name as the
// accessible name, so such callers set a readable one straight after.
QLabel *makeText(QWidget *rParent, const QString &rName, const QString &rText) {
  auto *label = new QLabel(rText, rParent);
  label->setObjectName(rName);
  label->setWordWrap(true);
  label->setTextFormat(Qt::RichText);
  // Links go to the default browser.
  label->setOpenExternalLinks(true);
  label->setTextInteractionFlags(Qt::TextBrowserInteraction);
  // Tags are cut out so that a screen reader gets plain words: "<b>Song</b>" is announced as
  // "Song".
  ui::SetAccessible(label, label->text().isEmpty()
                               ? rName
                               : QString(rText).remove(QRegularExpression("<[^>]*>")));
  return label;
}

QPushButton *makeButton(QWidget *rParent, const QString &rName, const QString &rCaption,
                        const QString &rHint) {
  auto *button = new QPushButton(rCaption, rParent);
  button->setObjectName(rName);
  // The ampersand marks a keyboard shortcut in a caption and is not part of the words, so "&Play"
  // would be announced as "Play".
  ui::SetAccessible(button, QString(rCaption).remove('&'), rHint);
  return button;
}

// Appends a page to the stack. The call order fixes the page's index, which enterPage later uses
// as the flow's page number.
QWidget *makePage(QStackedWidget *rPages, const QString &rName) {
  auto *page = new QWidget(rPages);
  page->setObjectName(rName);
  // The count is read before addWidget, so it equals the index this page is about to get: the
  // first page finds 0 and takes title 0. After addWidget the title would be that of the following
  // page.
  ui::SetAccessible(page, TBuildWizard::PageTitle(rPages->count()));
  rPages->addWidget(page);
  return page;
}

} // namespace

// The table is in the order of tPageE and needs one entry for each page before ePageCount; a page
// added to the enum needs its title at the same place. A number outside the range, such as -1 or
// 7, gives an empty string instead of reading past the table.
QString TBuildWizard::PageTitle(int rPage) {
  static const char *const titles[] = {"Welcome to the Vantorel Wizard",
                                       "Select music from our catalog",
                                       "Add your photos",
                                       "Modify Your Effects",
                                       "Preview your movie",
                                       "Share your movie",
                                       "Congratulations"};
  return rPage >= 0 && rPage < tWizardFlowC::ePageCount ? QString::fromLatin1(titles[rPage])
                                                        : QString();
}

// The outer layout must exist before buildButtons, which adds its row to it. No page is entered
// here; that waits for Run.
TBuildWizard::TBuildWizard(QWidget *rParent) : QDialog(rParent) {
  setObjectName("TBuildWizard");
  auto *layout = new QVBoxLayout(this);
  fTitleLbl = new QLabel(this);
  fTitleLbl->setObjectName("fTitleLbl");
  QFont big = fTitleLbl->font();
  // Scales the person's own font instead of fixing a size: 10 points become 14.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  big.setBold(true);
  fTitleLbl->setFont(big);
  ui::SetAccessible(fTitleLbl, "Step");
  layout->addWidget(fTitleLbl);
  fPages = new QStackedWidget(this);
  fPages->setObjectName("fPages");
  ui::SetAccessible(fPages, "Steps");
  layout->addWidget(fPages, 1);
  buildIntro();
  buildMusic();
  buildPhotos();
  buildEffects();
  buildPreview();
  buildShare();
  buildButtons();

  // The public hooks are looked up at the time of the call, so they may be set or replaced after
  // construction. With no fOnLeavePage set, leaving is allowed.
  fFlow.fOnLeave = [this](int rPage, bool rForward) {
    return !fOnLeavePage || fOnLeavePage(rPage, rForward);
  };
  fFlow.fOnEnter = [this](int rPage) { enterPage(rPage); };
  // Set after the controls are built, because refreshButtons writes to the bottom buttons and the
  // loading bar.
  fFlow.fOnChange = [this] { refreshButtons(); };
}

// The widget pointers need no delete: the widgets belong to this dialog's tree of parents, and Qt
// destroys them with it.
TBuildWizard::~TBuildWizard() = default;

void TBuildWizard::buildIntro() {
  fIntroTs = makePage(fPages, "fIntroTs");
  auto *layout = new QVBoxLayout(fIntroTs);
  layout->addWidget(makeText(
      fIntroTs, "fIntroLbl",
      "This wizard makes a music video in a few steps: choose a song from our catalog, add your "
      "photos, look at their effects, watch a preview and share your movie."));
  layout->addStretch(1);
  fDeactivateBtn = new QCheckBox("Do not show this wizard again", fIntroTs);
  fDeactivateBtn->setObjectName("fDeactivateBtn");
  ui::SetAccessible(fDeactivateBtn, fDeactivateBtn->text(),
                    "Start with an empty project from now on");
  // The flow keeps the tick, changes Next to "Done" on the first page and later ends with eNoMore
  // instead of going on.
  connect(fDeactivateBtn, &QCheckBox::toggled, this,
          [this](bool rOn) { fFlow.SetDeactivate(rOn); });
  layout->addWidget(fDeactivateBtn);
}

void TBuildWizard::buildMusic() {
  fMusicTs = makePage(fPages, "fMusicTs");
  auto *layout = new QVBoxLayout(fMusicTs);
  auto *split = new QSplitter(Qt::Horizontal, fMusicTs);
  fmusictree = new QTreeWidget(split);
  fmusictree->setObjectName("fmusictree");
  fmusictree->setHeaderHidden(true);
  ui::SetAccessible(fmusictree, "Music categories", "The catalog's categories");
  fMusic = new QTreeWidget(split);
  fMusic->setObjectName("fMusic");
  fMusic->setHeaderLabels({"Song", "Artist", "Length"});
  fMusic->setRootIsDecorated(false);
  ui::SetAccessible(fMusic, "Tracks", "Choose the song of your movie");
  // Child 1 is the track list; it takes the extra width, while the category tree keeps its stretch
  // of 0.
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);
  fdescription = makeText(fMusicTs, "fdescription", {});
  ui::SetAccessible(fdescription, "Track description");
  layout->addWidget(fdescription);
  auto *status = new QHBoxLayout;
  MainPause = makeButton(fMusicTs, "MainPause", "Play", "Play or stop the track's preview");
  MainPause->setCheckable(true);
  status->addWidget(MainPause);
  globaltext = makeText(fMusicTs, "globaltext", {});
  ui::SetAccessible(globaltext, "Preview status");
  status->addWidget(globaltext, 1);
  MainProg = new QProgressBar(fMusicTs);
  MainProg->setObjectName("MainProg");
  MainProg->setTextVisible(false);
  ui::SetAccessible(MainProg, "Preview progress");
  status->addWidget(MainProg);
  layout->addLayout(status);
  // The explorer fills and drives the list; a selection allows Next.
  connect(fMusic, &QTreeWidget::itemSelectionChanged, this,
          [this] { fFlow.SetTrackSelected(!fMusic->selectedItems().isEmpty()); });
}

void TBuildWizard::buildPhotos() {
  fPhotoTs = makePage(fPages, "fPhotoTs");
  auto *layout = new QVBoxLayout(fPhotoTs);
  auto *split = new QSplitter(Qt::Horizontal, fPhotoTs);
  fShellTree = new QTreeView(split);
  fShellTree->setObjectName("fShellTree");
  // A view does not own its model, so the model is made a child of the tree and goes away with it.
  auto *folders = new QFileSystemModel(fShellTree);
  folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  fShellTree->setModel(folders);
  // Column 0 holds the folder's name; the size, type and date columns after it are hidden, which
  // leaves a plain tree.
  for (int column = 1; column < folders->columnCount(); ++column)
    fShellTree->hideColumn(column);
  fShellTree->header()->hide();
  ui::SetAccessible(fShellTree, "Folders", "Choose the folder of your photos");
  fImageViewer = new QListWidget(split);
  fImageViewer->setObjectName("fImageViewer");
  fImageViewer->setViewMode(QListView::IconMode);
  fImageViewer->setIconSize(QSize(116, 87));
  // Allows several pictures to be picked with Ctrl or Shift, so that one press of Add Photos can
  // cover them together.
  fImageViewer->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ui::SetAccessible(fImageViewer, "Pictures", "Select pictures, then press Add Photos");
  layout->addWidget(split, 1);
  auto *buttons = new QHBoxLayout;
  fAddPhotosBtn = makeButton(fPhotoTs, "fAddPhotosBtn", "Add Photos",
                             "Add the selected pictures to your movie");
  fMoveLeftBtn =
      makeButton(fPhotoTs, "fMoveLeftBtn", "Move Photo Left", "Show the selected photo earlier");
  fMoveRightBtn =
      makeButton(fPhotoTs, "fMoveRightBtn", "Move Photo Right", "Show the selected photo later");
  fDeletePhotoBtn =
      makeButton(fPhotoTs, "fDeletePhotoBtn", "Delete Photo", "Remove the selected photo");
  fRotatePhotoBtn =
      makeButton(fPhotoTs, "fRotatePhotoBtn", "Rotate Photo", "Turn the selected photo");
  // The buttons start disabled, and nothing in this class enables them. Code that fills the lists
  // and the sequence has to do so through the public pointers.
  for (QPushButton *button :
       {fAddPhotosBtn, fMoveLeftBtn, fMoveRightBtn, fDeletePhotoBtn, fRotatePhotoBtn}) {
    button->setEnabled(false);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
  fProjectImages = new TPhotoGrid(fPhotoTs);
  fProjectImages->setObjectName("fProjectImages");
  fProjectImages->SetPhotoWidth(98);
  fProjectImages->SetPhotoHeight(74);
  ui::SetAccessible(fProjectImages, "Photo sequence", "Your photos in the order they are shown");
  layout->addWidget(fProjectImages, 1);
}

void TBuildWizard::buildEffects() {
  fEffectsTs = makePage(fPages, "fEffectsTs");
  auto *layout = new QHBoxLayout(fEffectsTs);
  fEffectsImages = new TPhotoGrid(fEffectsTs);
  fEffectsImages->setObjectName("fEffectsImages");
  ui::SetAccessible(fEffectsImages, "Photos", "Choose the photo whose effects you change");
  layout->addWidget(fEffectsImages, 1);
  auto *side = new QVBoxLayout;
  fEffectsImage = new QLabel(fEffectsTs);
  fEffectsImage->setObjectName("fEffectsImage");
  fEffectsImage->setFixedSize(300, 225);
  fEffectsImage->setAlignment(Qt::AlignCenter);
  fEffectsImage->setStyleSheet("background: black");
  ui::SetAccessible(fEffectsImage, "Selected photo");
  side->addWidget(fEffectsImage);
  auto *family = new QHBoxLayout;
  // The exclusive group makes the three buttons work as one choice: checking the transition button
  // unchecks the effect button.
  fFamilyGroup = new QButtonGroup(this);
  fFamilyGroup->setExclusive(true);
  // Makes one family's button with its menu. The menu comes back through rMenu, a reference to the
  // member pointer, and the button as the return value. With MenuButtonPopup a click on the button
  // itself checks the family, while the arrow beside it opens the menu.
  auto makeFamily = [&](const QString &rName, const QString &rCaption, const QString &rHint,
                        QMenu *&rMenu, const QString &rMenuName) {
    auto *button = new QToolButton(fEffectsTs);
    button->setObjectName(rName);
    button->setText(rCaption);
    button->setCheckable(true);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    // setMenu does not take ownership, so the button is given as the menu's parent.
    rMenu = new QMenu(button);
    rMenu->setObjectName(rMenuName);
    rMenu->setAccessibleName(rHint);
    button->setMenu(rMenu);
    ui::SetAccessible(button, rCaption, rHint);
    fFamilyGroup->addButton(button);
    family->addWidget(button);
    return button;
  };
  fEffectBtn =
      makeFamily("fEffectBtn", "No Effect", "The photo's effect", fEffectsPm, "fEffectsPm");
  fTransitionBtn = makeFamily("fTransitionBtn", "No Transition", "The photo's transition",
                              fTransitionsPm, "fTransitionsPm");
  fOverlayBtn =
      makeFamily("fOverlayBtn", "No Text", "The photo's text", fOverlaysPm, "fOverlaysPm");
  // An exclusive group does not check a button by itself; without this the page would start with
  // no family chosen.
  fEffectBtn->setChecked(true);
  side->addLayout(family);
  fDialogPnl = new QWidget(fEffectsTs);
  fDialogPnl->setObjectName("fDialogPnl");
  ui::SetAccessible(fDialogPnl, "Settings");
  auto *panel = new QVBoxLayout(fDialogPnl);
  fEffectNotesLbl = makeText(fDialogPnl, "fEffectNotesLbl", {});
  ui::SetAccessible(fEffectNotesLbl, "Settings notes");
  fInstructionsLbl = makeText(fDialogPnl, "fInstructionsLbl", {});
  ui::SetAccessible(fInstructionsLbl, "Instructions");
  fEffectPages = new QStackedWidget(fDialogPnl);
  fEffectPages->setObjectName("fEffectPages");
  ui::SetAccessible(fEffectPages, "Settings pages");
  fEffectPage1 = new QWidget(fEffectPages);
  fEffectPage1->setObjectName("fEffectPage1");
  fEffectPage2 = new QWidget(fEffectPages);
  fEffectPage2->setObjectName("fEffectPage2");
  for (QWidget *page : {fEffectPage1, fEffectPage2}) {
    // The layout installs itself on the page and is owned by it, so no pointer is kept;
    // page->layout() reaches it when settings are added.
    new QVBoxLayout(page);
    ui::SetAccessible(page, "Settings page");
    fEffectPages->addWidget(page);
  }
  panel->addWidget(fEffectNotesLbl);
  panel->addWidget(fInstructionsLbl);
  panel->addWidget(fEffectPages, 1);
  side->addWidget(fDialogPnl, 1);
  layout->addLayout(side);
}

void TBuildWizard::buildPreview() {
  fPreviewTs = makePage(fPages, "fPreviewTs");
  auto *layout = new QVBoxLayout(fPreviewTs);
  fImage = new QLabel(fPreviewTs);
  fImage->setObjectName("fImage");
  fImage->setFixedSize(560, 420);
  fImage->setStyleSheet("background: black");
  ui::SetAccessible(fImage, "Movie preview");
  layout->addWidget(fImage, 0, Qt::AlignHCenter);
  // Kept out of the layout and hidden, so it takes no room under the preview. Its size is that of
  // fImage, so the two pictures match.
  fOverlayImg = new QLabel(fPreviewTs);
  fOverlayImg->setObjectName("fOverlayImg");
  fOverlayImg->setFixedSize(560, 420);
  fOverlayImg->hide();
  ui::SetAccessible(fOverlayImg, "Overlay picture");
  fTrackBar = new QSlider(Qt::Horizontal, fPreviewTs);
  fTrackBar->setObjectName("fTrackBar");
  // An empty range holds the slider at 0 until the range is set for a movie.
  fTrackBar->setRange(0, 0);
  ui::SetAccessible(fTrackBar, "Position", "Move to a moment of the movie");
  layout->addWidget(fTrackBar);
  auto *controls = new QHBoxLayout;
  fPlayBtn = makeButton(fPreviewTs, "fPlayBtn", "Play", "Play the preview");
  fPauseBtn = makeButton(fPreviewTs, "fPauseBtn", "Pause", "Pause the preview");
  // A hidden widget takes no space in the layout, so the row starts with Play alone.
  fPauseBtn->hide();
  fStatus = new QLabel("0:00/0:00", fPreviewTs);
  fStatus->setObjectName("fStatus");
  ui::SetAccessible(fStatus, "Time");
  // This box is also read by the handlers of "Share Now..." and of Next, so it has to exist before
  // either can be clicked.
  fNoEffectsChk = new QCheckBox("Turn off effects", fPreviewTs);
  fNoEffectsChk->setObjectName("fNoEffectsChk");
  ui::SetAccessible(fNoEffectsChk, fNoEffectsChk->text(),
                    "Show and make the movie without effects and transitions");
  controls->addWidget(fPlayBtn);
  controls->addWidget(fPauseBtn);
  controls->addWidget(fStatus);
  controls->addStretch(1);
  controls->addWidget(fNoEffectsChk);
  layout->addLayout(controls);
}

void TBuildWizard::buildShare() {
  fShareTs = makePage(fPages, "fShareTs");
  auto *layout = new QVBoxLayout(fShareTs);
  fShareText = makeText(fShareTs, "fShareText",
                        "Your movie is ready. Press Share Now to make the video and upload it, so "
                        "that your friends and family can watch it.");
  layout->addWidget(fShareText);
  fShareButton =
      makeButton(fShareTs, "fShareButton", "Share Now...", "Make the video and share it");
  layout->addWidget(fShareButton, 0, Qt::AlignLeft);
  layout->addStretch(1);
  // The box is read at the click, so a change made on going back to the preview counts. Sharing
  // neither moves the flow nor closes the dialog.
  connect(fShareButton, &QPushButton::clicked, this, [this] {
    if (fOnShare)
      fOnShare(fNoEffectsChk->isChecked());
  });

  // The closing page is built here, after the share page, to get the last index, 6.
  fDoneTs = makePage(fPages, "fDoneTs");
  auto *done = new QVBoxLayout(fDoneTs);
  fDoneText = makeText(fDoneTs, "fDoneText",
                       "You have made your movie. Press Done to go on in the editor, where you can "
                       "change every photo, effect and text of your project.");
  done->addWidget(fDoneText);
  done->addStretch(1);
}

void TBuildWizard::buildButtons() {
  auto *bottom = new QHBoxLayout;
  fLoadingLbl = new QLabel("Loading photos:", this);
  fLoadingLbl->setObjectName("fLoadingLbl");
  ui::SetAccessible(fLoadingLbl, fLoadingLbl->text());
  fLoadingProgress = new QProgressBar(this);
  fLoadingProgress->setObjectName("fLoadingProgress");
  ui::SetAccessible(fLoadingProgress, "Photos loaded");
  fLoadingLbl->hide();
  fLoadingProgress->hide();
  bottom->addWidget(fLoadingLbl);
  bottom->addWidget(fLoadingProgress);
  bottom->addStretch(1);
  fBackBtn = makeButton(this, "fBackBtn", "< Back", "Go to the previous step");
  fNextBtn = makeButton(this, "fNextBtn", "Next >", "Go to the next step");
  fCancelBtn = makeButton(this, "fCancelBtn", "Cancel", "Close the wizard");
  // Enter presses Next; Escape is reject(), which cancels.
  fNextBtn->setDefault(true);
  // A push button in a dialog is auto-default and would take Enter over while it has the focus.
  // Turning that off for Back and Cancel leaves Enter with the default button.
  fBackBtn->setAutoDefault(false);
  fCancelBtn->setAutoDefault(false);
  bottom->addWidget(fBackBtn);
  bottom->addWidget(fNextBtn);
  bottom->addWidget(fCancelBtn);
  // layout() returns the base type, which has no addLayout; the cast holds because the constructor
  // made a QVBoxLayout.
  static_cast<QVBoxLayout *>(layout())->addLayout(bottom);
  connect(fBackBtn, &QPushButton::clicked, this, [this] { fFlow.Back(); });
  connect(fNextBtn, &QPushButton::clicked, this, [this] {
    // Read before Next, which may move the page: going from page 5 to 6 would otherwise look like
    // a press on the last page.
    const bool last = fFlow.Page() == fFlow.LastPage();
    const tWizardFlowC::tResultE result = fFlow.Next();
    // fOnFinish runs before finish, so the dialog is still open and fOnClose comes after it.
    // Ending from the first page with eNoMore skips it.
    if (result == tWizardFlowC::eOK && last && fOnFinish)
      fOnFinish(fNoEffectsChk->isChecked());
    // eNone means that the flow moved on or was held back; in both cases the dialog stays open.
    if (result != tWizardFlowC::eNone)
      finish(result);
  });
  connect(fCancelBtn, &QPushButton::clicked, this, [this] { finish(fFlow.Cancel()); });
}

// May be called again on the same dialog, since fFinished is reset; left true, finish would return
// at once and the buttons could no longer end exec. Start enters the first page, hooks included,
// before exec shows the window. Run(title, 3, 3) shows the effects page alone. The flow's tick and
// track selection are not reset here.
int TBuildWizard::Run(const QString &rTitle, int rFirstPage, int rLastPage) {
  setWindowTitle(rTitle);
  fFinished = false;
  fFlow.SetRange(rFirstPage, rLastPage);
  fFlow.Start();
  globaltext->clear();
  return exec();
}

// Called by the flow with its page already set. The window's hook comes last, so it finds the new
// page and title in place; the flow refreshes the buttons after it returns.
void TBuildWizard::enterPage(int rPage) {
  fPages->setCurrentIndex(rPage);
  fTitleLbl->setText(PageTitle(rPage));
  // Replaces the accessible name "Step" from the constructor, so that the step's title is
  // announced.
  fTitleLbl->setAccessibleName(PageTitle(rPage));
  if (fOnEnterPage)
    fOnEnterPage(rPage);
}

// Copies the flow's answer to the widgets and decides nothing itself; a new button rule belongs in
// tWizardFlowC::Buttons.
void TBuildWizard::refreshButtons() {
  const tWizardFlowC::tButtonsR b = fFlow.Buttons();
  fBackBtn->setVisible(b.fBackVisible);
  fBackBtn->setEnabled(b.fBackEnabled);
  fNextBtn->setVisible(b.fNextVisible);
  fNextBtn->setEnabled(b.fNextEnabled);
  fNextBtn->setText(b.fNextCaption);
  fCancelBtn->setText(b.fCancelCaption);
  // The caption can change between "Next >" and "Done", so the accessible name follows it. The
  // present description is passed back in to keep the hint.
  ui::SetAccessible(fNextBtn, b.fNextCaption, fNextBtn->accessibleDescription());
  ui::SetAccessible(fCancelBtn, b.fCancelCaption, fCancelBtn->accessibleDescription());
  // With Next hidden, Enter presses the closing button.
  fCancelBtn->setDefault(!b.fNextVisible);
  fNextBtn->setDefault(b.fNextVisible);
  fLoadingLbl->setVisible(b.fLoadingVisible);
  fLoadingProgress->setVisible(b.fLoadingVisible);
  // The range comes before the value, because a progress bar ignores a value outside its range: 2
  // of 5 would be lost while the maximum is still 0. With nothing to load both numbers are 0,
  // which Qt draws as a busy bar, but it is hidden then.
  fLoadingProgress->setRange(0, b.fLoadingMax);
  fLoadingProgress->setValue(b.fLoadingValue);
}

// The common end of the dialog. The flag is set before fOnClose and done, so a close that arrives
// during either returns at once: the hook runs once and the first result stands.
void TBuildWizard::finish(int rResult) {
  if (fFinished)
    return;
  fFinished = true;
  if (fOnClose)
    fOnClose();
  done(rResult);
}

// QDialog calls this for Escape. The base version would end with 0, which is eNone and no result
// of the wizard, and would skip fOnClose.
void TBuildWizard::reject() {
  finish(fFlow.Cancel());
}

// Closing the window counts as Cancel: 2 for a range of pages, 1 for a single page. After an
// earlier finish the call does nothing, and the event is still accepted.
void TBuildWizard::closeEvent(QCloseEvent *rEvent) {
  finish(fFlow.Cancel());
  rEvent->accept();
}
