// The main window's menus, pop-up menus and the wiring of its controls.

#include "ErrorHandler.h"
#include "TMain.h"

#include "ui/Accessible.h"
#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/dialogs/TFirstUseHelp.h"
#include "ui/kinds/KindMenus.h"

#include "online/ServiceSettings.h"
#include "project/Project.h"
#include "project/options/Options.h"

#include <QActionGroup>
#include <QDesktopServices>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>

QAction *TMain::addItem(QMenu *rMenu, const QString &rText, const QString &rName,
                        std::function<void()> rAction) {
  QAction *item = rMenu->addAction(rText);
  item->setObjectName(rName);
  connect(item, &QAction::triggered, this, app::Guard(this, std::move(rAction)));
  return item;
}

void TMain::buildMenus() {
  buildFileMenu();
  buildEditMenu();
  buildEffectsMenu();
  buildHelpMenu();
  buildPopupMenus();

  // Space plays and pauses wherever the focus is in the window.
  auto *space = new QShortcut(QKeySequence(Qt::Key_Space), this);
  space->setObjectName("fPlayShortcut");
  connect(space, &QShortcut::activated, this, app::Guard(this, [this] {
            if (fPlaying && fPauseBtn->isEnabled())
              PauseClick();
            else if (!fPlaying && fPlayBtn->isEnabled())
              PlayClick();
          }));
}

void TMain::buildFileMenu() {
  QMenu *file = menuBar()->addMenu("File");
  file->setObjectName("fFileMenu");
  fOpenItem = addItem(file, "Open...", "fOpenItem", [this] { OpenClick(); });
  fOpenItem->setShortcut(QKeySequence::Open);
  fSaveItem = addItem(file, "Save", "fSaveItem", [this] { Save(); });
  fSaveItem->setShortcut(QKeySequence::Save);
  fSaveAsItem = addItem(file, "Save As...", "fSaveAsItem", [this] { SaveAs(); });
  fSaveAsItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  fNewItem = addItem(file, "New", "fNewItem", [this] { NewClick(false); });
  fNewItem->setShortcut(QKeySequence::New);
  file->addSeparator();
  fMakeLocalItem =
      addItem(file, "Make Local Video...", "fMakeLocalItem", [this] { MakeLocalVideoClick(); });
  file->addSeparator();
  fOpenMusicItem =
      addItem(file, "Open Music File...", "fOpenMusicItem", [this] { OpenMusicClick(); });
  fMakeUploadItem =
      addItem(file, "Make Upload Video...", "fMakeUploadItem", [this] { MakeUploadVideoClick(); });
  fSaveRelativeItem =
      addItem(file, "Save As Relative", "fSaveRelativeItem", [this] { SaveRelativeClick(); });
  fSaveRelativeItem->setCheckable(true);
  file->addSeparator();
  fExitItem = addItem(file, "Exit", "fExitItem", [this] { close(); });
  fExitItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
}

void TMain::buildEffectsMenu() {
  fEffectsMenu = menuBar()->addMenu("Effects");
  fEffectsMenu->setObjectName("fEffectsMenu");
  QMenu *defaults = fEffectsMenu->addMenu("Default");
  defaults->setObjectName("fDefaultMenu");
  fDefaultEffectMenu = defaults->addMenu("Photo Effects");
  fDefaultEffectMenu->setObjectName("fDefaultEffectMenu");
  fDefaultTransitionMenu = defaults->addMenu("Transition");
  fDefaultTransitionMenu->setObjectName("fDefaultTransitionMenu");
  fEffectsMenu->addSeparator();
  fFadeInItem = addItem(fEffectsMenu, "Project Fade In", "fFadeInItem", [this] { FadeInClick(); });
  fFadeInItem->setCheckable(true);
  fFadeOutItem =
      addItem(fEffectsMenu, "Project Fade Out", "fFadeOutItem", [this] { FadeOutClick(); });
  fFadeOutItem->setCheckable(true);
  fEffectsMenu->addSeparator();
  // The wizard's effects page: the wizard is not part of the editor yet.
  fSetEffectsItem = addItem(fEffectsMenu, "Set Effects...", "fSetEffectsItem", [] {});
  fSetEffectsItem->setEnabled(false);
}

