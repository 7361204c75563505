// The main window's editing surface: photos dropped on the timeline, the
// pending defaults, the photo and default menus, the fades and the
// first-use pop-ups.

#include "ErrorHandler.h"
#include "TMain.h"
#include "document/Document.h"

#include "ui/DialogService.h"
#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/dialogs/FirstUsePopups.h"
#include "ui/dialogs/TFirstUseHelp.h"
#include "ui/dialogs/TLyricsSettings.h"
#include "ui/explorer/PhotoDrag.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/kinds/KindMenus.h"
#include "ui/preview/TimeText.h"

#include "project/Project.h"
#include "project/distribution/PhotoPlacement.h"
#include "project/kinds/KindRegistry.h"
#include "project/options/Options.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>

namespace {

// Turns input on the timeline, the ruler and the menus into document edits. eventFilter passes the
// timeline's drag events to PhotoDragEvent, which snaps the pointer to a marker and hands a drop
// to DropPhoto; that adds the photo and queues its defaults. ApplyPendingDefaults later fills in
// effect and transition from fDefaultEffect and fDefaultTransition, where -1 means no default.
// Edits made here go through fDocument->Apply, while those made by the timeline or a kind menu are
// named beforehand with NameNextStep. AskPopup finds the screen point for a first-use pop-up, and
// PopupClosed chains to the next.
bool IsPicture(const QString &rPath) {
  const QByteArray suffix = QFileInfo(rPath).suffix().toLower().toLatin1();
  return !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix) &&
         QFileInfo(rPath).isFile();
}

// The photos a drag carries: the explorer's drag objects, or the picture
// files of a file manager's uri-list. rSkipped gets the files of the list
// that are no pictures.
QStringList DroppedPhotos(const QMimeData *rData, QStringList *rSkipped = nullptr) {
  if (!rData)
    return {};
  if (rData->hasFormat(QString::fromLatin1(kPhotoMimeType)))
    return PhotoPathsOf(rData);
  QStringList photos;
  if (rData->hasUrls())
    for (const QUrl &url : rData->urls()) {
      if (!url.isLocalFile())
        continue;
      const QString path = url.toLocalFile();
      if (IsPicture(path))
        photos << path;
      else if (rSkipped)
        *rSkipped << path;
    }
  return photos;
}

QString FileNames(const QStringList &rPaths) {
  QStringList names;
  for (const QString &path : rPaths)
    names << "\"" + QFileInfo(path).fileName() + "\"";
  return names.join(", ");
}

const QString cOpenYourSongFirst =
    QStringLiteral("Photos are placed on the beats of the music: open your song first.");

// The files left out because they are no pictures, in one sentence.
QString NotPicturesText(const QStringList &rPaths) {
  if (rPaths.size() == 1)
    return QStringLiteral("%1 is not a picture the editor can read, so it was left out.")
        .arg(FileNames(rPaths));
  return QStringLiteral("These files are not pictures the editor can read, so they were left "
                        "out: %1.")
      .arg(FileNames(rPaths));
}
} // namespace

// Returning true keeps an event from the watched control. The timeline's enter, move and drop end
// here, while ruler and player bar events go on to the base class, so those controls still handle
// them.
bool TMain::eventFilter(QObject *rWatched, QEvent *rEvent) {
  if (rWatched == fPhotoTimeline) {
    switch (rEvent->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return PhotoDragEvent(rEvent);
    case QEvent::DragLeave:
      // Forgetting the marker makes the next drag's first move count as a change, even over the
      // same marker.
      fDropIndicator = -1;
      return false;
    default:
      break;
    }
  } else if (rWatched == fScaleRuler) {
    // A drag of the start or stop grip across many beats is one step, taken
    // once the ruler has handled the release.
    const bool left = (rEvent->type() == QEvent::MouseButtonPress ||
                       rEvent->type() == QEvent::MouseButtonRelease) &&
                      static_cast<QMouseEvent *>(rEvent)->button() == Qt::LeftButton;
    // fRulerDrag pairs each BeginGesture with one EndGesture; a release whose press was not seen
    // here does nothing.
    if (left && rEvent->type() == QEvent::MouseButtonPress && !fRulerDrag) {
      fRulerDrag = true;
      fDocument->BeginGesture();
    } else if (left && rEvent->type() == QEvent::MouseButtonRelease && fRulerDrag) {
      fRulerDrag = false;
      // The filter runs before the ruler sees the release, so the gesture ends from the event loop
      // instead. With fDocument as context, the call is dropped if the document is destroyed
      // first.
      QTimer::singleShot(0, fDocument, [document = fDocument] { document->EndGesture(); });
    }
  } else if (rWatched == fPlayerBar && rEvent->type() == QEvent::Resize) {
    centrePlayerPanel();
  }
  return QMainWindow::eventFilter(rWatched, rEvent);
}

