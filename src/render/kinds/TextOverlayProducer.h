#pragma once
// Draws a caption over the frame of the producer it wraps: the band (a third
// of the frame's height) darkened to about half, and the text in white,
// word-wrapped and centred as a block inside the band less a 5-pixel margin.

#include "base/FrameProducer.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

class tTextOverlayProducerC final : public IFrameProducer {
public:
  // Needs a QGuiApplication (fonts); lays the text out once, here.
  tTextOverlayProducerC(int rStart, int rStop, int rWidth, int rHeight, bool rFast,
                        IFrameProducerP rInner, int rPosition, int rSize, const QString &rText);

  int GetStartTime() const override { return fStart; }
  int GetStopTime() const override { return fStop; }
  void GetFrame(int rTime, QImage &rBitmap) const override;

  // Font size in points for a size setting (0 medium, 1 small, 2 large) at a
  // frame size: the 640x480 size scaled by the smaller of the width's and
  // the height's ratio (the width's alone when rFrameHeight is 0), rounded
  // with halves to even.
  static int FontPoints(int rSize, int rFrameWidth, int rFrameHeight = 0);
  // The font the caption is drawn with (Liberation Sans, metric twin of
  // Arial), at the pixel size of the points at 96 pixels per inch.
  static QFont CaptionFont(int rPoints);

  // Where the band lies (rows) and where the laid-out text block sits.
  int BandTop() const { return fBandTop; }
  int BandHeight() const { return fBandHeight; }
  QRect TextRect() const { return QRect(fTextPos, fTextSprite.size()); }

private:
  int fStart;
  int fStop;
  int fWidth;
  int fHeight;
  bool fFast; // kept: the caption draws the same in both modes
  IFrameProducerP fInner;
  int fPosition;
  int fSize;
  QString fText;

  int fBandTop = 0;
  int fBandHeight = 0;
  QImage fTextSprite; // the white text on transparent, premultiplied
  QPoint fTextPos;
};
