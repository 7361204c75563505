/*
 * Paints a time axis with ticks, markers and grips, and turns mouse input into time selections and
 * marker edits. Background and ticks are kept in a cached layer, while markers, grips, shading and
 * the current-time line are painted over it on each paint. Setters therefore call changed() when
 * the layer depends on the value and plain update() when it does not. Layout() supplies the
 * geometry for both painting and hit testing. A press picks the object, moves adjust it, and
 * release puts a lifted marker back into the list. A time of -1 means none.
 */
#include "TScaleRuler.h"

#include "ui/Accessible.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

using namespace controls;

namespace {
const QColor cDisabledLine(85, 85, 85);
const QColor cPromptText(0, 120, 192);
const QColor cTopEdgeLight(236, 235, 231);
const QColor cBottomEdgeDark(168, 165, 158);
// A lifted marker starts to follow the pointer beyond this many pixels, measured diagonally: a
// move of (6, 8) is exactly 10 and still a click, (8, 8) is about 11.3 and a drag.
constexpr int cDragDistance = 10;
constexpr int cEdgeZone = 10;
// Applied once per mouse move inside the edge zone; there is no timer, so a pointer held still
// does not keep scrolling.
constexpr int cEdgeScroll = 20;
} // namespace

TScaleRuler::TScaleRuler(QWidget *rParent) : QWidget(rParent) {
  // Without tracking, Qt sends moves only while a button is down, and OnRollover would not follow
  // a hovering pointer.
  setMouseTracking(true);
  // paintLayer fills the whole rectangle first, so Qt need not erase the background before a
  // paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(245, 245, 242));
  setPalette(colours);
  SetMarkerPictures(ControlArt("marker.png"), ControlArt("marker_sel.png"),
                    ControlArt("marker_alt.png"));
  SetGrips(ControlArt("grip_start.png"), ControlArt("grip_stop.png"),
           ControlArt("grip_current.png"));
  ui::SetAccessible(this, QStringLiteral("Time ruler"),
                    QStringLiteral("Click to set the play position; Shift-click sets the start, "
                                   "Ctrl-click the stop; drag the grips to move them"));
}

// Needed for whatever paintLayer reads: map, orientation, line colour, tick switches, marker list,
// font and enabled state. With update() alone the old layer would be shown again.
void TScaleRuler::changed() {
  fLayer.Invalidate();
  update();
}

void TScaleRuler::SetMarkerPictures(const QImage &rMarker, const QImage &rSelected,
                                    const QImage &rAlt) {
  fMarker = rMarker;
  fSelMarker = rSelected;
  fAltMarker = rAlt;
  update();
}

void TScaleRuler::SetGrips(const QImage &rStart, const QImage &rStop, const QImage &rCurrent) {
  fStartGrip = rStart;
  fStopGrip = rStop;
  fCurrentGrip = rCurrent;
  update();
}

void TScaleRuler::SetScale(double rScale) {
  fMap.SetScale(rScale);
  changed();
}

void TScaleRuler::SetPixelOffset(int rPixel) {
  fMap.SetPixelOffset(rPixel);
  changed();
}

void TScaleRuler::SetTimeOffset(int rTime) {
  fMap.SetTimeOffset(rTime);
  changed();
}

void TScaleRuler::SetDrawTimeTicks(bool rDraw) {
  fDrawTimeTicks = rDraw;
  changed();
}

void TScaleRuler::SetDrawMarkerTicks(bool rDraw) {
  fDrawMarkerTicks = rDraw;
  changed();
}

// Concerns the marker pictures, which lie above the layer; the marker ticks inside it have their
// own switch.
void TScaleRuler::SetDrawMarkers(bool rDraw) {
  fDrawMarkers = rDraw;
  update();
}

void TScaleRuler::SetDrawCurrentTime(bool rDraw) {
  fDrawCurrentTime = rDraw;
  update();
}

void TScaleRuler::SetCurrentTimePen(const QPen &rPen) {
  fCurrentTimePen = rPen;
  update();
}

void TScaleRuler::SetReadOnly(bool rReadOnly) {
  fReadOnly = rReadOnly;
  update();
}

void TScaleRuler::SetLineColor(const QColor &rColor) {
  fLineColor = rColor;
  changed();
}

void TScaleRuler::SetOrientation(tRulerOrientationE rOrientation) {
  fOrientation = rOrientation;
  changed();
}