int TMain::SnapDropTime(int rX) const {
  return fPhotoTimeline->NearestMarker(rX);
}

bool TMain::PhotoDragEvent(QEvent *rEvent) {
  auto *drop = static_cast<QDropEvent *>(rEvent);
  QStringList skipped;
  const QStringList paths = DroppedPhotos(drop->mimeData(), &skipped);
  if (paths.isEmpty() && skipped.isEmpty()) {
    drop->ignore();
    return true;
  }
  if (paths.isEmpty() || !fMusicLoaded) {
    // Files that cannot go on the timeline: taken, so that the drop says
    // why once the drag is over, instead of being refused without a word.
    drop->acceptProposedAction();
    if (rEvent->type() == QEvent::Drop) {
      fDropIndicator = -1;
      const QString why = !fMusicLoaded ? cOpenYourSongFirst : NotPicturesText(skipped);
      QTimer::singleShot(0, this, [this, why] { ui::tDialogServiceC::Message(this, why); });
    }
    return true;
  }
  const int time = SnapDropTime(int(drop->position().x()));
  if (rEvent->type() == QEvent::Drop) {
    // Without beat markers there is nowhere to put a photo.
    if (time == -1) {
      drop->ignore();
      return true;
    }
    drop->acceptProposedAction();
    fDropIndicator = -1;
    try {
      AddPhotosAt(time, paths, "Drop Photo", skipped);
    } catch (...) {
      // A drop handler must not throw into the drag's own event loop: the
      // message waits for its end.
      QTimer::singleShot(0, this, [this, message = app::CurrentErrorMessage()] {
        app::ShowErrorMessage(this, message);
      });
    }
    return true;
  }
  if (time != fDropIndicator) {
    fDropIndicator = time;
    fPhotoTimeline->SetDrawCurrentTime(true);
    if (time != -1) {
      fPhotoTimeline->SetCurrentTime(time);
      fGraphicSound->SetCurrentTime(time);
      fScaleRuler->SetCurrentTime(time);
    }
  }
  drop->acceptProposedAction();
  return true;
}

void TMain::AddPhotosAt(int rTime, const QStringList &rPaths, const QString &rStep,
                        const QStringList &rSkipped) {
  QStringList messages;
  if (!rSkipped.isEmpty())
    messages << NotPicturesText(rSkipped);
  const tPlacementR placement =
      PlacePhotos(Project(), fScaleRuler->Markers(), rTime, int(rPaths.size()));
  const int fitted = placement.Fitted();
  if (fitted < rPaths.size()) {
    const QStringList left = rPaths.mid(fitted);
    const QString where = TimeText(std::max(rTime, 0));
    messages << (left.size() == 1
                     ? QStringLiteral("There was no room on the timeline after %1 for %2, so it "
                                      "was left out. Add it earlier, or delete photos after %1.")
                           .arg(where, FileNames(left))
                     : QStringLiteral("There was no room on the timeline after %1 for %2 of the "
                                      "photos, so these were left out: %3. Add them earlier, or "
                                      "delete photos after %1.")
                           .arg(where)
                           .arg(left.size())
                           .arg(FileNames(left)));
  }
  if (fitted > 0) {
    const bool first = Project().Count() == 0;
    // The moves, the new photos and the start make one step.
    fDocument->Apply(rStep, [&](tProjectC &rProject) {
      for (const auto &[from, to] : placement.fMoves)
        rProject.MoveEvent(from, to);
      // The last first, so that the first new photo ends selected.
      for (int i = fitted - 1; i >= 0; --i)
        fPhotoTimeline->AddPhoto(placement.fTimes[size_t(i)], rPaths[i]);
      if (first) {
        const int start = placement.fTimes.front();
        fPhotoTimeline->SetStartTime(start);
        fScaleRuler->SetStartTime(start);
        fGraphicSound->SetStartTime(start);
      }
    });
    for (int i = 0; i < fitted; ++i) {
      fExplorerFrame->RememberImage(rPaths[i]);
      if (const tEventC *event = Project().EventAtTime(placement.fTimes[size_t(i)]))
        fDocument->AddPendingDefaults(event->Id());
    }
    Refresh();
  }
  // One message for everything left out, once the drop is over: a box
  // inside a drag's own event loop would hold the drag.
  if (!messages.isEmpty())
    QTimer::singleShot(0, this, [this, text = messages.join("\n\n")] {
      ui::tDialogServiceC::Message(this, text);
    });
  if (fitted > 0)
    AskPopup(ePhotoDropped);
}

