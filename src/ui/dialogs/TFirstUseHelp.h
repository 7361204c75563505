#pragma once
// The first-use help as the main window runs it: requests go to the rules
// (tFirstUsePopupsC); every 500 ms a pending tip is shown in the balloon
// with the chime. Where each kind points is the window's to say, through the
// helpers below; closing a balloon raises Closed with its kind, and the
// window asks for the follow-up (tFirstUsePopupsC::FollowUp) at its spot.
// The balloon goes beside its target, never over it, and closes on the
// action it describes (an event on the action widget given with the
// request) or on Escape; the window calls CloseAll when the project changes.

#include "FirstUsePopups.h"
#include "PopupSound.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>

class QTimer;
class QWidget;
class TBalloon;

class TFirstUseHelp : public QObject {
  Q_OBJECT
public:
  // rWindow: the balloon's owner. rOutput: the chime's output, null for the
  // default one.
  explicit TFirstUseHelp(QWidget *rWindow, std::unique_ptr<ISoundOutput> rOutput = nullptr);
  ~TFirstUseHelp() override;

  // rTarget: what the tip is about, in screen coordinates; rActionWidgets:
  // where a press, right-click, drop or wheel turn does what the tip says
  // (or, for a menu, its opening).
  bool Request(int rKind, std::optional<QRect> rTarget,
               const QList<QWidget *> &rActionWidgets = {});
  bool Request(int rKind, std::optional<QPoint> rPoint);
  // Another project: the balloon goes and a pending tip is forgotten (not
  // marked shown), without Closed, so no follow-up comes.
  void CloseAll();
  // "Popup Assistance": stores "ShowPopups"; turning it off closes a
  // balloon on show and drops a pending tip.
  void SetShowPopups(bool rShow);

  tFirstUsePopupsC &Popups() { return fPopups; }
  TBalloon *Balloon() const { return fBalloon; }
  QTimer *PopupTimer() const { return fPopupTimer; }

  // Spots in screen coordinates: the centre of rWidget; half its width and
  // 5 pixels down (an explorer group's title); rX + 20 at half its height
  // (the selected photo on the timeline, rX in its coordinates).
  static QPoint CentreOf(const QWidget *rWidget);
  static QPoint GroupPoint(const QWidget *rWidget);
  static QPoint BesidePhoto(const QWidget *rTimeline, int rX);
  // Targets in screen coordinates: all of rWidget; the photo of rWidth
  // starting at rX on the timeline, its whole height.
  static QRect TargetOf(const QWidget *rWidget);
  static QRect PhotoTarget(const QWidget *rTimeline, int rX, int rWidth);

signals:
  void Shown(int rKind);
  void Closed(int rKind);

private:
  void PopupTick();

  tFirstUsePopupsC fPopups;
  tPopupSoundC fSound;
  TBalloon *fBalloon;
  QTimer *fPopupTimer;
  int fShownKind = -1;
  QList<QPointer<QWidget>> fPendingActions;
};
