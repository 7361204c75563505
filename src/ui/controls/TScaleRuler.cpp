/*
 * Paints a time ruler and turns mouse and key input on it into start, stop and play positions or,
 * when not read-only, into edits of the marker list. Ground, ticks and labels go into a cached
 * layer, while the play line, marker pictures, shading and grips are drawn over it at each paint.
 * Painting and hit testing both take their geometry from Layout(), so what is seen and what is
 * clicked agree. A marker drag runs from press through move to release, with the marker out of the
 * list in between. A time of -1 means unset throughout.
 */
#include "TScaleRuler.h"

#include "ControlColours.h"
#include "PlayKeys.h"
#include "ui/Accessible.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

using namespace controls;

namespace {
// Measured in a straight line from the press point and must be exceeded: 6 pixels across and 8
// down make exactly 10, which is still a click.
constexpr int cRulerDragDistance = 10;
constexpr int cEdgeZone = 10;
constexpr int cEdgeScroll = 20;
} // namespace

TScaleRuler::TScaleRuler(QWidget *rParent) : QWidget(rParent) {
  setMouseTracking(true);
  // Qt no longer clears the background first, so each paint has to cover the whole widget. The
  // layer does that, as it starts by filling the full rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Reached with Tab, where the arrows move the play position; a click
  // leaves the focus where it was (on the photos, most often).
  setFocusPolicy(Qt::TabFocus);
  SetMarkerPictures(ControlArt("marker.png"), ControlArt("marker_sel.png"),
                    ControlArt("marker_alt.png"));
  SetGrips(ControlArt("grip_start.png"), ControlArt("grip_stop.png"),
           ControlArt("grip_current.png"));
  ui::SetAccessible(this, QStringLiteral("Time ruler"),
                    QStringLiteral("Click to set the play position; Shift-click sets the start, "
                                   "Ctrl-click the stop; drag the grips to move them. Left and "
                                   "Right move the play position by a beat (Shift: ten), Home "
                                   "and End to the first and last beat"));
}

// For whatever the cached layer shows: scale, offsets, ticks, labels, line colour, orientation.
// Things drawn over the layer need only update(), which spares redrawing the ticks.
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

// The offsets are not recalculated, so set one of them afterwards to make them agree. At scale 10,
// 100 pixels stand for 1000 ms; at scale 5, SetTimeOffset(1000) gives 200 pixels.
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

QColor TScaleRuler::LineColor() const {
  return fLineColor.isValid() ? fLineColor : ControlColours(palette()).fLine;
}

// An invalid colour brings back the one from the palette.
void TScaleRuler::SetLineColor(const QColor &rColor) {
  fLineColor = rColor;
  changed();
}

void TScaleRuler::SetOrientation(tRulerOrientationE rOrientation) {
  fOrientation = rOrientation;
  changed();
}

// Like the setters for start and stop, this emits nothing, so a handler of OnSelectTime can call
// it without setting off another signal.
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

// A time that is not in the marker list is ignored and the old selection stays; -1 clears it.
void TScaleRuler::SetSelectedMarker(int rTime) {
  if (rTime == -1 || fMarkers.Contains(rTime)) {
    fSelectedMarker = rTime;
    update();
  }
}

// Emits no signal. Setting the pixel offset to 0 also zeroes the time offset, while scale, mode
// and the drawing options remain.
void TScaleRuler::ClearAll() {
  fMarkers.Clear();
  fSelectedMarker = fCurrentTime = fStartTime = fStopTime = -1;
  fMap.SetPixelOffset(0);
  changed();
}

void TScaleRuler::ScrollToCurrent() {
  if (fCurrentTime == -1)
    return;
  // Both p and the offset count pixels from the start of the track, not from the control's left
  // edge. With offset 500, a play position at pixel 300 moves the offset to 300.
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
  emit OnScroll(this, offset);
}

// The signal goes out even if the time stays the same, and carries -1 when there are no markers,
// which clears the start.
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

