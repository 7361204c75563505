#pragma once
// The colours the timeline controls paint with. In a light scheme they are
// the controls' own (white ground, grey lines, blue-green photo boxes); in a
// dark one they come from the palette's roles, so that the strips follow the
// desktop's scheme instead of glaring white. A colour a window sets through
// a control's setter wins over both.

#include <QColor>

class QPainter;
class QPalette;
class QRect;

namespace controls {

struct tControlColoursR {
  QColor fGround;               // the timeline's and the waveform's background
  QColor fRulerGround;          // the ruler's background
  QColor fLine;                 // marker lines, ticks, labels, the waveform's axis
  QColor fLineShadow;           // the line beside each tick and marker line
  QColor fDisabledLine;         // ticks of a disabled ruler
  QColor fDisabledLabel;        // labels of a disabled ruler
  QColor fRangeEdge;            // the range's edge lines
  QColor fBoxPen, fBoxFill;     // a photo's box
  QColor fHolePen, fHoleFill;   // the film strip's sprocket holes
  QColor fPrompt;               // "Drop Photos Here", the ruler's mode prompts
  QColor fText;                 // the lyrics
  QColor fLyricBand;            // the lyrics band without its picture
  QColor fWave;                 // the waveform's lines
  QColor fBandLine;             // between beat bands
  QColor fEdgeLight, fEdgeDark; // the ruler's top and bottom rows
  QColor fFocus;                // the focus frame
  bool fDark = false;
};

// A scheme is dark when its text is lighter than its base.
bool IsDark(const QPalette &rPalette);
tControlColoursR ControlColours(const QPalette &rPalette);

// The frame a control draws along its edge while it has the keyboard focus.
constexpr int cFocusFrameWidth = 2;
void PaintFocusFrame(QPainter &rPainter, const QRect &rRect, const QColor &rColour);

} // namespace controls