void TScaleRuler::SetCurrentTime(int rTime) {
  fCurrentTime = rTime;
  update();
}

void TScaleRuler::SetStartTime(int rTime) {
  fStartTime = rTime;
  update();
}

void TScaleRuler::SetStopTime(int rTime) {
  fStopTime = rTime;
  update();
}

void TScaleRuler::SetMode(int rMode) {
  fMode = rMode;
  update();
}

// A time with no marker is ignored and the old selection stays; -1 clears it. No signal is sent.
void TScaleRuler::SetSelectedMarker(int rTime) {
  if (rTime == -1 || fMarkers.Contains(rTime)) {
    fSelectedMarker = rTime;
    update();
  }
}

// Scale and time offset survive, and no signal is sent, so a caller that needs to react must do so
// itself.
void TScaleRuler::ClearAll() {
  fMarkers.Clear();
  fSelectedMarker = fCurrentTime = fStartTime = fStopTime = -1;
  fMap.SetPixelOffset(0);
  changed();
}

// Scrolls no further than needed. With width 500 and offset 100, a current time at pixel 700 gives
// offset 200, one at pixel 40 gives 40, and one at 300 leaves the offset alone and sends nothing.
void TScaleRuler::ScrollToCurrent() {
  if (fCurrentTime == -1)
    return;
  const int p = RoundEven(fMap.TimeToPixel(fCurrentTime));
  int offset = fMap.PixelOffset();
  if (p < offset)
    offset = p;
  else if (p > offset + width())
    offset = std::max(0, p - width());
  if (offset == fMap.PixelOffset())
    return;
  fMap.SetPixelOffset(offset);
  changed();
  // SetPixelOffset does not emit this, so a handler may set the same offset on this ruler without
  // starting a loop.
  emit OnScroll(this, offset);
}

// Unlike SetStartTime this goes to the nearest marker, even when the ruler is editable, and
// announces the result.
void TScaleRuler::SetStartAtX(int rX) {
  fStartTime = NearestMarker(rX);
  update();
  emit OnSelectTime(this, eStartTime, fStartTime);
}

void TScaleRuler::SetStopAtX(int rX) {
  fStopTime = NearestMarker(rX);
  update();
  emit OnSelectTime(this, eStopTime, fStopTime);
}

void TScaleRuler::SetCurrentAtX(int rX) {
  fCurrentTime = NearestMarker(rX);
  update();
  emit OnSelectTime(this, eSelectTime, fCurrentTime);
}

int TScaleRuler::NearestMarker(int rX) const {
  return controls::NearestMarker(&fMarkers, fMap, rX);
}

// A snapshot by value, except that fMarkers points at the live list, so it must not outlive the
// ruler. Take a new one after changing the map or a time.
tRulerLayoutC TScaleRuler::Layout() const {
  tRulerLayoutC layout;
  layout.fMap = fMap;
  layout.fWidth = width();
  layout.fHeight = height();
  layout.fOrientation = fOrientation;
  layout.fReadOnly = fReadOnly;
  layout.fMarkers = &fMarkers;
  layout.fCurrentTime = fCurrentTime;
  layout.fStartTime = fStartTime;
  layout.fStopTime = fStopTime;
  layout.fStartGrip = ArtSize(fStartGrip);
  layout.fStopGrip = ArtSize(fStopGrip);
  layout.fCurrentGrip = ArtSize(fCurrentGrip);
  layout.fMarkerSize = ArtSize(fMarker);
  return layout;
}

// Painting ------------------------------------------------------------------

void TScaleRuler::drawTick(QPainter &rPainter, int rX, int rLength, const QColor &rColor) {
  // At eTop ticks stand on the bottom edge: height 30 and length 7 start at y 23. Otherwise they
  // hang from y 0.
  const int top = fOrientation == eTop ? height() - rLength : 0;
  rPainter.fillRect(rX, top, 1, rLength, rColor);
  rPainter.fillRect(rX + 1, top, 1, rLength, Qt::white);
}