void TMain::buildHelpMenu() {
  QMenu *help = menuBar()->addMenu("Help");
  help->setObjectName("fHelpMenu");
  fWizardItem = addItem(help, "New Project Wizard...", "fWizardItem", [this] { NewClick(true); });
  help->addSeparator();
  fPopupItem = addItem(help, "Popup Assistance", "fPopupItem",
                       [this] { fFirstUseHelp->SetShowPopups(fPopupItem->isChecked()); });
  fPopupItem->setCheckable(true);
  fOnlineHelpItem = addItem(help, "Online Help", "fOnlineHelpItem", [] {
    // The help page lives beside the service's endpoint.
    QDesktopServices::openUrl(ServiceUrl().resolved(QUrl("/help")));
  });
  help->addSeparator();
  fAboutItem = addItem(help, "About...", "fAboutItem", [this] { AboutClick(); });
}

void TMain::buildPopupMenus() {
  fRotateItem = addItem(fPhotoPopup, "Rotate", "fRotateItem", [this] { RotateClick(); });
  fDeleteItem = addItem(fPhotoPopup, "Delete", "fDeleteItem", [this] { DeleteClick(); });
  fPhotoPopupSeparator = fPhotoPopup->addSeparator();

  addItem(fRulerPopup, "Set Start", "fRulerSetStartItem",
          [this] { fScaleRuler->SetStartAtX(fScaleRuler->PopupPoint().x()); });
  addItem(fRulerPopup, "Set Stop", "fRulerSetStopItem",
          [this] { fScaleRuler->SetStopAtX(fScaleRuler->PopupPoint().x()); });
  addItem(fRulerPopup, "Set Play Position", "fRulerSetPlayItem",
          [this] { fScaleRuler->SetCurrentAtX(fScaleRuler->PopupPoint().x()); });
}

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

void TMain::connectControls() {
  auto click = [this](QPushButton *rButton, std::function<void()> rAction) {
    connect(rButton, &QPushButton::clicked, this, app::Guard(this, std::move(rAction)));
  };
  click(fPreviewBtn, [this] { PreviewClick(); });
  click(fSaveBtn, [this] { Save(); });
  // Sharing belongs to the online side of the window.
  click(fUploadBtn, [] {});
  click(fSetStartBtn, [this] { SetStartClick(fSetStartBtn->isChecked()); });
  click(fSetStopBtn, [this] { SetStopClick(fSetStopBtn->isChecked()); });
  click(fEffectsBtn, [] {});
  click(fZoomInBtn, [this] { ZoomInClick(); });
  click(fZoomOutBtn, [this] { ZoomOutClick(); });
  click(fPlayBtn, [this] { PlayClick(); });
  click(fPauseBtn, [this] { PauseClick(); });
  click(fBeginBtn, [this] { JumpClick(false); });
  click(fEndBtn, [this] { JumpClick(true); });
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
  connect(fGraphicSound, &TGraphicSound::OnScroll, this,
          [this](TGraphicSound *rSender, int rPixel) { SyncScroll(rSender, rPixel); });
  // The waveform's keys move the play position as a click on the ruler does.
  connect(fGraphicSound, &TGraphicSound::OnSelectTime, this, [this](TGraphicSound *, int rTime) {
    fScaleRuler->SetCurrentTime(rTime);
    RulerSelectTime(controls::eSelectTime, rTime);
  });
  connect(fGraphicSound, &TGraphicSound::OnLyricsChange, this, [this](TGraphicSound *, int rSize) {
    if (rSize == -1)
      AskPopup(2);
  });
  connect(fPhotoTimeline, &TPhotoTimeline::OnScroll, this,
          [this](TPhotoTimeline *rSender, int rPixel) { SyncScroll(rSender, rPixel); });
  connect(fPhotoTimeline, &TPhotoTimeline::OnEmptyQueue, this, [this] { PhotosQueueEmpty(); });
  connect(&Project(), &tProjectC::OnPhotoFailed, this,
          [this](tProjectC *, const QString &rPath, const QString &) { PhotoFailed(rPath); });
  connect(fPhotoTimeline, &QWidget::customContextMenuRequested, this,
          app::Guard(this, [this] { PhotoPopupShow(); }));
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
