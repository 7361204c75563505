// window_shots: builds every small window of the editor offscreen with
// realistic content and saves what each one looks like as a PNG, for a
// person to look at (scripts/window-shots runs it at scales 1 and 2).
//
//   window_shots <output folder> <sample project folder>

#include "app/TMain.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/dialogs/FirstUsePopups.h"
#include "ui/dialogs/TAbout.h"
#include "ui/dialogs/TBalloon.h"
#include "ui/dialogs/THintWindow.h"
#include "ui/dialogs/TLoading.h"
#include "ui/dialogs/TProgress.h"
#include "ui/dialogs/TRolloverHint.h"
#include "ui/kinds/KindMenus.h"
#include "ui/kinds/KindUi.h"
#include "ui/kinds/RegisterKindUi.h"
#include "ui/kinds/TextPrompt.h"

#include "project/Event.h"
#include "project/Project.h"
#include "project/options/ExRegistry.h"
#include "render/kinds/KenBurnsEffect.h"
#include "render/kinds/RegisterKinds.h"
#include "render/kinds/ShapeTransition.h"
#include "render/kinds/SpinTransition.h"
#include "render/kinds/TextOverlay.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Set once in main before the first shot; Save resolves its picture names against it.
QDir gOut;

// Keeps the event loop turning for at least rMs, so timers and repaints go on where a plain sleep
// would hold them up. Each pass handles pending events for up to 10 ms.
void ProcessFor(int rMs) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < rMs)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The condition is tested before the deadline, so one that is already true succeeds at once, and
// one that turns true during the last slice still counts. Returns false only on a timeout.
bool WaitUntil(const std::function<bool()> &rDone, int rTimeoutMs = 60000) {
  QDeadlineTimer deadline(rTimeoutMs);
  while (!rDone()) {
    if (deadline.hasExpired())
      return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Lets events run for 50 ms first, so that a window shown just before can lay itself out. The
// widget paints itself into the picture, so other windows over it do not matter. A failed write is
// only reported; the run goes on and the exit code stays 0.
void Save(QWidget *rWidget, const QString &rName) {
  ProcessFor(50);
  const QString path = gOut.filePath(rName + ".png");
  if (!rWidget->grab().save(path))
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  else
    std::printf("%s\n", qPrintable(path));
}

// Opens rMenu beside the screen's corner and saves it.
void SaveMenu(QMenu *rMenu, const QString &rName) {
  // popup() returns at once, unlike exec(), so the open menu can be saved from here.
  rMenu->popup(QPoint(40, 40));
  ProcessFor(50);
  Save(rMenu, rName);
  rMenu->hide();
}

// Each family submenu of rMenu and their own submenus, saved one by one.
void SaveSubmenus(QMenu *rMenu, const QString &rPrefix) {
  for (QAction *item : rMenu->actions())
    if (QMenu *sub = item->menu()) {
      // text() gives a copy, so the label itself stays as it is. A submenu "Zoom In..." under
      // "menu-photo" becomes "menu-photo-Zoom_In", and that name is the prefix for its own
      // submenus.
      const QString name = rPrefix + "-" + item->text().remove('.').replace(' ', '_');
      SaveMenu(sub, name);
      SaveSubmenus(sub, name);
    }
}

// A project with the sample's wide and tall photo, loaded.
struct tPhotosR {
  tProjectC fProject;
  // Both are null until LoadPhotos sets them to events it has also added to fProject.
  tEventC *fWide = nullptr;
  tEventC *fTall = nullptr;
};

void LoadPhotos(tPhotosR &rPhotos, const QDir &rSample) {
  auto add = [&](int rTime, const char *rName) {
    auto *event = new tEventC;
    event->fFileName = rSample.filePath(QStringLiteral("photos/") + rName);
    rPhotos.fProject.AddEvent(rTime, event);
    return event;
  };
  rPhotos.fWide = add(1000, "02-ocean.jpg");
  rPhotos.fTall = add(5000, "03-tower.jpg");
  // ShootKinds reads the photos' width and height right after this, so loading has to finish here,
  // with the event loop running.
  WaitUntil([&] { return rPhotos.fProject.AllLoaded(); });
}

void ShootFrame(tEventC *rEvent, const tKindC *rKind, const QString &rName) {
  QWidget host;
  host.setWindowTitle(rName);
  QWidget *frame = ui::CreateKindDialog(rKind, tEventRefR::Of(rEvent), &host);
  if (!frame)
    return;
  // The host has no layout and would not take on the frame's size by itself.
  host.resize(frame->size());
  host.show();
  Save(&host, rName);
}

void ShootKinds(const QDir &rSample) {
  tPhotosR photos;
  LoadPhotos(photos, rSample);

  for (auto [event, name] :
       {std::pair{photos.fWide, "kenburns-wide"}, std::pair{photos.fTall, "kenburns-tall"}}) {
    // The effect is built from its photo's own pixel size, so each photo gets a separate one.
    auto effect = std::make_unique<tKenBurnsEffectC>(event->PhotoWidth(), event->PhotoHeight());
    effect->fDirection = tKenBurnsEffectC::eCropCenter;
    effect->fZoom = 1;
    // The move leaves effect null, so the frame is opened on the event's own pointer. The same
    // holds for the kinds below.
    event->SetEffect(std::move(effect));
    ShootFrame(event, event->Effect(), name);
  }
  tEventC *event = photos.fWide;
  auto spin = std::make_unique<tSpinTransitionC>();
  spin->fDirection = 2;
  event->SetTransition(std::move(spin));
  ShootFrame(event, event->Transition(), "spin");
  auto shape = std::make_unique<tShapeTransitionC>();
  shape->fShape = 2;
  // Replaces the spin, whose picture is already taken. The effect, this shape and the text below
  // stay on the event for the photo menu.
  event->SetTransition(std::move(shape));
  ShootFrame(event, event->Transition(), "shape");
  auto text = std::make_unique<tTextOverlayC>();
  text->fText = QStringLiteral("Summer at the sea\nwith Ana, Jörg and Łucja");
  text->fSize = tTextOverlayC::eLarge;
  text->fPosition = tTextOverlayC::eBottom;
  event->SetOverlay(std::move(text));
  ShootFrame(event, event->Overlay(), "text");

  // The photo pop-up's family menus, for a photo with all three kinds.
  QMenu popup;
  popup.addAction(QStringLiteral("Rotate"));
  popup.addAction(QStringLiteral("Delete"));
  popup.addSeparator();
  ui::BuildPhotoKindMenus(tEventRefR::Of(event), &popup);
  SaveMenu(&popup, "menu-photo");
  SaveSubmenus(&popup, "menu-photo");
  // The wizard's choice menus and the default menus.
  for (auto [family, name] : {std::pair{ui::tKindFamilyE::eEffect, "effect"},
                              std::pair{ui::tKindFamilyE::eTransition, "transition"},
                              std::pair{ui::tKindFamilyE::eOverlay, "text"}}) {
    QMenu choice;
    // The tall photo has an effect by now but was given no transition or overlay here.
    ui::BuildKindChoiceMenu(family, tEventRefR::Of(photos.fTall), &choice);
    SaveMenu(&choice, QStringLiteral("menu-choice-") + name);
  }
  for (auto [family, name] : {std::pair{ui::tKindFamilyE::eEffect, "effect"},
                              std::pair{ui::tKindFamilyE::eTransition, "transition"}}) {
    QMenu defaults;
    // No entry is triggered here, so the callback has nothing to do.
    ui::BuildDefaultKindMenu(family, 65537, &defaults, [](int) {});
    SaveMenu(&defaults, QStringLiteral("menu-default-") + name);
  }

  // The text prompt, as "Enter Text..." opens it.
  TTextPrompt prompt;
  // Started before Prompt, which holds this function until the dialog closes: the picture and the
  // closing reject() both have to come from a timer inside that wait.
  QTimer::singleShot(100, &prompt, [&] {
    Save(&prompt, "textprompt");
    prompt.reject();
  });
  QString caption = QStringLiteral("Summer at the sea");
  prompt.Prompt(QStringLiteral("Text Overlay"),
                QStringLiteral("Enter the text that will appear on this slide."), caption);
}

void ShootBoxes() {
  TAbout about;
  about.show();
  Save(&about, "about");

  TLoading loading;
  loading.show();
  Save(&loading, "loading");

  TProgress progress;
  progress.show();
  progress.SetStep(QStringLiteral("Making movie"));
  progress.SetPosition(37);
  Save(&progress, "progress");

  // The longest of the first-use texts, its tail on a spot near the top
  // left and, in a second picture, near the screen's bottom right.
  QString longest;
  // Length is counted in characters, and of equally long texts the first one is kept.
  for (int kind = 0; kind < ePopupKindCount; ++kind)
    if (tFirstUsePopupsC::Text(kind).size() > longest.size())
      longest = tFirstUsePopupsC::Text(kind);
  TBalloon balloon;
  balloon.ShowAt(QPoint(200, 150), longest);
  Save(&balloon, "balloon");
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // QRect's bottom right is the last pixel inside: for a 1000x800 area at the origin it is (999,
  // 799), which puts the spot at (989, 789).
  balloon.ShowAt(screen.bottomRight() - QPoint(10, 10), longest);
  Save(&balloon, "balloon-corner");

  THintWindow hint;
  QString rollover;
  for (auto object : {controls::eStartGrip, controls::eStopGrip, controls::eCurrentGrip})
    if (RolloverText(object).size() > rollover.size())
      rollover = RolloverText(object);
  hint.ShowHint(rollover, QPoint(300, 300));
  Save(&hint, "hint");
}

void ShootMain(const QDir &rSample, const QDir &rHome) {
  {
    // The inner scope destroys this window before the one with the sample is built.
    TMain empty;
    empty.show();
    // The timer is looked up by object name and used without a null check, so TMain must keep a
    // child timer called "fLoadTimer". After 5 seconds the picture is taken anyway.
    WaitUntil([&] { return !empty.findChild<QTimer *>("fLoadTimer")->isActive(); }, 5000);
    Save(&empty, "main-empty");
  }
  // The sample, copied so that nothing of the repository is written.
  QDir copy(rHome.filePath("sample"));
  // Creates the copy's own folder along with "photos"; QFile::copy makes no folders, so this comes
  // first.
  copy.mkpath("photos");
  for (const QString &file : rSample.entryList(QDir::Files))
    QFile::copy(rSample.filePath(file), copy.filePath(file));
  // entryList does not go into subfolders, so the photos need a pass of their own.
  const QDir photos(rSample.filePath("photos"));
  for (const QString &file : photos.entryList(QDir::Files))
    QFile::copy(photos.filePath(file), copy.filePath("photos/" + file));

  TMain main(copy.filePath("sample.cpf"));
  main.show();
  // Waits for the loading box to close as well as for the data. On a timeout the pictures are
  // still taken, after a message.
  if (!WaitUntil([&] {
        return main.IsMusicLoaded() && main.IsPhotosLoaded() && !main.IsLoadingBoxOpen();
      }))
    std::fprintf(stderr, "the sample did not load\n");
  ProcessFor(300);
  Save(&main, "main-sample");
  for (QAction *item : main.menuBar()->actions())
    if (QMenu *menu = item->menu()) {
      // Drops the shortcut mark, so "&File" is saved as "main-menu-File".
      const QString name = "main-menu-" + item->text().remove('&');
      SaveMenu(menu, name);
      SaveSubmenus(menu, name);
    }
  main.resize(760, 560);
  ProcessFor(200);
  Save(&main, "main-small");
  main.showMaximized();
  ProcessFor(200);
  Save(&main, "main-maximized");
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_shots <output folder> <sample project folder>\n");
    return 2;
  }
  // Declared before the application, so it is destroyed after it and the folder outlives
  // everything that uses it.
  QTemporaryDir home;
  qputenv("VANTOREL_HOME", home.path().toLocal8Bit());
  qputenv("VANTOREL_AUDIO", "null");
  QApplication application(argc, argv);
  SetSettingsFile(QDir(home.path()).filePath("settings.ini"));
  // Both registrations come before the first shot, which already opens frames and menus for these
  // kinds.
  registerBuiltinKinds();
  registerBuiltinKindUi();
  gOut = QDir(QString::fromLocal8Bit(argv[1]));
  // Creates the output folder itself, with any missing parents; Save does not.
  gOut.mkpath(".");
  const QDir sample(QString::fromLocal8Bit(argv[2]));

  ShootKinds(sample);
  ShootBoxes();
  ShootMain(sample, QDir(home.path()));
  // The settings file lies in the temporary folder, which is removed on return, so its path is
  // cleared first.
  SetSettingsFile(QString());
  return 0;
}
