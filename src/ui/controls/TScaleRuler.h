#pragma once
// The thin ruler above the waveform: beat markers as ticks, optional time
// ticks with labels, and the grips of the range's start and stop and of the
// play position, which the user sets by clicking, Shift/Ctrl-clicking,
// dragging or through the pop-up menu. It owns the program's marker list,
// and edits it when not read-only.

#include "ControlArt.h"
#include "RulerLayout.h"

#include <QImage>
#include <QPen>
#include <QPointer>
#include <QWidget>

#include <QMenu>

class TScaleRuler : public QWidget {
  Q_OBJECT
public:
  explicit TScaleRuler(QWidget *rParent = nullptr);

  controls::tMarkerListC &Markers() { return fMarkers; }
  const controls::tMarkerListC &Markers() const { return fMarkers; }

  // Marker pictures (normal, selected, alternative) and grips; a null image
  // is "empty".
  void SetMarkerPictures(const QImage &rMarker, const QImage &rSelected, const QImage &rAlt);
  void SetGrips(const QImage &rStart, const QImage &rStop, const QImage &rCurrent);

  double Scale() const { return fMap.Scale(); }
  void SetScale(double rScale);
  int PixelOffset() const { return fMap.PixelOffset(); }
  void SetPixelOffset(int rPixel);
  int TimeOffset() const { return fMap.TimeOffset(); }
  void SetTimeOffset(int rTime);

  bool DrawTimeTicks() const { return fDrawTimeTicks; }
  void SetDrawTimeTicks(bool rDraw);
  bool DrawMarkerTicks() const { return fDrawMarkerTicks; }
  void SetDrawMarkerTicks(bool rDraw);
  bool DrawMarkers() const { return fDrawMarkers; }
  void SetDrawMarkers(bool rDraw);
  bool DrawCurrentTime() const { return fDrawCurrentTime; }
  void SetDrawCurrentTime(bool rDraw);
  QPen CurrentTimePen() const { return fCurrentTimePen; }
  void SetCurrentTimePen(const QPen &rPen);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool rReadOnly);
  // The colour of ticks and labels: the scheme's grey until one is set.
  QColor LineColor() const;
  void SetLineColor(const QColor &rColor);
  controls::tRulerOrientationE Orientation() const { return fOrientation; }
  void SetOrientation(controls::tRulerOrientationE rOrientation);
  // Opened by a right click anywhere but, editing, on a marker.
  void SetPopupMenu(QMenu *rMenu) { fPopupMenu = rMenu; }
  // Where the pop-up menu was last opened, for SetStartAtX and the like.
  QPoint PopupPoint() const { return fPopupPoint; }

  int CurrentTime() const { return fCurrentTime; }
  void SetCurrentTime(int rTime);
  int StartTime() const { return fStartTime; }
  void SetStartTime(int rTime);
  int StopTime() const { return fStopTime; }
  void SetStopTime(int rTime);
  int Mode() const { return fMode; }
  void SetMode(int rMode);
  int SelectedMarker() const { return fSelectedMarker; }
  void SetSelectedMarker(int rTime);

  void ClearAll();
  void ScrollToCurrent();
  void SetStartAtX(int rX);
  void SetStopAtX(int rX);
  void SetCurrentAtX(int rX);
  int NearestMarker(int rX) const;
  // The geometry as painted now.
  controls::tRulerLayoutC Layout() const;
  // Where the time labels are drawn now, those at least partly in view.
  std::vector<QRect> LabelRects() const;

signals:
  // rTime -1: the time was cleared.
  void OnSelectTime(TScaleRuler *rSender, controls::tTimeTypeE rType, int rTime);
  void OnChange(TScaleRuler *rSender);
  void OnScroll(TScaleRuler *rSender, int rNewOffset);
  void OnRollover(TScaleRuler *rSender, controls::tDragObjectE rObject, int rXPos, int rYPos);

protected:
  void paintEvent(QPaintEvent *rEvent) override;
  void changeEvent(QEvent *rEvent) override;
  void focusInEvent(QFocusEvent *rEvent) override;
  void focusOutEvent(QFocusEvent *rEvent) override;
  void keyPressEvent(QKeyEvent *rEvent) override;
  void mousePressEvent(QMouseEvent *rEvent) override;
  void mouseMoveEvent(QMouseEvent *rEvent) override;
  void mouseReleaseEvent(QMouseEvent *rEvent) override;
  void leaveEvent(QEvent *rEvent) override;

private:
  void changed();
  void paintLayer(QPainter &rPainter);
  void drawTick(QPainter &rPainter, int rX, int rLength, const QColor &rColor,
                const QColor &rShadow);
  QFont labelFont() const;
  // Label rLabel of a tick rLength long at rX, rWidth wide and rHeight high.
  QRect labelRect(int rX, int rLength, int rWidth, int rHeight) const;
  int pointTime(int rX) const; // a snapped tick, or the nearest marker when read-only
  void scrollBy(int rPixels);

  controls::tMarkerListC fMarkers;
  controls::tTimeMapC fMap;
  QImage fMarker, fSelMarker, fAltMarker, fStartGrip, fStopGrip, fCurrentGrip;
  // Time labels help anyone find their way in the song: on unless a window
  // turns them off.
  bool fDrawTimeTicks = true;
  bool fDrawMarkerTicks = true;
  bool fDrawMarkers = false;
  bool fDrawCurrentTime = true;
  QPen fCurrentTimePen{QColor(255, 102, 0)};
  bool fReadOnly = true;
  QColor fLineColor; // invalid: the scheme's
  controls::tRulerOrientationE fOrientation = controls::eTop;
  QPointer<QMenu> fPopupMenu;
  QPoint fPopupPoint;

  int fCurrentTime = -1, fStartTime = -1, fStopTime = -1;
  int fSelectedMarker = -1;
  int fMode = 0;
  // Drag state.
  controls::tDragObjectE fDragged = controls::eNoDrag;
  int fDragMarker = -1; // the dragged marker's time now; -1: no marker dragged
  int fDragMarkerType = 0;
  int fDragMarkerOldType = 0; // its type before the drag
  int fDragMarkerBefore = -1; // its time before the drag; -1: a new marker
  QPoint fPressPoint;
  bool fDragBegun = false;

  controls::tLayerCacheC fLayer;
};
