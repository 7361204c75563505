#pragma once
// Draws the sung lyrics over finished frames as karaoke captions: the
// current line centred at the bottom (or the top), its sung words in one
// colour and the rest in another, the next line smaller beneath it, both
// on a soft dark band and outlined, fading in and out at line changes.
// Everything is sized from the frame, so any output size works.
//
// Shared by the threads that render a content's frames: the laid-out lines
// are kept in a small cache behind a lock.

#include "render/captions/KaraokeLines.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <memory>
#include <mutex>
#include <vector>

struct tKaraokeStyleR {
  bool fTop = false;
  QString fFont;                      // family; empty: Liberation Sans
  QColor fSung = QColor(255, 200, 0); // the words already sung
  QColor fUnsung = QColor(255, 255, 255);
};

// Where one line's text lies in the frame.
struct tKaraokeLineBoxR {
  QFont fFont;
  QPointF fOrigin;                // left end of the baseline
  std::vector<QRectF> fWordBoxes; // each word's glyphs, blanks excluded
  qreal fAscent = 0, fDescent = 0, fWidth = 0;
};

struct tKaraokeLayoutR {
  tKaraokeLineBoxR fCurrent;
  bool fHasNext = false;
  tKaraokeLineBoxR fNext;
  QRectF fBand; // the darkened rows behind the lines
};

class tKaraokeCaptionProducerC {
public:
  // rOffset: the project time (ms) at content time 0.
  tKaraokeCaptionProducerC(tKaraokeLinesC rLines, tKaraokeStyleR rStyle, int rWidth, int rHeight,
                           int rOffset);

  // A fade this long opens and closes every line.
  static constexpr int cFadeMs = 120;

  // The layout of line rLine (with the one after it as the next line, when
  // there is one) in a rWidth x rHeight frame; fonts need a QGuiApplication.
  static tKaraokeLayoutR Layout(const tKaraokeLinesC &rLines, int rLine,
                                const tKaraokeStyleR &rStyle, int rWidth, int rHeight);
  // The line's opacity at project time rTime: 0 at its start and end, 1 a
  // fade's length inside them.
  static double Opacity(const tKaraokeLineR &rLine, int rTime);

  // Draws the captions of content time rTime over rFrame (RGB32 of the
  // producer's size; other sizes are left alone).
  void Draw(int rTime, QImage &rFrame) const;

  const tKaraokeLinesC &Lines() const { return fLines; }
  int Offset() const { return fOffset; }

private:
  struct tSpritesR {
    int fLine = -1;
    tKaraokeLayoutR fLayout;
    QImage fSung, fUnsung, fNext;       // the current line in both colours, the next line
    QPointF fSpriteOrigin, fNextOrigin; // where the sprites' top-left corners go
  };
  std::shared_ptr<const tSpritesR> SpritesFor(int rLine) const;

  tKaraokeLinesC fLines;
  tKaraokeStyleR fStyle;
  int fWidth, fHeight, fOffset;
  bool fCanDraw; // fonts exist (a QGuiApplication runs)

  mutable std::mutex fCacheLock;
  mutable std::vector<std::shared_ptr<const tSpritesR>> fCache; // a few recent lines
};
