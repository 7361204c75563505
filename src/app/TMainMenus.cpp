// The main window's menus, pop-up menus and the wiring of its controls.

#include "ErrorHandler.h"
#include "TMain.h"

#include "ui/Accessible.h"
#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/dialogs/TFirstUseHelp.h"
#include "ui/explorer/ExplorerHistory.h"
#include "ui/kinds/KindMenus.h"

#include "online/ServiceSettings.h"
#include "project/Project.h"
#include "project/options/Options.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QActionGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QTextEdit>
#include <QToolButton>

// Builds the window's menu bar, pop-up menus and keyboard shortcuts, and connects its buttons,
// sliders and views to the handler methods of TMain. Menu items go through addItem and push
// buttons through the click lambda in connectControls; both wrap the action in app::Guard before
// connecting it. Focus changes reach RefreshKeys, which switches the Space and Return shortcuts on
// or off. The scroll signals of the waveform, timeline and ruler all end in SyncScroll.
// buildEffectsMenu has to run before buildDefaultMenus, which fills the submenus created there.
QAction *TMain::addItem(QMenu *rMenu, const QString &rText, const QString &rName,
                        std::function<void()> rAction) {
  QAction *item = rMenu->addAction(rText);
  item->setObjectName(rName);
  // With the window as context object, Qt drops the connection when the window is destroyed. The
  // item itself belongs to rMenu, so clearing that menu deletes it.
  connect(item, &QAction::triggered, this, app::Guard(this, std::move(rAction)));
  return item;
}

// The first four calls set the order of titles in the menu bar, since each one appends its menu.
// fPhotoPopup and fRulerPopup must already exist here, because buildPopupMenus only adds items to
// them.
void TMain::buildMenus() {
  buildFileMenu();
  buildEditMenu();
  buildEffectsMenu();
  buildHelpMenu();
  buildPopupMenus();
  buildKeys();
}

// The window's mnemonics, one letter each among the menu bar's titles and
// the buttons shown with them: File F, Edit E, Effects C, Help H; Preview
// P, Save S, Share A, Set Start R, Set Stop O, Effects T, Play L, Pause U;
// the welcome panel's N, M, W and digits.
void TMain::buildKeys() {
  fPlayShortcut = new QShortcut(QKeySequence(Qt::Key_Space), this);
  fPlayShortcut->setObjectName("fPlayShortcut");
  // The handlers are called directly, so the enabled state of the matching button is tested first;
  // otherwise Space could start or pause playback while the button for it is greyed out.
  connect(fPlayShortcut, &QShortcut::activated, this, app::Guard(this, [this] {
            if (fPlaying && fPauseBtn->isEnabled())
              PauseClick();
            else if (!fPlaying && fPlayBtn->isEnabled())
              PlayClick();
          }));
  // Buttons outside dialogs take no Return of their own.
  fPressShortcut = new QShortcut(this);
  fPressShortcut->setObjectName("fPressShortcut");
  fPressShortcut->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  // Off until RefreshKeys sees a button with the focus. An enabled shortcut takes the key before
  // the focused widget does, so leaving it on would keep Return from text fields and lists.
  fPressShortcut->setEnabled(false);
  connect(fPressShortcut, &QShortcut::activated, this, [this] {
    // The cast gives null when nothing has the focus or the widget is no button, and the key then
    // does nothing. animateClick emits clicked, so Return runs the same connected handler as the
    // mouse.
    if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()))
      if (button->isEnabled())
        button->animateClick();
  });
  // The signal belongs to the application, so it also reports focus moving into other windows, and
  // a null widget when the focus leaves the program. RefreshKeys has to cope with both.
  fFocusConnection = connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget *, QWidget *rNow) { RefreshKeys(rNow); });
  // F10 opens the menu bar, as on the desktops around.
  auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
  menuKey->setObjectName("fMenuBarShortcut");
  // fFileMenu is read when the key is pressed, so it only has to be set by then.
  connect(menuKey, &QShortcut::activated, this,
          [this] { menuBar()->setActiveAction(fFileMenu->menuAction()); });
}

