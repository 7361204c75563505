/*
 * Draws photos as boxes along a time axis and lets the user select, move and delete them by mouse
 * or keyboard. The photos live in a project object, and this widget keeps just the selected time,
 * the scroll and scale map, and the pointer state. Painting, hit testing and menu placement each
 * work from a fresh Layout() snapshot, so what is drawn and what is clicked agree. Boxes and
 * markers go into a cached layer that changed() invalidates, while the range shading, the time
 * line and the focus frame are drawn over it on each paint. Times are in milliseconds, and -1
 * stands for none.
 */
#include "TPhotoTimeline.h"

#include "ControlColours.h"
#include "project/Event.h"
#include "project/Project.h"
#include "ui/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <algorithm>
#include <cmath>
#include <utility>

using namespace controls;

namespace {
const QColor cSelectedPen(255, 102, 0);
// In pixels, measured in a straight line from the press point, and it must be exceeded: a move of
// (6, 8) is exactly 10 and starts no drag, while (8, 8), about 11.3, does.
constexpr int cTimelineDragDistance = 10;

// Parts of a second are cut off, not rounded, and minutes don't roll over into hours: 65999 gives
// "1:05" and 3600000 gives "60:00".
QString TimeText(int rMs) {
  const int seconds = rMs / 1000;
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Screen readers hear how many photos there are and which one is selected.
class tTimelineAccessibleC : public QAccessibleWidget {
public:
  explicit tTimelineAccessibleC(QWidget *rWidget) : QAccessibleWidget(rWidget) {}
  // The value is built from the project each time it is asked for, so there is no stored text to
  // keep in step with edits. Names, descriptions and the rest come from the base class, which
  // returns what was set on the widget.
  QString text(QAccessible::Text rText) const override {
    if (rText != QAccessible::Value)
      return QAccessibleWidget::text(rText);
    const auto *timeline = static_cast<const TPhotoTimeline *>(widget());
    const int count = timeline->Project().Count();
    QString value = count == 1 ? QStringLiteral("1 photo") : QStringLiteral("%1 photos").arg(count);
    // The selection is held as a time and can outlast its photo when the project is changed
    // elsewhere, so it is looked up before it is announced.
    if (timeline->Selected() != -1 && timeline->Project().FindIndex(timeline->Selected()) >= 0)
      value += QStringLiteral(", selected photo at ") + TimeText(timeline->Selected());
    return value;
  }
};

// Qt offers this factory objects of other classes too; returning null lets it go on to the next
// factory.
QAccessibleInterface *TimelineAccessible(const QString &rClass, QObject *rObject) {
  if (rClass == QLatin1String("TPhotoTimeline") && rObject && rObject->isWidgetType())
    return new tTimelineAccessibleC(static_cast<QWidget *>(rObject));
  return nullptr;
}
} // namespace

// The widget starts with an empty project of its own, so fProject can be used without a null test
// before SetProject is called. fProject is read from fOwnProject here, so fOwnProject has to be
// declared first in the class: members are initialised in declaration order.
TPhotoTimeline::TPhotoTimeline(QWidget *rParent)
    : QWidget(rParent), fOwnProject(std::make_unique<tProjectC>()), fProject(fOwnProject.get()) {
  // A function-local static is initialised once per process, so the factory is installed once
  // however many timelines are created.
  static const bool factory = (QAccessible::installFactory(TimelineAccessible), true);
  (void)factory;
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, move events arrive just while a button is held, and the close buttons could
  // not light up under a hovering pointer.
  setMouseTracking(true);
  // paintEvent covers the whole widget with the cached layer, so Qt need not clear the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  SetCloseButtons(ControlArt("close_up.png"), ControlArt("close_over.png"),
                  ControlArt("close_down.png"));
  SetFXIcon(ControlArt("fx_badge.png"));
  ui::SetAccessible(this, QStringLiteral("Photo timeline"),
                    QStringLiteral("The photos in time: click to select, drag onto a beat to "
                                   "move, Delete to remove. The arrows, Home and End select a "
                                   "photo; the Menu key opens its menu"));
  connectProject();
}

