#include "render/kinds/TextOverlayProducer.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// Windows-style MulDiv rounding (halves away from zero) of points to pixels
// at the logical 96 pixels per inch.
int PointsToPixels(int rPoints) {
  return int(std::lround(rPoints * 96.0 / 72.0));
}

// Band darkening: black drawn with master alpha 128 of 255 leaves 127/255 of
// each channel.
const std::array<uchar, 256> &DarkenTable() {
  static const std::array<uchar, 256> sTable = [] {
    std::array<uchar, 256> table{};
    for (int c = 0; c < 256; ++c)
      table[c] = uchar((c * 127 + 127) / 255);
    return table;
  }();
  return sTable;
}

// Lays the text out like a multi-line edit box: breaks at word boundaries,
// inside a word only when the word alone is wider than the box, and at every
// line break of the text; "&" is an ordinary character.
QImage RenderTextBlock(const QString &rText, const QFont &rFont, int rBoxWidth) {
  QString text = rText;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  if (text.isEmpty())
    return {};

  QTextLayout layout(text, rFont);
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  const QFontMetricsF metrics(rFont);
  const qreal lineHeight = metrics.ascent() + metrics.descent();
  qreal width = 0.0;
  qreal y = 0.0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(1, rBoxWidth));
    line.setPosition(QPointF(0.0, y));
    y += lineHeight;
    width = std::max(width, line.naturalTextWidth());
  }
  layout.endLayout();

  const int tw = std::min(int(std::ceil(width)), std::max(1, rBoxWidth));
  const int th = int(std::ceil(y));
  if (tw <= 0 || th <= 0)
    return {};
  QImage block(tw, th, QImage::Format_ARGB32_Premultiplied);
  block.fill(Qt::transparent);
  QPainter painter(&block);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(Qt::white);
  layout.draw(&painter, QPointF(0.0, 0.0));
  return block;
}
} // namespace

tTextOverlayProducerC::tTextOverlayProducerC(int rStart, int rStop, int rWidth, int rHeight,
                                             bool rFast, IFrameProducerP rInner, int rPosition,
                                             int rSize, const QString &rText)
    : fStart(rStart), fStop(rStop), fWidth(rWidth), fHeight(rHeight), fFast(rFast),
      fInner(std::move(rInner)), fPosition(rPosition), fSize(rSize), fText(rText) {
  fBandHeight = std::max(0, fHeight / 3);
  switch (fPosition) {
  case 1:
    fBandTop = fBandHeight;
    break;
  case 2:
    fBandTop = 0;
    break;
  default:
    fBandTop = fHeight - fBandHeight;
    break;
  }
  const int boxWidth = fWidth - 10;
  // Fonts exist only under a GUI application (the offscreen platform will
  // do); without one the caption would abort the program, so only the band
  // is drawn and the omission is logged.
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    fTextSprite = RenderTextBlock(fText, CaptionFont(FontPoints(fSize, fWidth, fHeight)), boxWidth);
  else if (!fText.isEmpty())
    qWarning("text overlay: no QGuiApplication, caption not drawn");
  // The block centred in the text box (div discards the remainder, towards
  // zero, also when the block is taller than the box and overflows it).
  const int tw = fTextSprite.width();
  const int th = fTextSprite.height();
  fTextPos = QPoint((boxWidth - tw) / 2 + 5, ((fBandHeight - 10) - th) / 2 + fBandTop + 5);
}

int tTextOverlayProducerC::FontPoints(int rSize, int rFrameWidth, int rFrameHeight) {
  int points = 24;
  if (rSize == 1)
    points = 16;
  else if (rSize == 2)
    points = 36;
  // Scaled as a 640x480 frame fits into this one, so that a caption that
  // fits the width of a 4:3 frame also fits a portrait one and keeps its
  // share of the height in a wide one.
  double scale = double(rFrameWidth) / 640.0;
  if (rFrameHeight > 0)
    scale = std::min(scale, double(rFrameHeight) / 480.0);
  return int(std::nearbyint(points * scale));
}

QFont tTextOverlayProducerC::CaptionFont(int rPoints) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(1, PointsToPixels(rPoints)));
  font.setWeight(QFont::Normal);
  font.setStyle(QFont::StyleNormal);
  return font;
}

void tTextOverlayProducerC::GetFrame(int rTime, QImage &rBitmap) const {
  if (fInner)
    fInner->GetFrame(rTime, rBitmap);
  if (fWidth <= 0 || fHeight <= 0)
    return;
  if (rBitmap.isNull()) {
    rBitmap = QImage(fWidth, fHeight, QImage::Format_RGB32);
    rBitmap.fill(0xFF000000u);
  } else if (rBitmap.format() != QImage::Format_RGB32) {
    rBitmap.convertTo(QImage::Format_RGB32);
  }

  const std::array<uchar, 256> &darken = DarkenTable();
  const int first = std::max(0, fBandTop);
  const int last = std::min(rBitmap.height(), fBandTop + fBandHeight);
  const int width = rBitmap.width();
  for (int y = first; y < last; ++y) {
    auto *pixel = rBitmap.scanLine(y); // B, G, R, A in memory order
    for (int x = 0; x < width; ++x, pixel += 4) {
      pixel[0] = darken[pixel[0]];
      pixel[1] = darken[pixel[1]];
      pixel[2] = darken[pixel[2]];
      pixel[3] = 0xFF;
    }
  }

  if (!fTextSprite.isNull()) {
    QPainter painter(&rBitmap);
    painter.drawImage(fTextPos, fTextSprite);
  }
}