// Decides from the newly focused widget which of the two shortcuts may act. A push button keeps
// Space for itself and gets Return; a line edit keeps both keys; a plain view leaves Space to
// playback and has no use for the Return shortcut. With null or a widget of another window, ours
// is false, so the Space shortcut is on and the Return shortcut off.
void TMain::RefreshKeys(QWidget *rFocus) {
  const bool ours = rFocus && rFocus->window() == this;
  // Controls that do something with Space themselves keep it.
  const bool takesSpace =
      ours && (qobject_cast<QAbstractButton *>(rFocus) ||
               qobject_cast<QAbstractItemView *>(rFocus) || qobject_cast<QLineEdit *>(rFocus) ||
               qobject_cast<QTextEdit *>(rFocus) || qobject_cast<QPlainTextEdit *>(rFocus) ||
               qobject_cast<QAbstractSpinBox *>(rFocus) || qobject_cast<QComboBox *>(rFocus) ||
               qobject_cast<QMenuBar *>(rFocus) || qobject_cast<QMenu *>(rFocus));
  fPlayShortcut->setEnabled(!takesSpace);
  // Narrower than the Space test: check boxes and radio buttons are abstract buttons too and keep
  // Space, but they get no Return.
  fPressShortcut->setEnabled(
      ours && (qobject_cast<QPushButton *>(rFocus) || qobject_cast<QToolButton *>(rFocus)));
}

void TMain::buildFileMenu() {
  QMenu *file = menuBar()->addMenu("&File");
  fFileMenu = file;
  file->setObjectName("fFileMenu");
  fNewItem = addItem(file, "&New", "fNewItem", [this] { NewClick(false); });
  fNewItem->setShortcut(QKeySequence::New);
  fOpenItem = addItem(file, "&Open...", "fOpenItem", [this] { OpenClick(); });
  fOpenItem->setShortcut(QKeySequence::Open);
  fOpenRecentMenu = file->addMenu("Open &Recent");
  fOpenRecentMenu->setObjectName("fOpenRecentMenu");
  connect(fOpenRecentMenu, &QMenu::aboutToShow, this, [this] { RebuildRecentMenu(); });
  // Filled once now so the submenu has entries before its first opening; aboutToShow then
  // refreshes it each time, which picks up files deleted or added meanwhile.
  RebuildRecentMenu();
  fSaveItem = addItem(file, "&Save", "fSaveItem", [this] { Save(); });
  fSaveItem->setShortcut(QKeySequence::Save);
  fSaveAsItem = addItem(file, "Save &As...", "fSaveAsItem", [this] { SaveAs(); });
  fSaveAsItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  file->addSeparator();
  fAddPhotosItem = addItem(file, "Add &Photos...", "fAddPhotosItem", [this] { AddPhotosClick(); });
  fAddPhotosItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  ui::SetHint(fAddPhotosItem, "Add photos at the play position");
  file->addSeparator();
  fMakeLocalItem =
      addItem(file, "&Make Local Video...", "fMakeLocalItem", [this] { MakeLocalVideoClick(); });
  file->addSeparator();
  fOpenMusicItem =
      addItem(file, "Open M&usic File...", "fOpenMusicItem", [this] { OpenMusicClick(); });
  fMakeUploadItem =
      addItem(file, "Make Up&load Video...", "fMakeUploadItem", [this] { MakeUploadVideoClick(); });
  fSaveRelativeItem =
      addItem(file, "Save As Relati&ve", "fSaveRelativeItem", [this] { SaveRelativeClick(); });
  // Qt flips the check mark before it emits triggered, so SaveRelativeClick already runs with the
  // new state.
  fSaveRelativeItem->setCheckable(true);
  file->addSeparator();
  // Goes through close(), so leaving by the menu raises the same close event as the window's own
  // close button.
  fExitItem = addItem(file, "E&xit", "fExitItem", [this] { close(); });
  fExitItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
}