tRulerLayoutC TScaleRuler::Layout() const {
  tRulerLayoutC layout;
  layout.fMap = fMap;
  layout.fWidth = width();
  layout.fHeight = height();
  layout.fOrientation = fOrientation;
  layout.fReadOnly = fReadOnly;
  // The layout points to the live list rather than holding a copy, so use it only while the ruler
  // exists and expect later edits to show through it.
  layout.fMarkers = &fMarkers;
  layout.fCurrentTime = fCurrentTime;
  layout.fStartTime = fStartTime;
  layout.fStopTime = fStopTime;
  layout.fStartGrip = ArtSize(fStartGrip);
  layout.fStopGrip = ArtSize(fStopGrip);
  layout.fCurrentGrip = ArtSize(fCurrentGrip);
  layout.fMarkerSize = ArtSize(fMarker);
  const QFontMetrics metrics(labelFont(), this);
  // Digits can differ in width in a proportional font, so the widest one stands for all of them.
  for (QChar digit = u'0'; digit <= u'9'; digit = QChar(digit.unicode() + 1))
    layout.fDigitWidth = std::max(layout.fDigitWidth, metrics.horizontalAdvance(digit));
  layout.fPointWidth = metrics.horizontalAdvance(u'.');
  return layout;
}

// Layout(), LabelRects() and paintLayer() must all measure with this same font, or the label
// widths they work with would differ from the text drawn.
QFont TScaleRuler::labelFont() const {
  QFont small = font();
  small.setPointSize(6);
  return small;
}

QRect TScaleRuler::labelRect(int rX, int rLength, int rWidth, int rHeight) const {
  // Beside its tick rather than over it: a ruler as low as the window's
  // has no room above the longest ticks, where the labels would vanish.
  const int h = height();
  // Ticks stand on the bottom edge for eTop and hang from the top edge otherwise. With height 30
  // and text 9 high, an eTop tick of 10 puts the label at 30 - 10 - 9 - 3 = 8; a tick of 23 would
  // give -5, so it is held at 1.
  const int top = fOrientation == eTop ? std::max(1, h - rLength - rHeight - 3)
                                       : std::min(h - rHeight - 1, rLength + 3);
  return QRect(rX + tRulerLayoutC::cLabelGap, top, rWidth + 1, rHeight);
}

// Repeats the steps paintLayer() uses to place its labels; a change to one has to be made in the
// other too.
std::vector<QRect> TScaleRuler::LabelRects() const {
  std::vector<QRect> rects;
  if (!fDrawTimeTicks)
    return rects;
  const QFontMetrics metrics(labelFont(), this);
  for (const tTickR &tick : Layout().Ticks()) {
    if (!tick.fLabel)
      continue;
    const QRect at = labelRect(tick.fX, tick.fLength,
                               metrics.horizontalAdvance(TickLabel(tick.fTime)), metrics.height());
    if (at.intersects(rect()))
      rects.push_back(at);
  }
  return rects;
}

// Painting ------------------------------------------------------------------

void TScaleRuler::drawTick(QPainter &rPainter, int rX, int rLength, const QColor &rColor,
                           const QColor &rShadow) {
  const int top = fOrientation == eTop ? height() - rLength : 0;
  rPainter.fillRect(rX, top, 1, rLength, rColor);
  rPainter.fillRect(rX + 1, top, 1, rLength, rShadow);
}

