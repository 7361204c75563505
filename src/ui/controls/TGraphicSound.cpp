/*
 * Shows a track's waveform with its beat bands and lyrics, and lets the keyboard move the play
 * position. SetActive(true) starts a loader, and LoadCompleted then reads the lyrics, chooses the
 * scale and marks the control active. Painting has two levels: bands, lyrics and waveform go into
 * the cached fLayer, while the range shade, the play position and the focus frame are drawn over
 * it at each paint. A setter that alters the cached part must therefore go through changed(), and
 * one that alters just the overlay can call update(). Scrolling and zooming go through fMap, which
 * converts between times and pixels.
 */
#include "TGraphicSound.h"

#include "ControlColours.h"
#include "PlayKeys.h"
#include "ui/Accessible.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

using namespace controls;

namespace {
// How far inside the edge the play position comes when the keys move it out
// of view.
constexpr int cViewMargin = 20;
} // namespace

TGraphicSound::TGraphicSound(QWidget *rParent, int rBufferSize)
    : QWidget(rParent), fBuffer(rBufferSize) {
  // Paints every pixel itself: nothing is erased first, so nothing flickers.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Reached with Tab, where the arrows move the play position; a click
  // leaves the focus where it was (on the photos, most often).
  setFocusPolicy(Qt::TabFocus);
  // ControlArt returns a null image for a missing picture, and the painting code tests for that.
  // The selected beat's picture is not loaded here, so that beat looks like the others until
  // SetMarkerBackgrounds supplies one.
  fOddMarkerBg = ControlArt("band_odd.png");
  fEvenMarkerBg = ControlArt("band_even.png");
  fShadowImg = ControlArt("shadow.png");
  fLyricBg = ControlArt("lyric_band.png");
  ui::SetAccessible(this, QStringLiteral("Waveform"),
                    QStringLiteral("The music's waveform with its beats and lyrics. Left and "
                                   "Right move the play position by a beat (Shift: ten), Home "
                                   "and End to the start and the end"));
}

TGraphicSound::~TGraphicSound() = default;

void TGraphicSound::changed() {
  fLayer.Invalidate();
  update();
}

// OnScroll goes out before the repaint, so whatever its handlers change in this control is
// included in the same immediate paint.
void TGraphicSound::scrolled() {
  changed();
  emit OnScroll(this, fMap.PixelOffset());
  repaint();
}

// The palette is asked at each call until SetPen has been used, so the default colour follows a
// change of scheme while a chosen one stays.
QPen TGraphicSound::Pen() const {
  QPen pen = fPen;
  if (!fPenSet)
    pen.setColor(ControlColours(palette()).fWave);
  return pen;
}

void TGraphicSound::SetPen(const QPen &rPen) {
  fPen = rPen;
  fPenSet = true;
  changed();
}

QPen TGraphicSound::AxisPen() const {
  QPen pen = fAxisPen;
  if (!fAxisPenSet)
    pen.setColor(ControlColours(palette()).fLine);
  return pen;
}

void TGraphicSound::SetAxisPen(const QPen &rPen) {
  fAxisPen = rPen;
  fAxisPenSet = true;
  changed();
}
void TGraphicSound::SetLyricPen(const QPen &rPen) {
  fLyricPen = rPen;
  changed();
}
// The position line is not part of the cached layer, so update() is enough.
void TGraphicSound::SetCurrentPen(const QPen &rPen) {
  fCurrentPen = rPen;
  update();
}

// Asking for activation again during a load does nothing, because fLoader is already set. fActive
// stays false until LoadCompleted, so code that needs the track must test it rather than assume
// this call has finished the work.
void TGraphicSound::SetActive(bool rActive) {
  if (rActive && !fActive && !fLoader) {
    // A child too: once handed to deleteLater, it still goes (and its
    // finished thread is joined) with the control when no event loop runs
    // again.
    fLoader = std::make_unique<tLoadBufferC>(*this, fBuffer, this);
    return;
  }
  if (rActive)
    return;
  // A load under way is dropped too: its track is no longer wanted.
  fLoader.reset();
  // This test has to follow the reset of the loader: during a first load fActive is still false,
  // and returning earlier would leave that load running.
  if (!fActive)
    return;
  fLyrics.Clear();
  fBuffer.Clear();
  fZoom.Clear();
  fCurrentTime = fStartTime = fStopTime = -1;
  fMap.SetPixelOffset(0);
  fActive = false;
  changed();
}