void TScaleRuler::paintLayer(QPainter &rPainter) {
  const int w = width(), h = height();
  const QColor line = isEnabled() ? fLineColor : cDisabledLine;
  rPainter.fillRect(rect(), palette().color(QPalette::Window));
  if (fDrawMarkerTicks)
    for (int i = 0; i < fMarkers.Count(); ++i) {
      // p counts from the start of the scrolled content, not from the widget. With offset 100 and
      // width 500, p = 599 lands on x 499 and p = 600 is skipped.
      const int p = RoundEven(fMap.TimeToPixel(fMarkers.Keys(i)));
      if (fMap.PixelOffset() <= p && p < fMap.PixelOffset() + w)
        drawTick(rPainter, p - fMap.PixelOffset(), h - 7, line);
    }
  if (!fDrawTimeTicks)
    return;
  QFont small = font();
  small.setPointSize(6);
  rPainter.setFont(small);
  const QFontMetrics metrics(small, this);
  const QColor label = isEnabled() ? fLineColor : QColor(Qt::gray);
  for (const tTickR &tick : Layout().Ticks()) {
    drawTick(rPainter, tick.fX, tick.fLength, line);
    if (!tick.fLabel)
      continue;
    const QString text = TickLabel(tick.fTime);
    const int left = tick.fX - metrics.horizontalAdvance(text) / 2;
    // Leaves three pixels between label and tick. At eTop, height 40, tick 10 and font height 9
    // give top 18, so the text ends at 27 and the tick begins at 30.
    const int top =
        fOrientation == eTop ? h - tick.fLength - metrics.height() - 3 : tick.fLength + 3;
    // The white copy goes first, one pixel to the right, so that the coloured text covers it and
    // leaves a light edge. drawText wants the baseline, hence the added ascent.
    rPainter.setPen(Qt::white);
    rPainter.drawText(left + 2, top + metrics.ascent(), text);
    rPainter.setPen(label);
    rPainter.drawText(left + 1, top + metrics.ascent(), text);
  }
}

void TScaleRuler::paintEvent(QPaintEvent *) {
  if (fLayer.NeedsPaint(*this)) {
    // The block ends this painter before the pixmap is used as a source below.
    QPainter layer(&fLayer.Pixmap());
    paintLayer(layer);
    fLayer.Done();
  }
  const int w = width(), h = height();
  QPainter painter(this);
  painter.drawPixmap(0, 0, fLayer.Pixmap());
  const tRulerLayoutC layout = Layout();

  if (fDrawCurrentTime && fCurrentTime != -1) {
    // A pen of width 0 still gives a line one pixel wide.
    const int p = RoundEven(fMap.TimeToPixel(fCurrentTime));
    if (fMap.PixelOffset() <= p && p < fMap.PixelOffset() + w)
      painter.fillRect(p - fMap.PixelOffset(), 0, std::max(1, fCurrentTimePen.width()), h,
                       fCurrentTimePen.color());
  }
  if (fDrawMarkers && !fMarker.isNull())
    for (int i = 0; i < fMarkers.Count(); ++i) {
      const int time = fMarkers.Keys(i);
      const QRect at = layout.MarkerRect(time);
      if (!at.intersects(rect()))
        continue;
      // Selection wins over type: a selected marker of value 1 gets the selected picture. A null
      // special picture falls through to the next choice.
      const QImage &picture = time == fSelectedMarker && !fSelMarker.isNull()   ? fSelMarker
                              : fMarkers.Values(i) == 1 && !fAltMarker.isNull() ? fAltMarker
                                                                                : fMarker;
      painter.drawImage(at.topLeft(), picture);
    }
  // The press took this marker out of fMarkers, so the loop above cannot draw it.
  if (fDragMarker != -1 && !fSelMarker.isNull())
    painter.drawImage(layout.MarkerRect(fDragMarker).topLeft(), fSelMarker);
  if (fOrientation == eBottom) {
    painter.fillRect(0, 0, w, 1, Qt::white);
  } else {
    painter.fillRect(0, 0, w, 1, cTopEdgeLight);
    painter.fillRect(0, h - 1, w, 1, cBottomEdgeDark);
  }
  if (fMode == 1 || fMode == 2) {
    QFont prompt(QStringLiteral("Liberation Sans"));
    prompt.setPointSize(12);
    painter.setFont(prompt);
    painter.setPen(cPromptText);
    painter.drawText(rect(), Qt::AlignCenter,
                     fMode == 1 ? QStringLiteral("Click here to set start time")
                                : QStringLiteral("Click here to set stop time"));
  }
  // Painted after markers and prompt so that it dims them too; the grips follow and stay at full
  // strength.
  const tRangeShadeR shade = RangeShade(fMap, fStartTime, fStopTime, w, h);
  for (const QRect &dark : shade.fDark)
    painter.fillRect(dark, QColor(0, 0, 0, 64));
  for (int x : shade.fLines)
    painter.fillRect(x, 0, 1, h, QColor(85, 85, 85));
  const auto grip = [&](int rTime, const QImage &rPicture, const QRect &rAt) {
    if (rTime != -1 && !rPicture.isNull() && rAt.intersects(rect()))
      painter.drawImage(rAt.topLeft(), rPicture);
  };
  grip(fStartTime, fStartGrip, layout.StartGripRect());
  grip(fStopTime, fStopGrip, layout.StopGripRect());
  grip(fCurrentTime, fCurrentGrip, layout.CurrentGripRect());
}