int TMain::PlayPosition() const {
  // The play position, else the video's start, else the music's.
  const int current = fScaleRuler->CurrentTime();
  if (current >= 0)
    return current;
  return std::max(fPhotoTimeline->StartTime(), 0);
}

bool TMain::CanPlacePhotos() {
  if (!fMusicLoaded) {
    ui::tDialogServiceC::Message(this, cOpenYourSongFirst);
    return false;
  }
  if (fScaleRuler->Markers().Count() == 0) {
    ui::tDialogServiceC::Message(this,
                                 QStringLiteral("The music \"%1\" has no beats to place photos on.")
                                     .arg(QFileInfo(Project().fMusicFile).fileName()));
    return false;
  }
  return true;
}

void TMain::AddPhotosClick() {
  if (!CanPlacePhotos())
    return;
  QStringList patterns;
  for (const QByteArray &format : QImageReader::supportedImageFormats())
    patterns << "*." + QString::fromLatin1(format);
  const QString filter =
      "Pictures (" + patterns.join(' ') + ")|" + patterns.join(';') + "|Any File (*.*)|*.*";
  const QStringList paths =
      ui::tDialogServiceC::OpenFiles(this, "Add Photos", filter, ui::tFolderKindE::ePhotos);
  if (!paths.isEmpty())
    AddPhotos(paths);
}

void TMain::AddPhotos(const QStringList &rPaths) {
  if (!CanPlacePhotos())
    return;
  QStringList photos, skipped;
  for (const QString &path : rPaths)
    (IsPicture(path) ? photos : skipped) << path;
  if (photos.isEmpty()) {
    ui::tDialogServiceC::Message(this, NotPicturesText(skipped));
    return;
  }
  AddPhotosAt(PlayPosition(), photos, "Add Photos", skipped);
}

void TMain::ApplyPendingDefaults() {
  tProjectC &project = Project();
  fDocument->ApplyPendingDefaults([&](tEventC &rEvent) {
    // A kind the person chose before the photo loaded stays.
    if (!rEvent.Effect() && fDefaultEffect != -1) {
      const QImage photo = project.Photo(rEvent.fFileName, rEvent.fRotate);
      // An effect is created for the photo's size; a photo with no image gets 640 by 480 so that
      // the effect can still be made.
      const int width = photo.isNull() ? 640 : photo.width();
      const int height = photo.isNull() ? 480 : photo.height();
      rEvent.SetEffect(CreateEffectFromChoice(fDefaultEffect, width, height));
    }
    if (!rEvent.Transition() && fDefaultTransition != -1)
      rEvent.SetTransition(CreateTransitionFromChoice(fDefaultTransition));
  });
  Refresh();
  fPhotoTimeline->update();
}

void TMain::PhotoPopupShow(QPoint rPoint) {
  // The kind submenus are built anew for the photo under the pointer.
  const QList<QAction *> items = fPhotoPopup->actions();
  const qsizetype separator = items.indexOf(fPhotoPopupSeparator);
  for (qsizetype i = separator + 1; i < items.size(); ++i) {
    fPhotoPopup->removeAction(items[i]);
    if (QMenu *submenu = items[i]->menu())
      submenu->deleteLater();
    else if (items[i]->parent() == fPhotoPopup)
      items[i]->deleteLater();
  }
  // The photo under the point (the right click's, or the selected photo's
  // from the keyboard), else the selected one.
  const int under = fPhotoTimeline->PhotoTimeAt(rPoint.x());
  const int selected = under != -1 ? under : fPhotoTimeline->Selected();
  if (selected != -1) {
    if (tEventC *event = Project().EventAtTime(selected)) {
      ui::BuildPhotoKindMenus(tEventRefR::Of(event), fPhotoPopup, {fTextPrompt});
      for (QAction *item : fPhotoPopup->actions())
        if (QMenu *kinds = item->menu()) {
          kinds->setObjectName("fKindMenu_" + item->text());
          // A choice in the family's menus is an undo step named after it.
          QList<QMenu *> menus = kinds->findChildren<QMenu *>();
          menus.append(kinds);
          for (QMenu *menu : menus)
            connect(menu, &QMenu::triggered, this,
                    [this, name = kinds->title()] { fDocument->NameNextStep(name); });
        }
    }
  }
  fPhotoPopup->popup(fPhotoTimeline->mapToGlobal(rPoint));
}

// Selected() gives the photo's time, not an index, with -1 for none, so the event is looked up by
// time.
void TMain::RotateClick() {
  const int selected = fPhotoTimeline->Selected();
  if (selected == -1)
    return;
  if (tEventC *event = Project().EventAtTime(selected)) {
    fDocument->Apply("Rotate", [event](tProjectC &) { event->Rotate(); });
    fPhotoTimeline->update();
  }
}