void TScaleRuler::paintLayer(QPainter &rPainter) {
  const int w = width(), h = height();
  const tControlColoursR colours = ControlColours(palette());
  const QColor line = isEnabled() ? LineColor() : colours.fDisabledLine;
  rPainter.fillRect(rect(), colours.fRulerGround);
  if (fDrawMarkerTicks)
    for (int i = 0; i < fMarkers.Count(); ++i) {
      // At scale 10 a marker at 5000 ms lies on track pixel 500; with offset 450 its tick is drawn
      // at x 50.
      const int p = RoundEven(fMap.TimeToPixel(fMarkers.Keys(i)));
      if (fMap.PixelOffset() <= p && p < fMap.PixelOffset() + w)
        drawTick(rPainter, p - fMap.PixelOffset(), h - 7, line, colours.fLineShadow);
    }
  if (!fDrawTimeTicks)
    return;
  const QFont small = labelFont();
  rPainter.setFont(small);
  const QFontMetrics metrics(small, this);
  const QColor label = isEnabled() ? LineColor() : colours.fDisabledLabel;
  for (const tTickR &tick : Layout().Ticks()) {
    drawTick(rPainter, tick.fX, tick.fLength, line, colours.fLineShadow);
    if (!tick.fLabel)
      continue;
    const QString text = TickLabel(tick.fTime);
    const QRect at =
        labelRect(tick.fX, tick.fLength, metrics.horizontalAdvance(text), metrics.height());
    // The text is drawn twice, first one pixel to the right in the shadow colour and then in place
    // on top. drawText takes the baseline, hence the ascent added to the top.
    rPainter.setPen(colours.fLineShadow);
    rPainter.drawText(at.left() + 1, at.top() + metrics.ascent(), text);
    rPainter.setPen(label);
    rPainter.drawText(at.left(), at.top() + metrics.ascent(), text);
  }
}

void TScaleRuler::paintEvent(QPaintEvent *) {
  if (fLayer.NeedsPaint(*this)) {
    QPainter layer(&fLayer.Pixmap());
    paintLayer(layer);
    fLayer.Done();
  }
  const int w = width(), h = height();
  QPainter painter(this);
  painter.drawPixmap(0, 0, fLayer.Pixmap());
  const tRulerLayoutC layout = Layout();

  if (fDrawCurrentTime && fCurrentTime != -1) {
    const int p = RoundEven(fMap.TimeToPixel(fCurrentTime));
    if (fMap.PixelOffset() <= p && p < fMap.PixelOffset() + w)
      painter.fillRect(p - fMap.PixelOffset(), 0, std::max(1, fCurrentTimePen.width()), h,
                       fCurrentTimePen.color());
  }
  // The normal picture decides for all: without it no marker in the list is drawn, and its size
  // places the other two pictures as well. Selected wins over alternative, and a null picture
  // falls back to the next choice.
  if (fDrawMarkers && !fMarker.isNull())
    for (int i = 0; i < fMarkers.Count(); ++i) {
      const int time = fMarkers.Keys(i);
      const QRect at = layout.MarkerRect(time);
      if (!at.intersects(rect()))
        continue;
      const QImage &picture = time == fSelectedMarker && !fSelMarker.isNull()   ? fSelMarker
                              : fMarkers.Values(i) == 1 && !fAltMarker.isNull() ? fAltMarker
                                                                                : fMarker;
      painter.drawImage(at.topLeft(), picture);
    }
  // The dragged marker was taken out of the list on the press, so the loop above cannot draw it.
  if (fDragMarker != -1 && !fSelMarker.isNull())
    painter.drawImage(layout.MarkerRect(fDragMarker).topLeft(), fSelMarker);
  const tControlColoursR colours = ControlColours(palette());
  if (fOrientation == eBottom) {
    painter.fillRect(0, 0, w, 1, colours.fLineShadow);
  } else {
    painter.fillRect(0, 0, w, 1, colours.fEdgeLight);
    painter.fillRect(0, h - 1, w, 1, colours.fEdgeDark);
  }
  if (fMode == 1 || fMode == 2) {
    QFont prompt(QStringLiteral("Liberation Sans"));
    prompt.setPointSize(12);
    painter.setFont(prompt);
    painter.setPen(colours.fPrompt);
    painter.drawText(rect(), Qt::AlignCenter,
                     fMode == 1 ? QStringLiteral("Click here to set start time")
                                : QStringLiteral("Click here to set stop time"));
  }
  // The shading comes after the play line and markers, so it dims those outside the range, and
  // before the grips, which keep their full brightness.
  const tRangeShadeR shade = RangeShade(fMap, fStartTime, fStopTime, w, h);
  for (const QRect &dark : shade.fDark)
    painter.fillRect(dark, QColor(0, 0, 0, 64));
  for (int x : shade.fLines)
    painter.fillRect(x, 0, 1, h, colours.fRangeEdge);
  const auto grip = [&](int rTime, const QImage &rPicture, const QRect &rAt) {
    if (rTime != -1 && !rPicture.isNull() && rAt.intersects(rect()))
      painter.drawImage(rAt.topLeft(), rPicture);
  };
  grip(fStartTime, fStartGrip, layout.StartGripRect());
  grip(fStopTime, fStopGrip, layout.StopGripRect());
  grip(fCurrentTime, fCurrentGrip, layout.CurrentGripRect());
  if (hasFocus())
    PaintFocusFrame(painter, rect(), colours.fFocus);
}

