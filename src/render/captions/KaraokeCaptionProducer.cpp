/*
 * Draws karaoke lyrics onto finished frames. For each frame, Draw turns content time into project
 * time, finds the current line, darkens a band and copies ready-made sprites over it. SpritesFor
 * renders a line's sprites when they are not cached, using the geometry from Layout, so between
 * frames of one line just the opacity and the split between the sung and unsung colours change.
 * The cache is the one thing that changes after construction, and a lock guards it.
 */
#include "render/captions/KaraokeCaptionProducer.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {
const QString cDefaultFont = QStringLiteral("Liberation Sans");
// Sizes as shares of the frame height (current line, margin) or of the
// current line's font size (next line, gap, band edge, outline).
constexpr double cLineShare = 0.058, cMarginShare = 0.05, cNextShare = 0.72, cGapShare = 0.2,
                 cBandPadShare = 0.35, cOutlineShare = 0.07, cWidthShare = 0.9;
constexpr double cBandDarkness = 0.5; // the band keeps half of the photo's light
constexpr size_t cCacheLines = 4;

QFont CaptionFont(const QString &rFamily, int rPixels) {
  QFont font(rFamily.isEmpty() ? cDefaultFont : rFamily);
  font.setStyleHint(QFont::SansSerif);
  font.setWeight(QFont::Bold);
  font.setPixelSize(std::max(1, rPixels));
  return font;
}

// A line in the largest font up to rPixels whose text fits rMaxWidth.
tKaraokeLineBoxR FitLine(const tKaraokeLineR &rLine, const QString &rFamily, int rPixels,
                         qreal rMaxWidth) {
  const QString text = rLine.Text().trimmed();
  QFont font = CaptionFont(rFamily, rPixels);
  qreal width = QFontMetricsF(font).horizontalAdvance(text);
  // The font is scaled by the ratio of allowed to measured width and rounded down: 60 pixels at a
  // width of 2400, with 1800 allowed, becomes 45. The width is measured again because text does
  // not scale exactly with the pixel size.
  if (width > rMaxWidth && width > 0) {
    font = CaptionFont(rFamily, std::max(1, int(std::floor(rPixels * rMaxWidth / width))));
    width = QFontMetricsF(font).horizontalAdvance(text);
  }
  const QFontMetricsF metrics(font);
  tKaraokeLineBoxR box;
  box.fFont = font;
  box.fAscent = metrics.ascent();
  box.fDescent = metrics.descent();
  box.fWidth = width;
  // Word boxes from the advances of the text before and through each word;
  // the leading blanks of the line are not drawn.
  static const QRegularExpression sLeading(QStringLiteral("^\\s+")),
      sTrailing(QStringLiteral("\\s+$"));
  QString before;
  for (const tKaraokeWordR &word : rLine.fWords) {
    // Leading blanks are cut for as long as nothing has been shown, so the boxes line up with the
    // trimmed text that gets drawn.
    const QString shown = before.isEmpty() ? QString(word.fText).remove(sLeading) : word.fText;
    const QString glyphs = QString(shown).remove(sTrailing);
    const qreal x0 = metrics.horizontalAdvance(before);
    const qreal x1 = metrics.horizontalAdvance(before + glyphs);
    // The box is relative to the left end of the baseline, hence the negative top; Layout moves it
    // to its place in the frame. Trailing blanks are left out here but still count in the text
    // before the next word.
    box.fWordBoxes.emplace_back(x0, -box.fAscent, x1 - x0, box.fAscent + box.fDescent);
    before += shown;
  }
  return box;
}