// The connections use this as their context, which is what lets SetProject drop them all with a
// single disconnect. A repaint request invalidates the cached layer; the other two signals are
// passed on with this widget as the sender.
void TPhotoTimeline::connectProject() {
  connect(fProject, &tProjectC::OnRepaint, this, [this] { changed(); });
  connect(fProject, &tProjectC::OnChange, this, [this] { emit OnChange(this); });
  connect(fProject, &tProjectC::OnEmptyQueue, this, [this] { emit OnEmptyQueue(this); });
}

// The old project is disconnected before fOwnProject is reset, because the two may be the same
// object and the reset destroys it. From then on the widget owns no project, so the caller must
// keep rProject alive as long as it is set here.
void TPhotoTimeline::SetProject(tProjectC &rProject) {
  if (&rProject == fProject)
    return;
  disconnect(fProject, nullptr, this, nullptr);
  fProject = &rProject;
  fOwnProject.reset();
  connectProject();
  ResetView();
}

// The override cursor belongs to the whole application, so a timeline destroyed in the middle of a
// drag has to take its own off, or the drag cursor would stay.
TPhotoTimeline::~TPhotoTimeline() {
  if (fOverrideCursor)
    QGuiApplication::restoreOverrideCursor();
}

// Call this for whatever alters the cached layer: boxes, selection, buttons, markers, scale or
// scroll. A change to something drawn over the layer needs just update().
void TPhotoTimeline::changed() {
  fLayer.Invalidate();
  update();
}

void TPhotoTimeline::SetScale(double rScale) {
  fMap.SetScale(rScale);
  changed();
}

// repaint() draws at once instead of waiting for the event loop, so the view has moved by the time
// this returns. OnScroll is not emitted here, so a listener that answers OnScroll by setting the
// offset does not loop; scrollTo is the variant that announces itself.
void TPhotoTimeline::SetPixelOffset(int rPixel) {
  fMap.SetPixelOffset(rPixel);
  changed();
  repaint();
}

void TPhotoTimeline::SetTimeOffsetr(int rTime) {
  fMap.SetTimeOffset(rTime);
  changed();
  repaint();
}

void TPhotoTimeline::SetDrawMarkers(bool rDraw) {
  fDrawMarkers = rDraw;
  changed();
}

void TPhotoTimeline::SetCurrentTimePen(const QPen &rPen) {
  fCurrentTimePen = rPen;
  update();
}

void TPhotoTimeline::SetPhotoWidth(int rWidth) {
  fPhotoSize.setWidth(rWidth);
  changed();
}

void TPhotoTimeline::SetPhotoHeight(int rHeight) {
  fPhotoSize.setHeight(rHeight);
  changed();
}

// The clickable area is measured from rUp alone (see Layout), and the other two images are drawn
// at the same top-left corner, so all three should have the same size.
void TPhotoTimeline::SetCloseButtons(const QImage &rUp, const QImage &rOver, const QImage &rDown) {
  fCloseUp = rUp;
  fCloseOver = rOver;
  fCloseDown = rDown;
  changed();
}

void TPhotoTimeline::SetFXIcon(const QImage &rIcon) {
  fFXIcon = rIcon;
  changed();
}

// The pointer is kept, not a copy of the list, so the list must outlive its use here. Markers are
// painted into the cached layer, so a later change in the list shows once the layer is
// invalidated.
void TPhotoTimeline::SetMarkers(const tMarkerListC *rMarkers) {
  fMarkers = rMarkers;
  changed();
}

void TPhotoTimeline::SetCurrentTime(int rTime) {
  fCurrentTime = rTime;
  update(); // the line is drawn over the cached layer
}

void TPhotoTimeline::SetDuration(int rTime) {
  fDuration = rTime;
  changed();
}

// The value is kept twice, here for the shading and in the project, and both are set together. The
// shading lies over the cached layer, so the layer stays valid.
void TPhotoTimeline::SetStartTime(int rTime) {
  fStartTime = rTime;
  fProject->fStart = rTime;
  emit OnChange(this);
  update();
}