// Unloads the present track and drops a load under way. The new file is not loaded until
// SetActive(true) is called.
void TGraphicSound::SetFilename(const QString &rFilename) {
  fFilename = rFilename;
  SetActive(false);
}

void TGraphicSound::SetKMLFilename(const QString &rFilename) {
  fKMLFilename = rFilename;
  // Without an active track the name is just kept, and LoadCompleted reads the lyrics from it.
  if (!fActive)
    return;
  fLyrics.Clear();
  changed();
  fLyrics.Load(fKMLFilename);
}

void TGraphicSound::LoadCompleted(const QString &rError) {
  // The loader's own queued call runs this: it goes once that call returns.
  if (fLoader)
    fLoader.release()->deleteLater();
  // Zero stands for no scale found. It stays so without a lyrics file, when reading the lyrics
  // throws, or when the font size is below the smallest one Build handles.
  double scale = 0;
  if (!fKMLFilename.isEmpty()) {
    try {
      fLyrics.Load(fKMLFilename);
      fLyrics.FinishTimes();
      const QFont base = font();
      scale = fZoom.Build(fLyrics, RoundEven(base.pointSizeF()),
                          [this](const QString &rText, int rSize) {
                            // Measured with the same font that paintEvent sets for the lyrics, so
                            // that a text found to fit also fits when drawn.
                            return QFontMetrics(lyricFont(rSize), this).horizontalAdvance(rText);
                          });
    } catch (const std::exception &e) {
      // Failed lyrics do not stop the load: the track still becomes active below. This signal goes
      // out while fActive is still false.
      emit OnLoadError(this, QString::fromUtf8(e.what()));
    }
  } else {
    fZoom.SetShowLyrics(false);
  }
  // The scale is in ms per pixel, so at the fallback of 10 a track of 180000 ms is 18000 pixels
  // wide. The total width is derived from it and must be computed afterwards.
  fMap.SetScale(scale == 0 ? 10.0 : scale);
  fTotalWidth = RoundEven(fMap.TimeToPixel(Duration()));
  // Set before the signals below, so that their handlers find the control active. OnLoad is sent
  // last, and also after a decode error.
  fActive = true;
  changed();
  if (!rError.isEmpty())
    emit OnDecodeError(this, rError);
  emit OnScale(this, fMap.Scale());
  emit OnScroll(this, fMap.PixelOffset());
  emit OnLoad(this);
}

void TGraphicSound::SetPixelOffset(int rPixel) {
  fMap.SetPixelOffset(rPixel);
  scrolled();
}

void TGraphicSound::SetTimeOffset(int rTime) {
  fMap.SetTimeOffset(rTime);
  scrolled();
}

void TGraphicSound::SetShowLyrics(bool rShow) {
  // With a track loaded, lyrics that do not exist cannot be switched on. Before that the wish is
  // stored as given, since the prompts are not known yet.
  if (fActive && fLyrics.Prompts().Count() == 0)
    rShow = false;
  fZoom.SetShowLyrics(rShow);
  changed();
}

void TGraphicSound::SetShowWaveForm(bool rShow) {
  fShowWaveForm = rShow;
  changed();
}

void TGraphicSound::SetShowAllWaveForms(bool rShow) {
  fShowAllWaveForms = rShow;
  changed();
}

void TGraphicSound::SetShowMarkers(bool rShow) {
  fShowMarkers = rShow;
  changed();
}

void TGraphicSound::SetMarkerBackgrounds(const QImage &rOdd, const QImage &rEven,
                                         const QImage &rSelected) {
  fOddMarkerBg = rOdd;
  fEvenMarkerBg = rEven;
  fSelectedMarkerBg = rSelected;
  changed();
}

void TGraphicSound::SetShadowImg(const QImage &rShadow) {
  fShadowImg = rShadow;
  changed();
}

void TGraphicSound::SetLyricBg(const QImage &rBackground) {
  fLyricBg = rBackground;
  fLyricBgSet = true;
  changed();
}