QStringList TMain::RecentProjects() const {
  // The history keeps the latest last; missing files are left out.
  QStringList projects;
  const QStringList history = tExplorerHistoryC().Projects();
  // Walking backwards puts the latest first, and the contains test keeps only the latest mention
  // of a path. A history of a, b, a gives a, b when both files exist. Paths are compared as exact
  // text.
  for (auto it = history.crbegin(); it != history.crend(); ++it)
    if (QFileInfo(*it).isFile() && !projects.contains(*it))
      projects << *it;
  return projects;
}

// Throws away the old items and builds new ones, so no pointer to a recent item may be kept across
// a rebuild.
void TMain::RebuildRecentMenu() {
  fOpenRecentMenu->clear();
  const QStringList projects = RecentProjects();
  for (int i = 0; i < projects.size(); ++i) {
    const QString &path = projects[i];
    const QString name = QFileInfo(path).fileName();
    // The first nine entries get a digit as mnemonic: index 0 reads "&1 " and the file name, index
    // 8 "&9 ", and from index 9 on the name stands alone. The lambda holds its own copy of path,
    // because the local list is gone by the time the item is chosen.
    QAction *item =
        addItem(fOpenRecentMenu, (i < 9 ? QString("&%1 ").arg(i + 1) : QString()) + name,
                QString("fRecentItem%1").arg(i), [this, path] { ProjectChosen(path, false); });
    // Only the file name is in the text, so the full path in the hint tells apart files of the
    // same name in different folders.
    ui::SetHint(item, path);
  }
  if (projects.isEmpty()) {
    QAction *none = fOpenRecentMenu->addAction("No recent projects");
    none->setObjectName("fNoRecentItem");
    none->setEnabled(false);
  }
}

// The two submenus under Default are left empty here; buildDefaultMenus fills them.
void TMain::buildEffectsMenu() {
  fEffectsMenu = menuBar()->addMenu("Effe&cts");
  fEffectsMenu->setObjectName("fEffectsMenu");
  QMenu *defaults = fEffectsMenu->addMenu("&Default");
  defaults->setObjectName("fDefaultMenu");
  fDefaultEffectMenu = defaults->addMenu("Photo &Effects");
  fDefaultEffectMenu->setObjectName("fDefaultEffectMenu");
  fDefaultTransitionMenu = defaults->addMenu("&Transition");
  fDefaultTransitionMenu->setObjectName("fDefaultTransitionMenu");
  fEffectsMenu->addSeparator();
  fFadeInItem = addItem(fEffectsMenu, "Project Fade &In", "fFadeInItem", [this] { FadeInClick(); });
  fFadeInItem->setCheckable(true);
  fFadeOutItem =
      addItem(fEffectsMenu, "Project Fade &Out", "fFadeOutItem", [this] { FadeOutClick(); });
  fFadeOutItem->setCheckable(true);
  fShowLyricsItem = addItem(fEffectsMenu, "Show &Lyrics in Video", "fShowLyricsItem",
                            [this] { ShowLyricsClick(); });
  fShowLyricsItem->setCheckable(true);
  ui::SetHint(fShowLyricsItem, "The song's lyrics as karaoke captions in the preview and videos");
  fLyricsSettingsItem = addItem(fEffectsMenu, "L&yrics Settings...", "fLyricsSettingsItem",
                                [this] { LyricsSettingsClick(); });
  ui::SetHint(fLyricsSettingsItem, "Where the lyrics stand and their font");
  fEffectsMenu->addSeparator();
  // The wizard's effects page alone.
  fSetEffectsItem =
      addItem(fEffectsMenu, "&Set Effects...", "fSetEffectsItem", [this] { SetEffectsClick(); });
}