void TPhotoTimeline::SetStopTime(int rTime) {
  fStopTime = rTime;
  fProject->fStop = rTime;
  emit OnChange(this);
  update();
}

void TPhotoTimeline::AddPhoto(int rTime, const QString &rFileName) {
  auto *event = new tEventC;
  event->fKind = tEventKindE::ePhoto;
  event->fFileName = rFileName;
  fProject->AddEvent(rTime, event);
  fSelected = rTime;
  changed();
  emit OnChange(this);
}

// A time with no photo is ignored. The neighbour is looked up before the removal, while the
// indexes still include the doomed photo: with photos at 1000, 2000 and 3000, deleting the
// selected 2000 selects 1000, and deleting the selected 1000 selects 2000. A sole photo leaves -1.
void TPhotoTimeline::DeletePhoto(int rTime) {
  const int index = fProject->FindIndex(rTime);
  if (index < 0)
    return;
  if (rTime == fSelected) {
    if (index > 0) {
      fSelected = fProject->TimeAt(index - 1);
      if (fSelected < fMap.PixelToTime(fMap.PixelOffset()))
        scrollTo(fSelected);
    } else {
      // The first photo has no predecessor: its successor, if any, takes the
      // selection, so that Delete pressed again goes on deleting.
      fSelected = fProject->Count() > 1 ? fProject->TimeAt(1) : -1;
      emit OnSelected(this, fSelected);
    }
  }
  // OnEdit goes out before the project is touched, so a listener still finds the photo there;
  // OnChange follows once it is gone. The mouse move of a photo keeps the same order.
  emit OnEdit(this, QStringLiteral("Delete"));
  fProject->RemoveEvent(rTime);
  changed();
  emit OnChange(this);
}

void TPhotoTimeline::ClearAll() {
  fProject->Clear();
  ResetView();
}

// Resets the view and leaves the project's photos alone, which is why SetProject can use it on a
// project that already has some. The scale and the marker list are kept.
void TPhotoTimeline::ResetView() {
  fSelected = -1;
  fStartTime = fStopTime = fCurrentTime = -1;
  fMap.SetPixelOffset(0);
  fThumbnails.clear();
  changed();
}

int TPhotoTimeline::NearestMarker(int rX) const {
  // The qualification is needed: inside the class the plain name finds this member first and hides
  // the free function.
  return controls::NearestMarker(fMarkers, fMap, rX);
}

int TPhotoTimeline::PhotoTimeAt(int rX) const {
  return Layout().PhotoTimeAt(rX);
}

// The times are copied while the project is locked, so a caller can paint or hit-test against one
// consistent list without holding the lock. Each call copies them all, so callers that need
// several answers keep the result in a local.
tTimelineLayoutC TPhotoTimeline::Layout() const {
  tTimelineLayoutC layout;
  layout.fMap = fMap;
  layout.fDuration = fDuration;
  layout.fWidth = width();
  layout.fHeight = height();
  layout.fPhoto = fPhotoSize;
  layout.fCloseSize = ArtSize(fCloseUp);
  layout.fBadgeSize = ArtSize(fFXIcon);
  fProject->Lock();
  const int count = fProject->Count();
  layout.fTimes.resize(count);
  for (int i = 0; i < count; ++i)
    layout.fTimes[i] = fProject->TimeAt(i);
  fProject->Unlock();
  return layout;
}

// Brings rTime to the left edge and reports the offset as read back from the map, so that other
// views can follow.
void TPhotoTimeline::scrollTo(int rTime) {
  fMap.SetTimeOffset(rTime);
  changed();
  emit OnScroll(this, fMap.PixelOffset());
}

void TPhotoTimeline::select(int rTime) {
  fSelected = rTime;
  changed();
}