void TGraphicSound::SetMarkers(const tMarkerListC *rMarkers) {
  fMarkers = rMarkers;
  changed();
}

void TGraphicSound::SetScale(double rScale) {
  // Zoom must not run for an unchanged scale: it reports -1 at each call while nothing fits, so
  // OnLyricsChange would be repeated.
  if (rScale == fMap.Scale())
    return;
  if (const std::optional<int> size = fZoom.Zoom(rScale))
    emit OnLyricsChange(this, *size);
  fMap.SetScale(rScale);
  // The width in pixels depends on the scale just set, so it is computed before OnScale tells
  // anyone about the change.
  fTotalWidth = RoundEven(fMap.TimeToPixel(Duration()));
  emit OnScale(this, rScale);
  // Zooming keeps the time at the left edge.
  fMap.SetTimeOffset(fMap.TimeOffset());
  scrolled();
}

void TGraphicSound::ScrollToTime(int rTime) {
  fMap.SetPixelOffset(RoundEven(fMap.TimeToPixel(rTime)));
  scrolled();
}

void TGraphicSound::SetCurrentTime(int rTime) {
  fCurrentTime = rTime;
  // The selected beat's band follows the play position.
  if (!fSelectedMarkerBg.isNull() && fShowMarkers)
    fLayer.Invalidate();
  update();
}

void TGraphicSound::SetStartTime(int rTime) {
  fStartTime = rTime;
  update();
}

void TGraphicSound::SetStopTime(int rTime) {
  fStopTime = rTime;
  update();
}

int TGraphicSound::FirstLyricTime() const {
  return fLyrics.Prompts().Count() > 0 ? fLyrics.Prompts().Values(0)->fTime : -1;
}

tColumnR TGraphicSound::ColumnExtremes(int rX, int rChannel) {
  return fActive ? controls::ColumnExtremes(fBuffer, fMap.Scale(), rX, rChannel) : tColumnR{};
}

// Painting ------------------------------------------------------------------

QFont TGraphicSound::lyricFont(int rPointSize) const {
  QFont lyrics = font();
  if (rPointSize > 0)
    lyrics.setPointSize(rPointSize);
  return lyrics;
}

// The 10 extra rows are 5 above the text, 2 for the duration bar that paintLyrics draws under it,
// and 3 left free. With hidden lyrics the height is 0 and the waveform gets the whole control.
int TGraphicSound::lyricBandHeight() const {
  return ShowLyrics() ? QFontMetrics(lyricFont(LyricFontSize()), this).height() + 10 : 0;
}

// Scrolling starts within half the margin of an edge but leaves the full margin, so the next small
// step need not scroll again. In a view 800 wide at offset 205, pixel 1000 lies at x 795; the
// offset becomes 220 and the line stands at 780. The offset is kept from going below 0.
void TGraphicSound::bringIntoView(int rTime) {
  const int x = fMap.TimeToX(rTime);
  const int pixel = RoundEven(fMap.TimeToPixel(rTime));
  if (x < cViewMargin / 2)
    SetPixelOffset(std::max(0, pixel - cViewMargin));
  else if (x >= width() - cViewMargin / 2)
    SetPixelOffset(std::max(0, pixel - width() + cViewMargin));
}

void TGraphicSound::paintBands(QPainter &rPainter) {
  if (!fShowMarkers || !fMarkers || fMarkers->Count() == 0 || fOddMarkerBg.isNull() ||
      fEvenMarkerBg.isNull())
    return;
  const int w = width(), h = height();
  const int count = fMarkers->Count();
  const QColor bandLine = ControlColours(palette()).fBandLine;
  // IndexOf gives the first marker at or after the left edge, or the count when there is none.
  // Stepping back one finds the band that crosses the edge and also turns the count into a valid
  // index.
  int i = fMarkers->IndexOf(fMap.TimeOffset());
  if (i > 0)
    --i;
  bool first = true;
  for (;;) {
    int left = fMap.TimeToX(fMarkers->Keys(i));
    if (first && left > 0) {
      // The first marker lies inside the view, so the stretch before it needs a band too. Index -1
      // stands for that band, which runs from time 0 to marker 0: with a first marker at 500 ms,
      // 10 ms per pixel and no scrolling, it covers x 0 to 50.
      --i;
      left = fMap.TimeToX(0);
    }
    first = false;
    const int right = i + 1 < count ? fMap.TimeToX(fMarkers->Keys(i + 1)) : w;
    const bool selected =
        i >= 0 && fMarkers->Keys(i) == fCurrentTime && !fSelectedMarkerBg.isNull();
    // Band -1 takes the odd picture, so the alternation runs on into marker 0, which is even.
    const QImage &picture = selected                  ? fSelectedMarkerBg
                            : (i == -1 || i % 2 != 0) ? fOddMarkerBg
                                                      : fEvenMarkerBg;
    rPainter.drawImage(QRect(left, 0, right - left, h), picture);
    rPainter.fillRect(left, 0, 1, h, bandLine);
    rPainter.fillRect(right, 0, 1, h, bandLine);
    if (right >= w || i + 1 >= count)
      break;
    ++i;
  }
}

