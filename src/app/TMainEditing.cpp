// The main window's editing surface: photos dropped on the timeline, the
// pending defaults, the photo and default menus, the fades and the
// first-use pop-ups.

#include "TMain.h"
#include "document/Document.h"

#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/dialogs/FirstUsePopups.h"
#include "ui/dialogs/TFirstUseHelp.h"
#include "ui/explorer/PhotoDrag.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/kinds/KindMenus.h"

#include "project/Project.h"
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
#include <QTimer>

namespace {

bool IsPicture(const QString &rPath) {
  const QByteArray suffix = QFileInfo(rPath).suffix().toLower().toLatin1();
  return !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix) &&
         QFileInfo(rPath).isFile();
}

// The one photo a drag carries: the explorer's drag objects, or a single
// picture file from a file manager.
QString DroppedPhoto(const QMimeData *rData) {
  if (!rData)
    return {};
  if (rData->hasFormat(QString::fromLatin1(kPhotoMimeType)))
    return PhotoPathOf(rData);
  if (rData->hasUrls() && rData->urls().size() == 1 && rData->urls().front().isLocalFile()) {
    const QString path = rData->urls().front().toLocalFile();
    if (IsPicture(path))
      return path;
  }
  return {};
}
} // namespace

bool TMain::eventFilter(QObject *rWatched, QEvent *rEvent) {
  if (rWatched == fPhotoTimeline) {
    switch (rEvent->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return PhotoDragEvent(rEvent);
    case QEvent::DragLeave:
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
    if (left && rEvent->type() == QEvent::MouseButtonPress && !fRulerDrag) {
      fRulerDrag = true;
      fDocument->BeginGesture();
    } else if (left && rEvent->type() == QEvent::MouseButtonRelease && fRulerDrag) {
      fRulerDrag = false;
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
  const QString path = DroppedPhoto(drop->mimeData());
  if (path.isEmpty() || !fMusicLoaded) {
    drop->ignore();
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
    try {
      DropPhoto(time, path);
    } catch (...) {
      // A drop handler must not throw into the drag's own event loop.
      fDropIndicator = -1;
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

void TMain::DropPhoto(int rTime, const QString &rPath) {
  fDocument->NameNextStep("Drop Photo");
  fPhotoTimeline->AddPhoto(rTime, rPath);
  fExplorerFrame->RememberImage(rPath);
  if (const tEventC *event = Project().EventAtTime(rTime))
    fDocument->AddPendingDefaults(event->Id());
  fDropIndicator = -1;
  if (Project().Count() == 1) {
    fPhotoTimeline->SetStartTime(rTime);
    fScaleRuler->SetStartTime(rTime);
    fGraphicSound->SetStartTime(rTime);
  }
  Refresh();
  AskPopup(0);
}

void TMain::ApplyPendingDefaults() {
  tProjectC &project = Project();
  fDocument->ApplyPendingDefaults([&](tEventC &rEvent) {
    // A kind the person chose before the photo loaded stays.
    if (!rEvent.Effect() && fDefaultEffect != -1) {
      const QImage photo = project.Photo(rEvent.fFileName, rEvent.fRotate);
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

void TMain::PhotoPopupShow() {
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
  const int selected = fPhotoTimeline->Selected();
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
  fPhotoPopup->popup(QCursor::pos());
}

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

void TMain::DefaultEffectChosen(int rCode) {
  fDefaultEffect = rCode;
  WriteOptionInt("DefaultEffect", rCode);
}

void TMain::DefaultTransitionChosen(int rCode) {
  fDefaultTransition = rCode;
  WriteOptionInt("DefaultTransition", rCode);
}

void TMain::FadeInClick() {
  const bool on = fFadeInItem->isChecked();
  fDocument->Apply("Fade In", [on](tProjectC &rProject) { rProject.fFadeIn = on; });
}

void TMain::FadeOutClick() {
  const bool on = fFadeOutItem->isChecked();
  fDocument->Apply("Fade Out", [on](tProjectC &rProject) { rProject.fFadeOut = on; });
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
  QWidget *action = nullptr;
  switch (rKind) {
  case ePhotoDropped: {
    const int selected = fPhotoTimeline->Selected();
    if (selected != -1)
      target = TFirstUseHelp::PhotoTarget(fPhotoTimeline, fPhotoTimeline->TimeToX(selected),
                                          fPhotoTimeline->PhotoWidth());
    action = fPhotoTimeline;
    break;
  }
  case eConfigureEffect: {
    const QRect title = menuBar()->actionGeometry(fEffectsMenu->menuAction());
    target = QRect(menuBar()->mapToGlobal(title.topLeft()), title.size());
    action = menuBar();
    break;
  }
  case eLyricsVanished:
    target = TFirstUseHelp::TargetOf(fTrackBar);
    action = fTrackBar;
    break;
  case ePickMusic:
    action = fExplorerFrame->GroupButton(TExplorerFrame::eSelectMusic);
    target = TFirstUseHelp::TargetOf(action);
    break;
  case eDropPhotos:
    target = TFirstUseHelp::TargetOf(fExplorerFrame->GroupButton(TExplorerFrame::eChoosePictures));
    action = fPhotoTimeline;
    break;
  default:
    target = TFirstUseHelp::TargetOf(fScaleRuler);
    action = fScaleRuler;
    break;
  }
  fFirstUseHelp->Request(rKind, target, action);
}

void TMain::PopupClosed(int rKind) {
  const int next = tFirstUsePopupsC::FollowUp(rKind);
  if (next != -1)
    AskPopup(next);
}

void TMain::FirstUseTick() {
  const int kind = tFirstUsePopupsC::FirstUseKind(fMusicLoaded, Project().Count() > 0);
  if (kind == -1) {
    fFirstUseTimer->stop();
    return;
  }
  AskPopup(kind);
}