void TScaleRuler::changeEvent(QEvent *rEvent) {
  // paintLayer takes its colours from the enabled state and its label font from the widget, so the
  // layer is stale after either change.
  if (rEvent->type() == QEvent::EnabledChange || rEvent->type() == QEvent::FontChange)
    changed();
  QWidget::changeEvent(rEvent);
}

// Mouse ---------------------------------------------------------------------

int TScaleRuler::pointTime(int rX) const {
  // A read-only ruler can pick only existing marker times; an editable one picks ticks.
  return fReadOnly ? NearestMarker(rX) : Layout().SnapToTick(rX);
}

void TScaleRuler::scrollBy(int rPixels) {
  // Stops at the start: offset 10 moved by -20 becomes 0, and a further step left returns without
  // a signal.
  const int offset = std::max(0, fMap.PixelOffset() + rPixels);
  if (offset == fMap.PixelOffset())
    return;
  fMap.SetPixelOffset(offset);
  changed();
  emit OnScroll(this, offset);
}

// The order of the branches decides: the right button removes or opens the menu, then Shift and
// Ctrl set the range whatever lies under the pointer, and only then do read-only clicks, markers,
// empty space and grips count.
void TScaleRuler::mousePressEvent(QMouseEvent *rEvent) {
  emit OnRollover(this, eNoDrag, -1, -1);
  const QPoint p = rEvent->position().toPoint();
  const tRulerHitR hit = Layout().HitTest(p.x(), p.y());
  const int t = pointTime(p.x());
  fDragged = hit.fObject;
  const Qt::KeyboardModifiers keys = rEvent->modifiers();

  if (rEvent->button() == Qt::RightButton) {
    // Keeps the moves that follow a right press from dragging the object just hit.
    fDragged = eNoDrag;
    switch (hit.fObject) {
    case eStartGrip:
      fStartTime = -1;
      emit OnSelectTime(this, eStartTime, -1);
      break;
    case eStopGrip:
      fStopTime = -1;
      emit OnSelectTime(this, eStopTime, -1);
      break;
    case eCurrentGrip:
      fCurrentTime = -1;
      emit OnSelectTime(this, eSelectTime, -1);
      break;
    case eMarker:
      fMarkers.Remove(hit.fMarker);
      // Keeps the selection from naming a marker that is gone.
      if (fSelectedMarker == hit.fMarker)
        fSelectedMarker = -1;
      changed();
      emit OnChange(this);
      break;
    case eNoDrag:
      if (fPopupMenu) {
        fPopupPoint = p;
        fPopupMenu->popup(mapToGlobal(p));
      }
      break;
    }
  } else if (keys & Qt::ShiftModifier) {
    fStartTime = t;
    emit OnSelectTime(this, eStartTime, t);
  } else if (keys & Qt::ControlModifier) {
    fStopTime = t;
    emit OnSelectTime(this, eStopTime, t);
  } else if (fReadOnly && hit.fObject == eNoDrag) {
    if (fMode == 1) {
      fStartTime = t;
      emit OnSelectTime(this, eStartTime, t);
    } else if (fMode == 2) {
      fStopTime = t;
      emit OnSelectTime(this, eStopTime, t);
    } else {
      // A second click on the current time clears it: with 2000 current, picking 2000 again gives
      // -1.
      fCurrentTime = t == fCurrentTime ? -1 : t;
      emit OnSelectTime(this, eSelectTime, fCurrentTime);
    }
  } else if (hit.fObject == eMarker) {
    // The marker leaves the list while the button is down. Its time and type live in the
    // fDragMarker fields until release adds it again, so both values must be read before Delete.
    const int index = fMarkers.IndexOf(hit.fMarker);
    fDragMarkerOldType = fMarkers.Values(index);
    // Mode 3 forces type 0 and mode 4 type 1; other modes keep the old type. The old one is
    // remembered so that release can tell whether a mere click changed it.
    fDragMarkerType = fMode == 3 ? 0 : fMode == 4 ? 1 : fDragMarkerOldType;
    fMarkers.Delete(index);
    fDragMarker = fDragMarkerBefore = hit.fMarker;
    fPressPoint = p;
    fDragBegun = false;
    changed();
  } else if (hit.fObject == eNoDrag) {
    fDragMarker = t;
    fDragMarkerType = fMode == 4 ? 1 : 0;
    // No original place: a new marker released outside the ruler is dropped. Its drag counts as
    // begun, so a plain click is enough to add it.
    fDragMarkerBefore = -1;
    fSelectedMarker = -1;
    fDragBegun = true;
  } else {
    fPressPoint = p;
  }
  update();
}

