#pragma once
// The strip under the waveform where the project's photos stand as boxes
// on the beats: select, move by dragging onto a marker, delete with the
// close button or the Delete key. It owns the project.

#include "ControlArt.h"
#include "TimelineLayout.h"

#include <QHash>
#include <QImage>
#include <QPen>
#include <QWidget>
#include <memory>
#include <optional>

class tProjectC;

class TPhotoTimeline : public QWidget {
  Q_OBJECT
public:
  explicit TPhotoTimeline(QWidget *rParent = nullptr);
  ~TPhotoTimeline() override;

  tProjectC &Project() const { return *fProject; }
  // The control shows rProject (owned by the caller, who keeps it for the
  // control's life) instead of its own.
  void SetProject(tProjectC &rProject);

  double Scale() const { return fMap.Scale(); }
  void SetScale(double rScale);
  int PixelOffset() const { return fMap.PixelOffset(); }
  void SetPixelOffset(int rPixel);
  int TimeOffsetr() const { return fMap.TimeOffset(); }
  void SetTimeOffsetr(int rTime);

  bool DrawMarkers() const { return fDrawMarkers; }
  void SetDrawMarkers(bool rDraw);
  bool DrawCurrentTime() const { return fDrawCurrentTime; }
  void SetDrawCurrentTime(bool rDraw) { fDrawCurrentTime = rDraw; }
  QPen CurrentTimePen() const { return fCurrentTimePen; }
  void SetCurrentTimePen(const QPen &rPen);
  int PhotoWidth() const { return fPhotoSize.width(); }
  int PhotoHeight() const { return fPhotoSize.height(); }
  void SetPhotoWidth(int rWidth);
  void SetPhotoHeight(int rHeight);
  // The close button at rest, under the pointer and pressed; the badge of a
  // photo with an effect or transition. A null image is "empty".
  void SetCloseButtons(const QImage &rUp, const QImage &rOver, const QImage &rDown);
  void SetFXIcon(const QImage &rIcon);

  // Not owned: the time ruler's list.
  void SetMarkers(const controls::tMarkerListC *rMarkers);
  int Selected() const { return fSelected; }
  int CurrentTime() const { return fCurrentTime; }
  void SetCurrentTime(int rTime);
  int Duration() const { return fDuration; }
  void SetDuration(int rTime);
  int StartTime() const { return fStartTime; }
  void SetStartTime(int rTime);
  int StopTime() const { return fStopTime; }
  void SetStopTime(int rTime);

  void AddPhoto(int rTime, const QString &rFileName);
  void DeletePhoto(int rTime);
  void ClearAll();
  // The view's own state (selection, range, scrolling, thumbnails) back to
  // rest, the project left as it is.
  void ResetView();
  int NearestMarker(int rX) const;
  int PhotoTimeAt(int rX) const;
  int TimeToX(int rTime) const { return fMap.TimeToX(rTime); }
  // The geometry as painted now.
  controls::tTimelineLayoutC Layout() const;

signals:
  // rIndex: the selected photo's time, -1 for none.
  void OnSelected(TPhotoTimeline *rSender, int rIndex);
  // The control scrolled itself; rNewOffset is the new PixelOffset.
  void OnScroll(TPhotoTimeline *rSender, int rNewOffset);
  void OnChange(TPhotoTimeline *rSender);
  // Just before the control changes the project itself: what the change is
  // called ("Move Photo", "Delete").
  void OnEdit(TPhotoTimeline *rSender, const QString &rName);
  void OnEmptyQueue(TPhotoTimeline *rSender);

protected:
  bool event(QEvent *rEvent) override;
  void paintEvent(QPaintEvent *rEvent) override;
  void changeEvent(QEvent *rEvent) override;
  void resizeEvent(QResizeEvent *rEvent) override;
  void focusInEvent(QFocusEvent *rEvent) override;
  void focusOutEvent(QFocusEvent *rEvent) override;
  void keyPressEvent(QKeyEvent *rEvent) override;
  void mousePressEvent(QMouseEvent *rEvent) override;
  void mouseDoubleClickEvent(QMouseEvent *rEvent) override;
  void mouseMoveEvent(QMouseEvent *rEvent) override;
  void mouseReleaseEvent(QMouseEvent *rEvent) override;

private:
  void changed(); // the painted layer is stale
  void connectProject();
  void paintLayer(QPainter &rPainter, const controls::tTimelineLayoutC &rLayout);
  void paintPhoto(QPainter &rPainter, const controls::tTimelineLayoutC &rLayout, int rIndex);
  // The photo of event rIndex stretched into the fit of its aspect inside
  // rSize, black around it; kept until the photo or its size changes.
  QImage thumbnail(int rIndex, QSize rSize);
  void scrollTo(int rTime);
  void select(int rTime);
  // Selects the photo at rIndex from the keyboard and brings it into view.
  void selectByKey(int rIndex);
  // The centre of the selected photo's box where it is in view; nothing
  // without a selected photo.
  std::optional<QPoint> selectedCentre() const;
  // The Menu key or Shift+F10: the pop-up menu at the selected photo.
  void menuFromKeys(Qt::KeyboardModifiers rModifiers);
  void endDrag();
  bool secondPressAfterClose(const QMouseEvent *rEvent);

  // Its own project until SetProject lends it another.
  std::unique_ptr<tProjectC> fOwnProject;
  tProjectC *fProject;
  controls::tTimeMapC fMap;
  bool fDrawMarkers = true;
  bool fDrawCurrentTime = true;
  QPen fCurrentTimePen{QColor(255, 102, 0)};
  QSize fPhotoSize{200, 150};
  QImage fCloseUp, fCloseOver, fCloseDown, fFXIcon;
  const controls::tMarkerListC *fMarkers = nullptr;
  int fSelected = -1;
  int fCurrentTime = -1;
  int fDuration = -1;
  int fStartTime = -1, fStopTime = -1;
  // Mouse state.
  bool fDragArmed = false;
  bool fDragging = false;
  QPoint fPressPoint;
  bool fOverrideCursor = false;
  int fHotPhoto = -1;
  int fHotState = 0; // 0 up, 1 over, 2 down
  // Where and when (event time) a close button last deleted a photo: the
  // second press of a double click there deletes nothing more.
  QPoint fClosedAt;
  quint64 fClosedStamp = 0;
  bool fClosed = false;
  // The platform sent the Menu key as a context-menu event already; its key
  // press that follows opens nothing again.
  bool fMenuKeyHandled = false;

  controls::tLayerCacheC fLayer;
  QHash<QString, QImage> fThumbnails;
};