void TMain::DeleteClick() {
  const int selected = fPhotoTimeline->Selected();
  if (selected != -1)
    fPhotoTimeline->DeletePhoto(selected);
}

// The choice is held in the field for photos still to come and in the options under its key;
// photos already given an effect are not touched.
void TMain::DefaultEffectChosen(int rCode) {
  fDefaultEffect = rCode;
  WriteOptionInt("DefaultEffect", rCode);
}

void TMain::DefaultTransitionChosen(int rCode) {
  fDefaultTransition = rCode;
  WriteOptionInt("DefaultTransition", rCode);
}

void TMain::FadeInClick() {
  // The item has toggled before its action runs, so this is the new state.
  const bool on = fFadeInItem->isChecked();
  fDocument->Apply("Fade In", [on](tProjectC &rProject) { rProject.fFadeIn = on; });
}

void TMain::FadeOutClick() {
  const bool on = fFadeOutItem->isChecked();
  fDocument->Apply("Fade Out", [on](tProjectC &rProject) { rProject.fFadeOut = on; });
}

void TMain::ShowLyricsClick() {
  const bool on = fShowLyricsItem->isChecked();
  fDocument->Apply("Show Lyrics", [on](tProjectC &rProject) {
    rProject.fCaptions.fLyrics = on;
    rProject.fCaptions.fStored = true;
  });
}

void TMain::LyricsSettingsClick() {
  const tProjectC::tCaptionsR &captions = Project().fCaptions;
  TLyricsSettings settings(captions.fTop, captions.fFont, this);
  if (settings.exec() != QDialog::Accepted)
    return;
  const bool top = settings.Top();
  const QString font = settings.Font();
  if (top == captions.fTop && font == captions.fFont)
    return;
  fDocument->Apply("Lyrics Settings", [top, font](tProjectC &rProject) {
    rProject.fCaptions.fTop = top;
    rProject.fCaptions.fFont = font;
    rProject.fCaptions.fStored = true;
  });
}

void TMain::SaveRelativeClick() {
  fDocument->SetRelative(fSaveRelativeItem->isChecked());
}

int TMain::PopupKind() const {
  return fFirstUseHelp->Popups().LastKind();
}

bool TMain::IsPopupPending() const {
  return fFirstUseHelp->Popups().IsPending();
}

void TMain::AskPopup(int rKind) {
  // Each tip goes beside what it is about, and closes when the person does
  // what it says there.
  std::optional<QRect> target;
  QList<QWidget *> actions;
  switch (rKind) {
  case ePhotoDropped: {
    const int selected = fPhotoTimeline->Selected();
    if (selected != -1)
      target = TFirstUseHelp::PhotoTarget(fPhotoTimeline, fPhotoTimeline->TimeToX(selected),
                                          fPhotoTimeline->PhotoWidth());
    actions = {fPhotoTimeline};
    break;
  }
  case eConfigureEffect: {
    const QRect title = menuBar()->actionGeometry(fEffectsMenu->menuAction());
    target = QRect(menuBar()->mapToGlobal(title.topLeft()), title.size());
    // The tip names both ways: a photo's own menu and the Effects menu.
    actions = {menuBar(), fEffectsMenu, fPhotoTimeline};
    break;
  }
  case eLyricsVanished:
    target = TFirstUseHelp::TargetOf(fTrackBar);
    actions = {fTrackBar};
    break;
  case ePickMusic:
    actions = {fExplorerFrame->GroupButton(TExplorerFrame::eSelectMusic)};
    target = TFirstUseHelp::TargetOf(actions.first());
    break;
  case eDropPhotos:
    target = TFirstUseHelp::TargetOf(fExplorerFrame->GroupButton(TExplorerFrame::eChoosePictures));
    actions = {fPhotoTimeline};
    break;
  default:
    target = TFirstUseHelp::TargetOf(fScaleRuler);
    actions = {fScaleRuler};
    break;
  }
  fFirstUseHelp->Request(rKind, target, actions);
}

void TMain::PopupClosed(int rKind) {
  const int next = tFirstUsePopupsC::FollowUp(rKind);
  if (next != -1)
    AskPopup(next);
}

// Repeats until FirstUseKind, judging by loaded music and the presence of photos, answers -1; then
// the timer stops itself.
void TMain::FirstUseTick() {
  const int kind = tFirstUsePopupsC::FirstUseKind(fMusicLoaded, Project().Count() > 0);
  if (kind == -1) {
    fFirstUseTimer->stop();
    return;
  }
  AskPopup(kind);
}