// rIndex must be a valid photo index; keyPressEvent sees to that. When a photo lies to the right
// of the view, half the visible time is subtracted: if the width spans 4000 ms, a photo at 10000
// puts the left edge at 8000 and so lands in the middle.
void TPhotoTimeline::selectByKey(int rIndex) {
  select(fProject->TimeAt(rIndex));
  // Left of the view it comes to the left edge; right of it, to the middle.
  if (fSelected < fMap.PixelToTime(fMap.PixelOffset()))
    scrollTo(fSelected);
  else if (fMap.PixelToTime(double(fMap.PixelOffset()) + width()) < fSelected)
    scrollTo(fSelected - RoundEven(fMap.PixelToTime(width()) / 2));
  // Tells screen readers that the value changed, so that they ask for the text again and read out
  // the new selection.
  if (QAccessible::isActive()) {
    QAccessibleEvent event(this, QAccessible::ValueChanged);
    QAccessible::updateAccessibility(&event);
  }
}

// Gives no point when nothing is selected, when the selected time no longer has a photo, or when
// its box is scrolled out of view; menuFromKeys then opens nothing.
std::optional<QPoint> TPhotoTimeline::selectedCentre() const {
  if (fSelected == -1)
    return std::nullopt;
  const tTimelineLayoutC layout = Layout();
  const auto found = std::find(layout.fTimes.begin(), layout.fTimes.end(), fSelected);
  if (found == layout.fTimes.end())
    return std::nullopt;
  const tPhotoBoxR box = layout.Box(int(found - layout.fTimes.begin()));
  // The part of a long box that is in view.
  const QRect seen = QRect(box.fX, 0, box.fW, height()).intersected(rect());
  if (seen.isEmpty())
    return std::nullopt;
  // A box starting at -300 and 500 wide shows its columns 0 to 199 in a wider view, so the point
  // is at x = 99 and not at the box's own hidden middle.
  return seen.center();
}

void TPhotoTimeline::menuFromKeys(Qt::KeyboardModifiers rModifiers) {
  const std::optional<QPoint> at = selectedCentre();
  if (!at)
    return;
  if (contextMenuPolicy() == Qt::CustomContextMenu) {
    emit customContextMenuRequested(*at);
    return;
  }
  QContextMenuEvent event(QContextMenuEvent::Keyboard, *at, mapToGlobal(*at), rModifiers);
  // The base class is called directly because this class's event() catches keyboard context-menu
  // events and calls menuFromKeys, which would recurse without end.
  QWidget::event(&event);
}

// Painting ------------------------------------------------------------------

QImage TPhotoTimeline::thumbnail(int rIndex, QSize rSize) {
  // rSize is in logical pixels and the image is allocated in device pixels: 27 x 20 at a ratio of
  // 2 gives 54 x 40 pixels that still draw as 27 x 20.
  const qreal ratio = devicePixelRatioF();
  QString path;
  int turns = 0;
  bool loaded = false;
  // The needed fields are copied out under the lock, and the event pointer is not used after it is
  // released.
  fProject->Lock();
  if (const tEventC *event = fProject->EventAt(rIndex)) {
    path = event->fFileName;
    turns = event->fRotate;
    loaded = event->fLoaded;
  }
  fProject->Unlock();
  // The key holds everything the picture depends on. The loaded flag is part of it so that a
  // picture made before the photo was loaded is not found again afterwards; rotation, size and
  // screen ratio likewise lead to a new picture.
  const QString key = QStringLiteral("%1|%2|%3|%4x%5@%6")
                          .arg(path)
                          .arg(turns)
                          .arg(loaded)
                          .arg(rSize.width())
                          .arg(rSize.height())
                          .arg(ratio);
  const auto found = fThumbnails.constFind(key);
  if (found != fThumbnails.constEnd())
    return *found;
  QImage image(rSize * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  // The area that the fitted photo leaves uncovered stays black. A null photo gives a wholly black
  // picture, which is cached as well.
  image.fill(Qt::black);
  const QImage photo = fProject->PhotoAt(rIndex);
  if (!photo.isNull()) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(Fit(QRect(QPoint(0, 0), rSize), photo.width(), photo.height()), photo);
  }
  // A few screens' worth; stale sizes and removed photos go at once.
  if (fThumbnails.size() > 512)
    fThumbnails.clear();
  // The size is tested before this insertion, so the cache can reach 513 entries before it is
  // emptied.
  fThumbnails.insert(key, image);
  return image;
}

