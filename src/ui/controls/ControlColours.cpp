/*
 * Picks the colours the controls paint with from a widget's palette, and draws the focus frame.
 * ControlColours asks IsDark first: a light palette gets fixed colours, a dark one gets its own
 * roles or blends of them made by Mix. Nothing is cached here, so a caller that asks again after a
 * palette change gets the new scheme's colours.
 */
#include "ControlColours.h"

#include <QPainter>
#include <QPalette>

namespace controls {

namespace {
// rFrom moved by rAmount (0..1) towards rTo.
QColor Mix(const QColor &rFrom, const QColor &rTo, double rAmount) {
  // Adding 0.5 before the cut to int rounds to the nearest value, since channels are not negative:
  // 30 towards 235 at 0.15 gives 60.75 and becomes 61.
  const auto channel = [rAmount](int rA, int rB) { return int(rA + (rB - rA) * rAmount + 0.5); };
  return QColor(channel(rFrom.red(), rTo.red()), channel(rFrom.green(), rTo.green()),
                channel(rFrom.blue(), rTo.blue()));
}
} // namespace

// Equal lightness counts as light.
bool IsDark(const QPalette &rPalette) {
  return rPalette.color(QPalette::Text).lightness() > rPalette.color(QPalette::Base).lightness();
}

tControlColoursR ControlColours(const QPalette &rPalette) {
  tControlColoursR colours;
  // Set before the branch because both schemes take the focus colour from the palette.
  colours.fFocus = rPalette.color(QPalette::Highlight);
  if (!IsDark(rPalette)) {
    colours.fGround = QColor(255, 255, 255);
    colours.fRulerGround = QColor(245, 245, 242);
    colours.fLine = QColor(128, 128, 128);
    colours.fLineShadow = QColor(255, 255, 255);
    colours.fDisabledLine = QColor(85, 85, 85);
    colours.fDisabledLabel = QColor(Qt::gray);
    colours.fRangeEdge = QColor(85, 85, 85);
    colours.fBoxPen = QColor(0, 141, 172);
    colours.fBoxFill = QColor(231, 238, 238);
    colours.fHolePen = QColor(197, 204, 204);
    colours.fHoleFill = QColor(215, 222, 222);
    colours.fPrompt = QColor(0, 120, 192);
    colours.fText = QColor(0, 0, 0);
    colours.fLyricBand = QColor(255, 255, 255);
    colours.fWave = QColor(0, 115, 188);
    colours.fBandLine = QColor(184, 218, 226);
    colours.fEdgeLight = QColor(236, 235, 231);
    colours.fEdgeDark = QColor(168, 165, 158);
    return colours;
  }
  const QColor base = rPalette.color(QPalette::Base);
  const QColor text = rPalette.color(QPalette::Text);
  const QColor window = rPalette.color(QPalette::Window);
  const QColor highlight = rPalette.color(QPalette::Highlight);
  colours.fDark = true;
  colours.fGround = base;
  colours.fRulerGround = window;
  colours.fLine = Mix(base, text, 0.5);
  colours.fLineShadow = Mix(base, text, 0.15);
  colours.fDisabledLine = Mix(window, text, 0.3);
  colours.fDisabledLabel = colours.fDisabledLine;
  colours.fRangeEdge = Mix(base, text, 0.7);
  colours.fBoxPen = highlight;
  colours.fBoxFill = Mix(base, highlight, 0.2);
  // The hole colours start from fBoxFill, so it must be set before them.
  colours.fHolePen = Mix(colours.fBoxFill, text, 0.25);
  colours.fHoleFill = Mix(colours.fBoxFill, text, 0.12);
  colours.fPrompt = Mix(highlight, text, 0.35);
  colours.fText = text;
  colours.fLyricBand = Mix(base, text, 0.08);
  colours.fWave = Mix(highlight, text, 0.2);
  colours.fBandLine = Mix(base, highlight, 0.4);
  colours.fEdgeLight = Mix(window, text, 0.15);
  colours.fEdgeDark = Mix(window, QColor(0, 0, 0), 0.4);
  return colours;
}

void PaintFocusFrame(QPainter &rPainter, const QRect &rRect, const QColor &rColour) {
  const int t = cFocusFrameWidth;
  rPainter.fillRect(rRect.left(), rRect.top(), rRect.width(), t, rColour);
  // QRect's bottom() is top + height - 1, hence the + 1: with top 0, height 40 and a width of 2
  // the bar covers rows 38 and 39.
  rPainter.fillRect(rRect.left(), rRect.bottom() - t + 1, rRect.width(), t, rColour);
  rPainter.fillRect(rRect.left(), rRect.top(), t, rRect.height(), rColour);
  rPainter.fillRect(rRect.right() - t + 1, rRect.top(), t, rRect.height(), rColour);
}

} // namespace controls