void TScaleRuler::changeEvent(QEvent *rEvent) {
  // Colours and font are already drawn into the layer, so it has to be made anew when they change.
  if (rEvent->type() == QEvent::EnabledChange || rEvent->type() == QEvent::FontChange ||
      rEvent->type() == QEvent::PaletteChange)
    changed();
  QWidget::changeEvent(rEvent);
}

void TScaleRuler::focusInEvent(QFocusEvent *rEvent) {
  update();
  QWidget::focusInEvent(rEvent);
}

void TScaleRuler::focusOutEvent(QFocusEvent *rEvent) {
  update();
  QWidget::focusOutEvent(rEvent);
}

// Keyboard ------------------------------------------------------------------

void TScaleRuler::keyPressEvent(QKeyEvent *rEvent) {
  const std::optional<int> time = PlayKeyTime(rEvent->key(), rEvent->modifiers(), &fMarkers,
                                              fCurrentTime, fMap.TimeOffset(), -1);
  const bool playKey = rEvent->key() == Qt::Key_Left || rEvent->key() == Qt::Key_Right ||
                       rEvent->key() == Qt::Key_Home || rEvent->key() == Qt::Key_End;
  if (!playKey) {
    QWidget::keyPressEvent(rEvent);
    return;
  }
  // The four play keys are accepted even when they lead to no time, so they do not go on to the
  // parent widget.
  rEvent->accept();
  if (!time)
    return;
  // As a click on the ruler: the window follows the signal.
  fCurrentTime = *time;
  update();
  // Scrolling comes first, so a handler of OnSelectTime already finds the new offset; OnScroll is
  // emitted before it.
  ScrollToCurrent();
  emit OnSelectTime(this, eSelectTime, fCurrentTime);
}

// Mouse ---------------------------------------------------------------------

int TScaleRuler::pointTime(int rX) const {
  // Read-only, the result is -1 when there are no markers, and callers pass that on as a cleared
  // time.
  return fReadOnly ? NearestMarker(rX) : Layout().SnapToTick(rX);
}

void TScaleRuler::scrollBy(int rPixels) {
  // The offset stops at 0 on the left but has no limit on the right. At 0 a further step left
  // changes nothing and emits nothing.
  const int offset = std::max(0, fMap.PixelOffset() + rPixels);
  if (offset == fMap.PixelOffset())
    return;
  fMap.SetPixelOffset(offset);
  changed();
  emit OnScroll(this, offset);
}