// rIndex is used both in rLayout and in the project. The parts are drawn from back to front, and
// the layout leaves empty the rectangles of those that a box is not to show.
void TPhotoTimeline::paintPhoto(QPainter &rPainter, const tTimelineLayoutC &rLayout, int rIndex) {
  const tPhotoBoxR box = rLayout.Box(rIndex);
  const int x = box.fX, w = box.fW, h = rLayout.fHeight;
  const int time = rLayout.fTimes[rIndex];
  const tControlColoursR colours = ControlColours(palette());
  FrameRect(rPainter, QRect(QPoint(x + 3, 2), QPoint(x + w - 2, h - 3)), colours.fBoxPen, 1,
            colours.fBoxFill);
  // This frame is filled too, so it has to come before the picture, which it would otherwise
  // cover.
  if (time == fSelected)
    FrameRect(rPainter, QRect(QPoint(x + 1, 1), QPoint(x + w + 1, h - 1)), cSelectedPen, 2,
              colours.fBoxFill);
  if (!box.fFrame.isEmpty())
    rPainter.drawImage(box.fFrame.topLeft(), thumbnail(rIndex, box.fFrame.size()));
  if (!box.fStrip.isEmpty()) {
    rPainter.save();
    // The tiles advance by a fixed step, so the last one can run past the strip's end; the clip
    // cuts it off. It is lifted by the restore below, before the button and badge are drawn.
    rPainter.setClipRect(box.fStrip);
    rPainter.fillRect(box.fStrip, colours.fBoxFill);
    // Fetched once for all tiles and held by value, so it stays valid even if the cache is
    // emptied.
    const QImage window = thumbnail(rIndex, QSize(27, 20));
    for (int left = box.fStrip.left(); left < box.fStrip.right();
         left += tTimelineLayoutC::cTileStep) {
      const QPoint at(left, box.fStrip.top());
      // Each tile has two rows of three holes, at heights 0 to 6 and 32 to 38. Between them the 27
      // x 20 picture lies on a 28 x 21 black ground from height 9, which leaves a black edge one
      // pixel wide at its right and bottom.
      for (int hx : {0, 10, 20})
        for (int hy : {0, 32})
          FrameRect(rPainter, QRect(at + QPoint(hx, hy), QSize(8, 7)), colours.fHolePen, 1,
                    colours.fHoleFill);
      rPainter.fillRect(QRect(at + QPoint(0, 9), QSize(28, 21)), Qt::black);
      rPainter.drawImage(at + QPoint(0, 9), window);
    }
    rPainter.restore();
  }
  if (!box.fClose.isEmpty()) {
    // One photo at a time can have a hot button, identified by its time. State 2 is pressed, 1 is
    // hovered and 0 is at rest.
    const bool hot = fHotPhoto == time;
    const QImage &button = hot && fHotState == 2   ? fCloseDown
                           : hot && fHotState == 1 ? fCloseOver
                                                   : fCloseUp;
    rPainter.drawImage(box.fClose.topLeft(), button);
  }
  if (!box.fBadge.isEmpty()) {
    // The lock covers just the lookup; drawing happens after it is released.
    fProject->Lock();
    const tEventC *event = fProject->EventAt(rIndex);
    const bool effects = event && (event->Effect() || event->Transition());
    fProject->Unlock();
    if (effects)
      rPainter.drawImage(box.fBadge.topLeft(), fFXIcon);
  }
}