void TMain::buildHelpMenu() {
  QMenu *help = menuBar()->addMenu("&Help");
  help->setObjectName("fHelpMenu");
  fWizardItem = addItem(help, "New Project &Wizard...", "fWizardItem", [this] { NewClick(true); });
  help->addSeparator();
  // isChecked is read when the item is triggered, after Qt has toggled it, so the value passed on
  // is the new choice.
  fPopupItem = addItem(help, "&Popup Assistance", "fPopupItem",
                       [this] { fFirstUseHelp->SetShowPopups(fPopupItem->isChecked()); });
  fPopupItem->setCheckable(true);
  // The leading slash makes resolved() replace the endpoint's whole path and keep its scheme and
  // host: a path of /a/b becomes /help, not /a/help.
  fOnlineHelpItem = addItem(help, "Online &Help", "fOnlineHelpItem", [] {
    // The help page lives beside the service's endpoint.
    QDesktopServices::openUrl(ServiceUrl().resolved(QUrl("/help")));
  });
  help->addSeparator();
  fAboutItem = addItem(help, "&About...", "fAboutItem", [this] { AboutClick(); });
}

void TMain::buildPopupMenus() {
  fRotateItem = addItem(fPhotoPopup, "&Rotate", "fRotateItem", [this] { RotateClick(); });
  fDeleteItem = addItem(fPhotoPopup, "&Delete", "fDeleteItem", [this] { DeleteClick(); });
  fPhotoPopupSeparator = fPhotoPopup->addSeparator();

  // The three ruler items ask for PopupPoint when chosen, not when built, so one set of items
  // serves every place the menu is opened.
  addItem(fRulerPopup, "Set &Start", "fRulerSetStartItem",
          [this] { fScaleRuler->SetStartAtX(fScaleRuler->PopupPoint().x()); });
  addItem(fRulerPopup, "Set S&top", "fRulerSetStopItem",
          [this] { fScaleRuler->SetStopAtX(fScaleRuler->PopupPoint().x()); });
  addItem(fRulerPopup, "Set &Play Position", "fRulerSetPlayItem",
          [this] { fScaleRuler->SetCurrentAtX(fScaleRuler->PopupPoint().x()); });
}

// Both menus are emptied first, so the method can run again when a default changes and start from
// bare menus. The current default is passed in by value at that moment.
void TMain::buildDefaultMenus() {
  fDefaultEffectMenu->clear();
  fDefaultTransitionMenu->clear();
  fDefaultEffectGroup =
      ui::BuildDefaultKindMenu(ui::tKindFamilyE::eEffect, fDefaultEffect, fDefaultEffectMenu,
                               [this](int rCode) { DefaultEffectChosen(rCode); });
  fDefaultTransitionGroup = ui::BuildDefaultKindMenu(
      ui::tKindFamilyE::eTransition, fDefaultTransition, fDefaultTransitionMenu,
      [this](int rCode) { DefaultTransitionChosen(rCode); });
}