void TScaleRuler::mouseMoveEvent(QMouseEvent *rEvent) {
  const QPoint p = rEvent->position().toPoint();
  const bool markerDrag = fDragMarker != -1;
  if (!markerDrag && fDragged == eNoDrag) {
    const tRulerHitR hit = Layout().HitTest(p.x(), p.y());
    emit OnRollover(this, hit.fObject, p.x(), p.y());
    return;
  }
  const int t = pointTime(p.x());
  if (markerDrag) {
    const QPoint moved = p - fPressPoint;
    if (!fDragBegun && std::hypot(double(moved.x()), double(moved.y())) > cDragDistance)
      fDragBegun = true;
    // Also skips the edge scrolling below, so an unsteady click near the border does not move the
    // ruler.
    if (!fDragBegun)
      return;
    fDragMarker = t;
  } else if (fDragged == eStartGrip) {
    fStartTime = t;
    emit OnSelectTime(this, eStartTime, t);
  } else if (fDragged == eStopGrip) {
    fStopTime = t;
    emit OnSelectTime(this, eStopTime, t);
  } else if (fDragged == eCurrentGrip) {
    fCurrentTime = t;
    emit OnSelectTime(this, eSelectTime, t);
  }
  update();
  // Comes after the time was set from the old offset; the scrolled position counts from the next
  // move. At width 500 the zones are x above 490 and x below 10.
  if (p.x() > width() - cEdgeZone)
    scrollBy(cEdgeScroll);
  else if (p.x() < cEdgeZone)
    scrollBy(-cEdgeScroll);
}

void TScaleRuler::mouseReleaseEvent(QMouseEvent *rEvent) {
  fDragged = eNoDrag;
  // A grip drag ends here without a further signal, since its moves already sent OnSelectTime.
  if (fReadOnly || fDragMarker == -1) {
    fDragMarker = -1;
    update();
    return;
  }
  const QPoint p = rEvent->position().toPoint();
  if (fDragBegun && rect().contains(p)) {
    const int time = Layout().SnapToTick(p.x());
    fMarkers.Add(time, fDragMarkerType);
    // A marker dropped back on its own time with its type unchanged is no edit, and OnChange stays
    // silent.
    if (time != fDragMarkerBefore) {
      fSelectedMarker = time;
      emit OnChange(this);
    } else if (fDragMarkerType != fDragMarkerOldType) {
      emit OnChange(this);
    }
  } else if (fDragMarkerBefore != -1) {
    // A click, or a drag released outside, returns the marker to its old time. It also toggles the
    // selection: the marker at 3000 becomes selected, or unselected if it already was.
    fMarkers.Add(fDragMarkerBefore, fDragMarkerType);
    fSelectedMarker = fSelectedMarker == fDragMarkerBefore ? -1 : fDragMarkerBefore;
    // A click in the alternative or normal marker mode changes its type.
    if (fDragMarkerType != fDragMarkerOldType)
      emit OnChange(this);
  }
  fDragMarker = -1;
  fDragBegun = false;
  // The layer was painted without the lifted marker's tick, so it has to be rebuilt.
  changed();
}

void TScaleRuler::leaveEvent(QEvent *rEvent) {
  // Tells listeners that nothing is under the pointer any more, as no further move will arrive to
  // do so.
  emit OnRollover(this, eNoDrag, -1, -1);
  QWidget::leaveEvent(rEvent);
}