void TPhotoTimeline::paintLayer(QPainter &rPainter, const tTimelineLayoutC &rLayout) {
  const int w = width(), h = height();
  const tControlColoursR colours = ControlColours(palette());
  rPainter.fillRect(rect(), colours.fGround);
  // The marker lines go in before the photos, so the boxes cover them. Each is a line with a
  // shadow column to its right, and the left edge itself is excluded: at offset 100 and width 800,
  // positions 101 to 899 are drawn.
  if (fDrawMarkers && fMarkers)
    for (int i = 0; i < fMarkers->Count(); ++i) {
      const int p = RoundEven(fMap.TimeToPixel(fMarkers->Keys(i)));
      if (p > fMap.PixelOffset() && p < fMap.PixelOffset() + w) {
        rPainter.fillRect(p - fMap.PixelOffset(), 0, 1, h, colours.fLine);
        rPainter.fillRect(p - fMap.PixelOffset() + 1, 0, 1, h, colours.fLineShadow);
      }
    }
  for (int i : rLayout.Visible())
    paintPhoto(rPainter, rLayout, i);
  if (rLayout.fTimes.empty()) {
    QFont big(QStringLiteral("Liberation Sans"));
    big.setPointSize(24);
    rPainter.setFont(big);
    rPainter.setPen(colours.fPrompt);
    const QFontMetrics metrics(big, this);
    const QString text = QStringLiteral("Drop Photos Here");
    const int tw = metrics.horizontalAdvance(text);
    // drawText takes the baseline, so the ascent is added to the top of the centred line: with a
    // height of 200, a line height of 36 and an ascent of 28, the baseline is at 100 - 18 + 28 =
    // 110.
    rPainter.drawText(w / 2 - tw / 2, h / 2 - metrics.height() / 2 + metrics.ascent(), text);
  }
}

void TPhotoTimeline::paintEvent(QPaintEvent *) {
  // The block ends the layer's painter before its pixmap is drawn onto the widget.
  if (fLayer.NeedsPaint(*this)) {
    QPainter layer(&fLayer.Pixmap());
    paintLayer(layer, Layout());
    fLayer.Done();
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, fLayer.Pixmap());
  const tControlColoursR colours = ControlColours(palette());
  const tRangeShadeR shade = RangeShade(fMap, fStartTime, fStopTime, width(), height());
  for (const QRect &dark : shade.fDark)
    painter.fillRect(dark, QColor(0, 0, 0, 64));
  for (int x : shade.fLines)
    painter.fillRect(x, 0, 1, height(), colours.fRangeEdge);
  // The line is at least one pixel wide, because a pen of width 0 would otherwise fill an empty
  // rectangle.
  if (fCurrentTime != -1 && fMap.TimeOffset() < fCurrentTime &&
      fCurrentTime < fMap.TimeOffset() + fMap.PixelToTime(width()))
    painter.fillRect(TimeToX(fCurrentTime), 0, std::max(1, fCurrentTimePen.width()), height(),
                     fCurrentTimePen.color());
  // Last, over the shading, so that it shows wherever the view is.
  if (hasFocus())
    PaintFocusFrame(painter, rect(), colours.fFocus);
}

void TPhotoTimeline::changeEvent(QEvent *rEvent) {
  // The palette's colours are already painted into the cached layer, so it must be redone for a
  // new scheme.
  if (rEvent->type() == QEvent::PaletteChange || rEvent->type() == QEvent::FontChange)
    changed();
  QWidget::changeEvent(rEvent);
}

bool TPhotoTimeline::event(QEvent *rEvent) {
  // The Menu key (and on some desktops Shift+F10) arrives as a context-menu
  // event for the focus widget at a point of no meaning: the menu opens at
  // the selected photo instead.
  if (rEvent->type() == QEvent::ContextMenu) {
    auto *menu = static_cast<QContextMenuEvent *>(rEvent);
    if (menu->reason() == QContextMenuEvent::Keyboard) {
      // The same key can also arrive as a key press after this event; the flag keeps keyPressEvent
      // from opening the menu a second time.
      fMenuKeyHandled = true;
      menuFromKeys(menu->modifiers());
      menu->accept();
      return true;
    }
  }
  return QWidget::event(rEvent);
}

void TPhotoTimeline::resizeEvent(QResizeEvent *rEvent) {
  // Boxes depend on the widget's height and the visible range on its width, so the old layer is of
  // no use. Qt schedules the paint itself.
  fLayer.Invalidate();
  QWidget::resizeEvent(rEvent);
}

void TPhotoTimeline::focusInEvent(QFocusEvent *rEvent) {
  update();
  QWidget::focusInEvent(rEvent);
}