void TScaleRuler::mousePressEvent(QMouseEvent *rEvent) {
  emit OnRollover(this, eNoDrag, -1, -1);
  const QPoint p = rEvent->position().toPoint();
  const tRulerHitR hit = Layout().HitTest(p.x(), p.y());
  const int t = pointTime(p.x());
  fDragged = hit.fObject;
  const Qt::KeyboardModifiers keys = rEvent->modifiers();

  if (rEvent->button() == Qt::RightButton) {
    // Without this, moves after a right click on a grip would drag it.
    fDragged = eNoDrag;
    if (hit.fObject == eMarker) {
      fMarkers.Remove(hit.fMarker);
      if (fSelectedMarker == hit.fMarker)
        fSelectedMarker = -1;
      changed();
      emit OnChange(this);
    } else if (fPopupMenu) {
      // A right click on a grip opens the menu like anywhere else: clearing
      // the start, stop or play position on it lost them without a word.
      fPopupPoint = p;
      fPopupMenu->popup(mapToGlobal(p));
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
      // A second click on the current position clears it: with the play position at 2000, a click
      // nearest to marker 2000 emits -1.
      fCurrentTime = t == fCurrentTime ? -1 : t;
      emit OnSelectTime(this, eSelectTime, fCurrentTime);
    }
  } else if (hit.fObject == eMarker) {
    // The type must be read before the entry is deleted. From here until the release the list
    // lacks this marker, and the fDragMarker fields alone hold it.
    const int index = fMarkers.IndexOf(hit.fMarker);
    fDragMarkerOldType = fMarkers.Values(index);
    // Mode 3 turns the marker into type 0 and mode 4 into type 1; other modes keep its type. It
    // takes effect when the release puts the marker back.
    fDragMarkerType = fMode == 3 ? 0 : fMode == 4 ? 1 : fDragMarkerOldType;
    fMarkers.Delete(index);
    fDragMarker = fDragMarkerBefore = hit.fMarker;
    fPressPoint = p;
    fDragBegun = false;
    changed();
  } else if (hit.fObject == eNoDrag) {
    fDragMarker = t;
    fDragMarkerType = fMode == 4 ? 1 : 0;
    fDragMarkerBefore = -1;
    fSelectedMarker = -1;
    // A new marker needs no minimum distance, so a plain click adds one on release. Its earlier
    // time of -1 marks it as new.
    fDragBegun = true;
  } else {
    fPressPoint = p;
  }
  update();
}

void TScaleRuler::mouseMoveEvent(QMouseEvent *rEvent) {
  const QPoint p = rEvent->position().toPoint();
  const bool markerDrag = fDragMarker != -1;
  // Mouse tracking sends moves with no button held too; these only report what lies under the
  // pointer.
  if (!markerDrag && fDragged == eNoDrag) {
    const tRulerHitR hit = Layout().HitTest(p.x(), p.y());
    emit OnRollover(this, hit.fObject, p.x(), p.y());
    return;
  }
  const int t = pointTime(p.x());
  if (markerDrag) {
    const QPoint moved = p - fPressPoint;
    // Once begun, the drag stays begun, even if the pointer returns close to the press point.
    if (!fDragBegun && std::hypot(double(moved.x()), double(moved.y())) > cRulerDragDistance)
      fDragBegun = true;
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
  // In a ruler 800 wide, x from 791 scrolls right and x up to 9 scrolls left, 20 pixels per move
  // event; holding the pointer still does not scroll. The time above was found with the offset
  // before this step.
  if (p.x() > width() - cEdgeZone)
    scrollBy(cEdgeScroll);
  else if (p.x() < cEdgeZone)
    scrollBy(-cEdgeScroll);
}

void TScaleRuler::mouseReleaseEvent(QMouseEvent *rEvent) {
  fDragged = eNoDrag;
  if (fReadOnly || fDragMarker == -1) {
    fDragMarker = -1;
    update();
    return;
  }
  const QPoint p = rEvent->position().toPoint();
  // A drop inside puts the marker on the snapped tick. OnChange follows only if its time or type
  // differs from before.
  if (fDragBegun && rect().contains(p)) {
    const int time = Layout().SnapToTick(p.x());
    fMarkers.Add(time, fDragMarkerType);
    if (time != fDragMarkerBefore) {
      fSelectedMarker = time;
      emit OnChange(this);
    } else if (fDragMarkerType != fDragMarkerOldType) {
      emit OnChange(this);
    }
  } else if (fDragMarkerBefore != -1) {
    fMarkers.Add(fDragMarkerBefore, fDragMarkerType);
    // Clicking toggles the selection: marker 3000 becomes selected, or unselected if it already
    // was.
    fSelectedMarker = fSelectedMarker == fDragMarkerBefore ? -1 : fDragMarkerBefore;
    // A click in the alternative or normal marker mode changes its type.
    if (fDragMarkerType != fDragMarkerOldType)
      emit OnChange(this);
  }
  fDragMarker = -1;
  fDragBegun = false;
  changed();
}

void TScaleRuler::leaveEvent(QEvent *rEvent) {
  // Tells listeners that nothing is under the pointer any more, as no further move will arrive to
  // say so.
  emit OnRollover(this, eNoDrag, -1, -1);
  QWidget::leaveEvent(rEvent);
}