// Must run once per window: Qt would add a second connection for each lambda, and one click would
// then act twice.
void TMain::connectControls() {
  auto click = [this](QPushButton *rButton, std::function<void()> rAction) {
    connect(rButton, &QPushButton::clicked, this, app::Guard(this, std::move(rAction)));
  };
  click(fPreviewBtn, [this] { PreviewClick(); });
  click(fSaveBtn, [this] { Save(); });
  // Sharing belongs to the online side of the window.
  click(fUploadBtn, [this] { ShareClick(); });
  // clicked comes after a checkable button has toggled, so isChecked gives the state the user has
  // just chosen; the same holds for the stop button.
  click(fSetStartBtn, [this] { SetStartClick(fSetStartBtn->isChecked()); });
  click(fSetStopBtn, [this] { SetStopClick(fSetStopBtn->isChecked()); });
  click(fEffectsBtn, [this] { SetEffectsClick(); });
  click(fZoomInBtn, [this] { ZoomInClick(); });
  click(fZoomOutBtn, [this] { ZoomOutClick(); });
  click(fPlayBtn, [this] { PlayClick(); });
  click(fPauseBtn, [this] { PauseClick(); });
  click(fBeginBtn, [this] { JumpClick(false); });
  click(fEndBtn, [this] { JumpClick(true); });
  // valueChanged is emitted for changes made by code as well as by the user, so TrackBarChange and
  // ScrollBarChange also run when a handler sets the value, unless signals are blocked.
  connect(fTrackBar, &QSlider::valueChanged, this,
          [this](int rPosition) { TrackBarChange(rPosition); });
  connect(fScrollBar, &QScrollBar::valueChanged, this,
          [this](int rPosition) { ScrollBarChange(rPosition); });

  connect(fGraphicSound, &TGraphicSound::OnLoad, this, app::Guard(this, [this] { MusicLoaded(); }));
  connect(fGraphicSound, &TGraphicSound::OnLoadError, this,
          [this](TGraphicSound *, const QString &rError) { LyricsLoadError(rError); });
  connect(fGraphicSound, &TGraphicSound::OnDecodeError, this,
          [this](TGraphicSound *, const QString &rError) { MusicDecodeError(rError); });
  connect(fGraphicSound, &TGraphicSound::OnScale, this,
          [this](TGraphicSound *, double rScale) { WaveScale(rScale); });
  // The sender is passed along so that SyncScroll can tell which of the three views moved.
  connect(fGraphicSound, &TGraphicSound::OnScroll, this,
          [this](TGraphicSound *rSender, int rPixel) { SyncScroll(rSender, rPixel); });
  // The waveform's keys move the play position as a click on the ruler does.
  connect(fGraphicSound, &TGraphicSound::OnSelectTime, this, [this](TGraphicSound *, int rTime) {
    // The ruler is set first, then the time goes to the same method that the ruler's own
    // OnSelectTime reaches.
    fScaleRuler->SetCurrentTime(rTime);
    RulerSelectTime(controls::eSelectTime, rTime);
  });
  // Only a size of -1 brings up the popup question; other sizes are ignored here.
  connect(fGraphicSound, &TGraphicSound::OnLyricsChange, this, [this](TGraphicSound *, int rSize) {
    if (rSize == -1)
      AskPopup(2);
  });
  connect(fPhotoTimeline, &TPhotoTimeline::OnScroll, this,
          [this](TPhotoTimeline *rSender, int rPixel) { SyncScroll(rSender, rPixel); });
  connect(fPhotoTimeline, &TPhotoTimeline::OnEmptyQueue, this, [this] { PhotosQueueEmpty(); });
  // Tied to the object Project() returns at this moment; another project object would need a
  // connection of its own.
  connect(&Project(), &tProjectC::OnPhotoFailed, this,
          [this](tProjectC *, const QString &rPath, const QString &) { PhotoFailed(rPath); });
  // Qt emits this signal only while the timeline's context menu policy is CustomContextMenu. The
  // point is in the timeline's own coordinates.
  connect(fPhotoTimeline, &QWidget::customContextMenuRequested, this, [this](QPoint rPoint) {
    app::Guard(this, [this, rPoint] { PhotoPopupShow(rPoint); })();
  });
  // The window's eventFilter now sees the ruler's events before the ruler does, and returning true
  // there would keep them from it.
  fScaleRuler->installEventFilter(this);
  connect(fScaleRuler, &TScaleRuler::OnScroll, this,
          [this](TScaleRuler *rSender, int rPixel) { SyncScroll(rSender, rPixel); });
  connect(fScaleRuler, &TScaleRuler::OnSelectTime, this,
          [this](TScaleRuler *, controls::tTimeTypeE rType, int rTime) {
            RulerSelectTime(rType, rTime);
          });
  connect(fScaleRuler, &TScaleRuler::OnRollover, this,
          [this](TScaleRuler *, controls::tDragObjectE rObject, int rX, int rY) {
            RulerRollover(rObject, rX, rY);
          });
}