void TGraphicSound::paintLyrics(QPainter &rPainter, int rBand) {
  const int w = width();
  const tControlColoursR colours = ControlColours(palette());
  // The built-in band picture is drawn for a light scheme.
  if (fLyricBg.isNull() || (colours.fDark && !fLyricBgSet))
    rPainter.fillRect(0, 0, w, rBand, colours.fLyricBand);
  else
    rPainter.drawImage(QRect(0, 0, w, rBand), fLyricBg);
  const QFontMetrics metrics(rPainter.font(), this);
  const int mHeight = metrics.height();
  const auto &prompts = fLyrics.Prompts();
  for (int i = 0; i < prompts.Count(); ++i) {
    const tPromptC *prompt = prompts.Values(i);
    const int s = prompt->fTime, d = prompt->fDuration;
    const int xs = fMap.TimeToX(s);
    const int xe = fMap.TimeToX(s + d);
    // The bar and the text are tested for visibility separately, because a syllable's text can be
    // wider than its time and still reach into the view when its bar has left it.
    if (xe >= 0 && xs < w)
      FrameRect(rPainter, QRect(QPoint(xs, mHeight + 5), QPoint(xe - 1, mHeight + 6)),
                fLyricPen.color(), 1, Qt::gray);
    if (prompt->fSyllable.isEmpty())
      continue;
    const int tw = metrics.horizontalAdvance(prompt->fSyllable);
    if (xs + tw >= 0 && xs < w) {
      rPainter.setPen(colours.fText);
      rPainter.drawText(xs, 5 + metrics.ascent(), prompt->fSyllable);
    }
  }
}

void TGraphicSound::paintWaveform(QPainter &rPainter, int rBand) {
  const int w = width(), h = height();
  // A track that decoded to no frame at all has no extremes to scale by.
  if (fBuffer.MaxSample() < fBuffer.MinSample())
    return;
  const int channels = std::max(1, fBuffer.Channels());
  // Shown together, the channels share the height below the lyrics band; otherwise each is drawn
  // over the same full-height row. The minimum of 1 above protects this division when the buffer
  // reports no channels.
  const int row = fShowAllWaveForms ? (h - rBand) / channels : h - rBand;
  // A track of one constant value has no range; it is drawn as if it had one
  // step, on its axis.
  const int range = std::max(1, fBuffer.MaxSample() - fBuffer.MinSample());
  // Two rows are held back, one free above and one below. With a row of 202 and samples from -100
  // to 100, f is 1 and the axis lies 100 below y0; a column from -20 to 50 then fills y0 + 50 to
  // y0 + 120.
  const double f = double(row - 2) / range;
  const int a = RoundEven(fBuffer.MaxSample() * f);
  // Columns up to the track's end; later ones stay empty.
  int columns = 0;
  while (columns < w && fMap.PixelToTime(double(columns) + fMap.PixelOffset()) <= Duration())
    ++columns;
  ColumnsExtremes(fBuffer, fMap.Scale(), fMap.PixelOffset(), columns, fColumns);
  const int stride = fBuffer.Channels();
  const QColor wave = Pen().color(), axis = AxisPen().color();
  for (int k = 0; k < stride; ++k) {
    const int y0 = (fShowAllWaveForms ? rBand + k * row : rBand) + 1;
    rPainter.fillRect(0, y0 + a, w, 1, axis);
    for (int i = 0; i < columns; ++i) {
      // The channels of one column lie side by side in fColumns, so the stride must be the
      // buffer's own channel count.
      const tColumnR &column = fColumns[size_t(i) * stride + k];
      const int top = y0 + a - RoundEven(column.fMax * f);
      // The bottom is exclusive, so the + 1 keeps the row of the minimum, and a column with equal
      // extremes still gets one pixel.
      const int bottom = y0 + a - RoundEven(column.fMin * f) + 1;
      if (bottom > top)
        rPainter.fillRect(i, top, 1, bottom - top, wave);
    }
  }
  // Drawn after the waveform so that the shadow under the lyrics band falls over it.
  if (ShowLyrics() && !fShadowImg.isNull())
    rPainter.drawImage(QRect(0, rBand, w, fShadowImg.height()), fShadowImg);
}