void TPhotoTimeline::focusOutEvent(QFocusEvent *rEvent) {
  update();
  QWidget::focusOutEvent(rEvent);
}

// Keyboard and mouse --------------------------------------------------------

void TPhotoTimeline::keyPressEvent(QKeyEvent *rEvent) {
  // Cleared by whichever key comes next, so a flag left over from one menu cannot swallow a later
  // press of the Menu key.
  const bool menuHandled = std::exchange(fMenuKeyHandled, false);
  // Also negative when the selected time has no photo any more, which the arrows then treat as no
  // selection: with 5 photos, Right goes to 0 and Left to 4. At either end the key is still
  // consumed and does not pass to the parent.
  const int index = fSelected == -1 ? -1 : fProject->FindIndex(fSelected);
  const int count = fProject->Count();
  const int last = count - 1;
  switch (rEvent->key()) {
  // With nothing selected, Right and Home start at the first photo, Left and
  // End at the last.
  case Qt::Key_Right:
    if (count > 0 && index < last)
      selectByKey(index < 0 ? 0 : index + 1);
    return;
  case Qt::Key_Left:
    if (count > 0 && index != 0)
      selectByKey(index < 0 ? last : index - 1);
    return;
  case Qt::Key_Home:
    if (count > 0 && index != 0)
      selectByKey(0);
    return;
  case Qt::Key_End:
    if (count > 0 && index != last)
      selectByKey(last);
    return;
  case Qt::Key_Menu:
    if (!menuHandled)
      menuFromKeys(rEvent->modifiers());
    return;
  case Qt::Key_F10:
    if (rEvent->modifiers() & Qt::ShiftModifier) {
      menuFromKeys(rEvent->modifiers());
      return;
    }
    QWidget::keyPressEvent(rEvent);
    return;
  case Qt::Key_Delete:
    if (index >= 0)
      DeletePhoto(fSelected);
    return;
  default:
    QWidget::keyPressEvent(rEvent);
  }
}

void TPhotoTimeline::mousePressEvent(QMouseEvent *rEvent) {
  setFocus(Qt::MouseFocusReason);
  const QPoint p = rEvent->position().toPoint();
  const tTimelineLayoutC layout = Layout();
  if (rEvent->button() == Qt::RightButton) {
    // The photo under the pointer is selected at the press, so a menu that follows applies to it;
    // empty space gives -1.
    fSelected = layout.PhotoTimeAt(p.x());
    emit OnSelected(this, fSelected);
  } else if (layout.HitTest(p.x(), p.y()) == eHitClose) {
    if (secondPressAfterClose(rEvent))
      return;
    // The press just arms the button. The photo is deleted in mouseReleaseEvent, if the pointer is
    // still on the same button.
    fHotPhoto = layout.PhotoTimeAt(p.x());
    fHotState = 2;
    fDragArmed = fDragging = false;
  } else {
    // Pressing the selected photo keeps it selected, so that it can be
    // dragged at once; empty space clears the selection.
    const int under = layout.PhotoTimeAt(p.x());
    if (under != fSelected) {
      fSelected = under;
      emit OnSelected(this, fSelected);
    }
    // A drag can start just from a photo. It is armed here and becomes real once mouseMoveEvent
    // sees enough movement.
    fDragArmed = fSelected != -1;
    fPressPoint = p;
    fDragging = false;
  }
  changed();
}