QImage LineSprite(const tKaraokeLineBoxR &rBox, const QString &rText, const QColor &rColour,
                  qreal rPad) {
  const QSize size(int(std::ceil(rBox.fWidth + 2 * rPad)),
                   int(std::ceil(rBox.fAscent + rBox.fDescent + 2 * rPad)));
  QImage sprite(size, QImage::Format_ARGB32_Premultiplied);
  sprite.fill(Qt::transparent);
  QPainter painter(&sprite);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addText(QPointF(rPad, rPad + rBox.fAscent), rBox.fFont, rText);
  const qreal outline = std::max<qreal>(1.0, rBox.fFont.pixelSize() * cOutlineShare);
  // The pen is centred on the glyph edge, so half of its width falls outside. Twice the outline is
  // needed for the full outline to show, and the fill must come after it to cover the inner half.
  painter.strokePath(
      path, QPen(QColor(0, 0, 0, 230), 2 * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.fillPath(path, rColour);
  return sprite;
}

// Darkens rows rTop..rBottom of rFrame, fully inside and fading over rSoft
// rows at either edge, by rStrength (0..1).
void DarkenBand(QImage &rFrame, int rTop, int rBottom, int rSoft, double rStrength) {
  const int first = std::max(0, rTop), last = std::min(rFrame.height(), rBottom);
  const int width = rFrame.width();
  for (int y = first; y < last; ++y) {
    // Distances are taken from the band's own edges, not the clipped ones, so a band cut off by
    // the frame does not fade at the cut. With 20 soft rows the outermost has a ramp of 0.5 / 20 =
    // 0.025, and row 20 is the first at full darkness.
    const int edge = std::min(y - rTop, rBottom - 1 - y);
    const double ramp = rSoft > 0 ? std::min(1.0, (edge + 0.5) / rSoft) : 1.0;
    // The share of light kept, in 256ths: 256 leaves the pixel as it is, and full strength gives
    // 128, half the light.
    const auto keep = quint32(std::lround(256.0 * (1.0 - cBandDarkness * rStrength * ramp)));
    auto *pixel = reinterpret_cast<quint32 *>(rFrame.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const quint32 p = pixel[x];
      // Red and blue are scaled in one multiplication. As the factor is at most 256, blue reaches
      // at most 0xFF00 and cannot run into red, and red still fits in 32 bits. The mask clears the
      // fractions shifted down between them.
      const quint32 rb = ((p & 0x00FF00FFu) * keep >> 8) & 0x00FF00FFu;
      const quint32 g = ((p & 0x0000FF00u) * keep >> 8) & 0x0000FF00u;
      pixel[x] = 0xFF000000u | rb | g;
    }
  }
}
} // namespace

tKaraokeCaptionProducerC::tKaraokeCaptionProducerC(tKaraokeLinesC rLines, tKaraokeStyleR rStyle,
                                                   int rWidth, int rHeight, int rOffset)
    : fLines(std::move(rLines)), fStyle(std::move(rStyle)), fWidth(rWidth), fHeight(rHeight),
      fOffset(rOffset),
      fCanDraw(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr) {
  if (!fCanDraw && !fLines.IsEmpty())
    qWarning("karaoke captions: no QGuiApplication, lyrics not drawn");
}

tKaraokeLayoutR tKaraokeCaptionProducerC::Layout(const tKaraokeLinesC &rLines, int rLine,
                                                 const tKaraokeStyleR &rStyle, int rWidth,
                                                 int rHeight) {
  tKaraokeLayoutR layout;
  const auto &lines = rLines.Lines();
  // A line out of range or an empty frame gives a default layout with no word boxes and no next
  // line.
  if (rLine < 0 || size_t(rLine) >= lines.size() || rWidth <= 0 || rHeight <= 0)
    return layout;
  // A frame 1080 high gives 1080 * 0.058 = 62.64, so 63 pixels.
  const int pixels = std::max(6, int(std::lround(rHeight * cLineShare)));
  const qreal maxWidth = rWidth * cWidthShare;
  layout.fCurrent = FitLine(lines[size_t(rLine)], rStyle.fFont, pixels, maxWidth);
  // This is the size after fitting, so the gap, the next line and the band shrink along with a
  // long current line.
  const qreal size = layout.fCurrent.fFont.pixelSize();
  const qreal gap = std::round(size * cGapShare);
  const qreal margin = std::round(rHeight * cMarginShare);
  const qreal currentHeight = layout.fCurrent.fAscent + layout.fCurrent.fDescent;
  qreal blockHeight = currentHeight;
  if (size_t(rLine) + 1 < lines.size()) {
    // fNext is filled in even when it turns out not to fit; fHasNext tells whether it is placed
    // and may be used.
    layout.fNext = FitLine(lines[size_t(rLine) + 1], rStyle.fFont,
                           std::max(1, int(std::lround(size * cNextShare))), maxWidth);
    const qreal nextHeight = layout.fNext.fAscent + layout.fNext.fDescent;
    // Beneath the current line only while both keep within a third of the
    // frame.
    layout.fHasNext = currentHeight + gap + nextHeight + 2 * margin <= rHeight / 3.0;
    if (layout.fHasNext)
      blockHeight += gap + nextHeight;
  }
  // At the bottom, the block is measured up from the margin, so a current line without a next one
  // sits lower.
  const qreal top = rStyle.fTop ? margin : rHeight - margin - blockHeight;
  const auto centred = [rWidth](qreal rTextWidth) {
    return std::round((rWidth - rTextWidth) / 2.0);
  };
  layout.fCurrent.fOrigin =
      QPointF(centred(layout.fCurrent.fWidth), std::round(top + layout.fCurrent.fAscent));
  for (QRectF &box : layout.fCurrent.fWordBoxes)
    box.translate(layout.fCurrent.fOrigin);
  if (layout.fHasNext) {
    layout.fNext.fOrigin = QPointF(centred(layout.fNext.fWidth),
                                   std::round(top + currentHeight + gap + layout.fNext.fAscent));
    for (QRectF &box : layout.fNext.fWordBoxes)
      box.translate(layout.fNext.fOrigin);
  }
  // Draw uses the same share of the same size for the band's soft rows, so the fade takes place in
  // this padding and the text lies on the fully darkened part. Changing one without the other
  // breaks that.
  const qreal pad = std::round(size * cBandPadShare);
  layout.fBand = QRectF(0, top - pad, rWidth, blockHeight + 2 * pad);
  return layout;
}

// The distance to the nearer end of the line decides. For a line from 1000 to 3000 ms, time 1060
// gives 60 / 120 = 0.5 and 2970 gives 0.25. Times outside the line clamp to 0, and a line shorter
// than two fades stays below 1.
double tKaraokeCaptionProducerC::Opacity(const tKaraokeLineR &rLine, int rTime) {
  const int inside = std::min(rTime - rLine.fStart, rLine.fEnd - rTime);
  return std::clamp(double(inside) / cFadeMs, 0.0, 1.0);
}

std::shared_ptr<const tKaraokeCaptionProducerC::tSpritesR>
tKaraokeCaptionProducerC::SpritesFor(int rLine) const {
  // The lock is held through the rendering as well, so threads that need the same new line wait
  // for it instead of rendering it twice.
  std::lock_guard guard(fCacheLock);
  for (const auto &entry : fCache)
    if (entry->fLine == rLine)
      return entry;
  auto sprites = std::make_shared<tSpritesR>();
  sprites->fLine = rLine;
  sprites->fLayout = Layout(fLines, rLine, fStyle, fWidth, fHeight);
  const tKaraokeLineBoxR &current = sprites->fLayout.fCurrent;
  const auto &lines = fLines.Lines();
  // Room for the outline, by the same formula LineSprite draws it with, and one pixel more for the
  // smoothed edge; a smaller pad would cut the outline off.
  const qreal pad = std::ceil(std::max<qreal>(1.0, current.fFont.pixelSize() * cOutlineShare)) + 1;
  const QString text = lines[size_t(rLine)].Text().trimmed();
  sprites->fSung = LineSprite(current, text, fStyle.fSung, pad);
  sprites->fUnsung = LineSprite(current, text, fStyle.fUnsung, pad);
  // LineSprite puts the baseline at (pad, pad + ascent) inside the sprite, so taking that off the
  // origin makes the text land on the laid-out baseline.
  sprites->fSpriteOrigin = current.fOrigin - QPointF(pad, pad + current.fAscent);
  if (sprites->fLayout.fHasNext) {
    const tKaraokeLineBoxR &next = sprites->fLayout.fNext;
    const qreal nextPad =
        std::ceil(std::max<qreal>(1.0, next.fFont.pixelSize() * cOutlineShare)) + 1;
    sprites->fNext =
        LineSprite(next, lines[size_t(rLine) + 1].Text().trimmed(), fStyle.fUnsung, nextPad);
    sprites->fNextOrigin = next.fOrigin - QPointF(nextPad, nextPad + next.fAscent);
  }
  // The line added first goes, however recently it was used. A thread still drawing it holds its
  // own shared pointer, so the sprites outlive their removal.
  if (fCache.size() >= cCacheLines)
    fCache.erase(fCache.begin());
  fCache.push_back(sprites);
  return sprites;
}

void tKaraokeCaptionProducerC::Draw(int rTime, QImage &rFrame) const {
  // DarkenBand rewrites raw 32-bit pixels, and the layout is made for one frame size, so a frame
  // of another format or size is left untouched.
  if (!fCanDraw || fLines.IsEmpty() || rFrame.width() != fWidth || rFrame.height() != fHeight ||
      rFrame.format() != QImage::Format_RGB32)
    return;
  const int time = rTime + fOffset;
  const int index = fLines.LineAt(time);
  if (index < 0)
    return;
  const tKaraokeLineR &line = fLines.Lines()[size_t(index)];
  const double opacity = Opacity(line, time);
  if (opacity <= 0.0)
    return;
  const std::shared_ptr<const tSpritesR> sprites = SpritesFor(index);
  const tKaraokeLayoutR &layout = sprites->fLayout;
  const qreal size = layout.fCurrent.fFont.pixelSize();
  DarkenBand(rFrame, int(std::round(layout.fBand.top())), int(std::round(layout.fBand.bottom())),
             int(std::round(size * cBandPadShare)), opacity);

  // The split between sung and unsung lies in the blank after the last
  // sung word.
  const auto &boxes = layout.fCurrent.fWordBoxes;
  const int sung = fLines.SungWords(index, time);
  qreal split = sprites->fSpriteOrigin.x();
  // A fully sung line takes the whole sprite, including the outline past its last word; with
  // nothing sung the split stays at the left edge. In between it is the middle of the blank: a
  // word ending at 400 and the next starting at 420 give 410.
  if (sung >= int(boxes.size()))
    split = sprites->fSpriteOrigin.x() + sprites->fSung.width();
  else if (sung > 0)
    split = (boxes[size_t(sung - 1)].right() + boxes[size_t(sung)].left()) / 2.0;
  const int splitAt = int(std::round(split - sprites->fSpriteOrigin.x()));
  const QPoint at = sprites->fSpriteOrigin.toPoint();

  QPainter painter(&rFrame);
  painter.setOpacity(opacity);
  const int spriteHeight = sprites->fSung.height();
  // Both sprites have the same size and outline, so the left part of one and the rest of the other
  // meet without a visible step in the outline.
  if (splitAt > 0)
    painter.drawImage(at, sprites->fSung, QRect(0, 0, splitAt, spriteHeight));
  if (splitAt < sprites->fUnsung.width())
    painter.drawImage(at + QPoint(std::max(0, splitAt), 0), sprites->fUnsung,
                      QRect(std::max(0, splitAt), 0,
                            sprites->fUnsung.width() - std::max(0, splitAt), spriteHeight));
  // The image is null when there is no next line or it did not fit.
  if (!sprites->fNext.isNull())
    painter.drawImage(sprites->fNextOrigin.toPoint(), sprites->fNext);
}