void TGraphicSound::paintLayer(QPainter &rPainter, int rBand) {
  // The layer arrives transparent and the widget promises opaque painting, so the ground must be
  // filled even when no track is active.
  rPainter.fillRect(rect(), ControlColours(palette()).fGround);
  if (!fActive)
    return;
  paintBands(rPainter);
  if (ShowLyrics())
    paintLyrics(rPainter, rBand);
  if (fShowWaveForm)
    paintWaveform(rPainter, rBand);
}

void TGraphicSound::paintEvent(QPaintEvent *) {
  const int band = lyricBandHeight();
  if (fLayer.NeedsPaint(*this)) {
    QPainter layer(&fLayer.Pixmap());
    // paintLyrics takes its metrics from the painter's font, and a painter on a pixmap does not
    // start with this widget's font.
    layer.setFont(lyricFont(LyricFontSize()));
    paintLayer(layer, band);
    fLayer.Done();
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, fLayer.Pixmap());
  const tControlColoursR colours = ControlColours(palette());
  if (fActive && fShowWaveForm) {
    const tRangeShadeR shade = RangeShade(fMap, fStartTime, fStopTime, width(), height());
    for (const QRect &dark : shade.fDark)
      painter.fillRect(dark, QColor(0, 0, 0, 64));
    for (int x : shade.fLines)
      painter.fillRect(x, 0, 1, height(), colours.fRangeEdge);
    // The range is tested in ms before converting to a pixel. Without a position fCurrentTime is
    // -1, which fails the first comparison at an offset of 0 or more.
    if (fMap.TimeOffset() < fCurrentTime &&
        fCurrentTime < fMap.TimeOffset() + fMap.PixelToTime(width()))
      painter.fillRect(fMap.TimeToX(fCurrentTime), 0, std::max(1, fCurrentPen.width()), height(),
                       fCurrentPen.color());
  }
  if (hasFocus())
    PaintFocusFrame(painter, rect(), colours.fFocus);
}

void TGraphicSound::changeEvent(QEvent *rEvent) {
  // The lyrics' font derives from the widget's and the default colours from its palette, so either
  // change makes the cached layer stale.
  if (rEvent->type() == QEvent::FontChange || rEvent->type() == QEvent::PaletteChange)
    changed();
  QWidget::changeEvent(rEvent);
}

void TGraphicSound::focusInEvent(QFocusEvent *rEvent) {
  update();
  QWidget::focusInEvent(rEvent);
}

void TGraphicSound::focusOutEvent(QFocusEvent *rEvent) {
  update();
  QWidget::focusOutEvent(rEvent);
}

void TGraphicSound::keyPressEvent(QKeyEvent *rEvent) {
  const int key = rEvent->key();
  if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Home && key != Qt::Key_End) {
    QWidget::keyPressEvent(rEvent);
    return;
  }
  // Accepted even without a track, so that these keys do not wander on to the parent and act
  // there.
  rEvent->accept();
  if (!fActive)
    return;
  const std::optional<int> time =
      PlayKeyTime(key, rEvent->modifiers(), fMarkers, fCurrentTime, fMap.TimeOffset(), Duration());
  if (!time)
    return;
  SetCurrentTime(*time);
  // Called after SetCurrentTime, because scrolling repaints at once and must already show the new
  // position.
  bringIntoView(*time);
  emit OnSelectTime(this, *time);
}