void TPhotoTimeline::mouseMoveEvent(QMouseEvent *rEvent) {
  const QPoint p = rEvent->position().toPoint();
  const QPoint moved = p - fPressPoint;
  // Once the drag has begun the distance no longer counts, so coming back near the press point
  // does not interrupt it.
  if (fDragArmed &&
      (fDragging || std::hypot(double(moved.x()), double(moved.y())) > cTimelineDragDistance)) {
    // The time line serves as a preview of the marker where the photo would land. If no marker is
    // found it stays where it was.
    const int marker = NearestMarker(p.x());
    if (marker != -1)
      SetCurrentTime(marker);
    // Override cursors form a stack, so one is pushed per drag to match the single restore in
    // endDrag.
    if (!fOverrideCursor) {
      setCursor(Qt::DragMoveCursor);
      QGuiApplication::setOverrideCursor(Qt::DragMoveCursor);
      fOverrideCursor = true;
    }
    fDragging = true;
    return;
  }
  const tTimelineLayoutC layout = Layout();
  const int under = layout.PhotoTimeAt(p.x());
  // A pressed button stays pressed while the pointer is on it or off the buttons. Moving onto
  // another photo's button replaces the press with a hover, so the release then deletes neither
  // photo.
  if (layout.HitTest(p.x(), p.y()) == eHitClose) {
    if (under == fHotPhoto && fHotState == 2)
      return;
    fHotPhoto = under;
    fHotState = 1;
    changed();
  } else if (fHotPhoto != -1 && fHotState == 1) {
    // Leaving the button for any place, not only its own box, puts it back
    // at rest.
    fHotState = 0;
    changed();
  }
}

// Also runs after a plain click, when there is no cursor to restore; the time line is removed in
// either case.
void TPhotoTimeline::endDrag() {
  unsetCursor();
  if (fOverrideCursor) {
    QGuiApplication::restoreOverrideCursor();
    fOverrideCursor = false;
  }
  fDragArmed = false;
  fDragging = false;
  SetCurrentTime(-1);
}

void TPhotoTimeline::mouseDoubleClickEvent(QMouseEvent *rEvent) {
  // A double click's own event on a close button: its press was passed over.
  if (rEvent->button() == Qt::LeftButton) {
    const QPoint p = rEvent->position().toPoint();
    if (Layout().HitTest(p.x(), p.y()) == eHitClose)
      return;
  }
  // Qt sends a double click in place of the second press, so it is handled as one; otherwise a
  // quick second click could neither select nor start a drag.
  mousePressEvent(rEvent);
}

void TPhotoTimeline::mouseReleaseEvent(QMouseEvent *rEvent) {
  const QPoint p = rEvent->position().toPoint();
  if (fHotPhoto == -1 || fHotState != 2) {
    // Only a drag that began here and lands on another marker moves the
    // photo: a click, or a drag back to its own place, is no edit.
    const int marker = fDragArmed && fDragging ? NearestMarker(p.x()) : -1;
    // The selection is looked up again because the photo may have left the project during the
    // drag.
    if (marker != -1 && marker != fSelected && fProject->FindIndex(fSelected) >= 0) {
      emit OnEdit(this, QStringLiteral("Move Photo"));
      fProject->MoveEvent(fSelected, marker);
      // The moved photo stays selected at its new time.
      fSelected = marker;
      changed();
      emit OnChange(this);
    }
    endDrag();
    return;
  }
  const tTimelineLayoutC layout = Layout();
  // The pressed time is kept in a local and the hot state cleared before the deletion, so a
  // repaint that it causes finds no button pressed.
  const int pressed = fHotPhoto;
  fHotPhoto = -1;
  fHotState = 0;
  if (layout.HitTest(p.x(), p.y()) == eHitClose && layout.PhotoTimeAt(p.x()) == pressed) {
    DeletePhoto(pressed);
    // Remembers place and time for secondPressAfterClose, which judges the next press on a close
    // button.
    fClosed = true;
    fClosedAt = p;
    fClosedStamp = rEvent->timestamp();
  }
  changed();
}

bool TPhotoTimeline::secondPressAfterClose(const QMouseEvent *rEvent) {
  // The box before a deleted photo grows into its place, its own close
  // button under the pointer: a double click must not delete it too.
  if (!fClosed)
    return false;
  // Used up whatever the outcome, so at most one press is passed over per deletion.
  fClosed = false;
  const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  // Both limits must hold. With an interval of 400 ms and a distance of 10, a press 300 ms later
  // and (2, 1) away is passed over; one after 500 ms, or (6, 5) away, which counts as 11, is a new
  // press.
  return rEvent->timestamp() - fClosedStamp <= interval &&
         (rEvent->position().toPoint() - fClosedAt).manhattanLength() <=
             QGuiApplication::styleHints()->startDragDistance();
}
