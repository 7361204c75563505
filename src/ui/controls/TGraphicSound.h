#pragma once
// The strip at the top of the editor that shows the music: its waveform,
// the beats as alternating bands, the sung lyrics along the top, the range
// and the play position. It owns the decoded sound and the lyrics, loads the
// music in the background when made active, and sets the editor's zoom.

#include "ControlArt.h"
#include "LyricZoom.h"
#include "TimeMap.h"
#include "WaveColumns.h"
#include "media/KMLParser.h"
#include "media/LoadBuffer.h"
#include "media/SoundBuffer.h"

#include <QImage>
#include <QPen>
#include <QWidget>
#include <atomic>
#include <memory>

class TGraphicSound : public QWidget, public ISoundLoadView {
  Q_OBJECT
public:
  // rBufferSize: the sound buffer's window in frames, fixed for its life.
  explicit TGraphicSound(QWidget *rParent = nullptr,
                         int rBufferSize = tSoundBufferC::cDefaultWindowSize);
  ~TGraphicSound() override;

  tSoundBufferC &SoundBuffer() { return fBuffer; }
  const tKMLParserC &Lyrics() const { return fLyrics; }

  // The waveform's and the axis's pens: the scheme's colours until one is
  // set.
  QPen Pen() const;
  void SetPen(const QPen &rPen);
  QPen AxisPen() const;
  void SetAxisPen(const QPen &rPen);
  QPen LyricPen() const { return fLyricPen; }
  void SetLyricPen(const QPen &rPen);
  QPen CurrentPen() const { return fCurrentPen; }
  void SetCurrentPen(const QPen &rPen);

  bool Active() const { return fActive; }
  // true starts a load (Active turns true when it completes; throws
  // std::runtime_error when the file cannot be opened); false drops the
  // track, its lyrics and a load under way.
  void SetActive(bool rActive);
  bool Loading() const { return fLoader != nullptr; }
  QString Filename() const override { return fFilename; }
  void SetFilename(const QString &rFilename);
  QString KMLFilename() const { return fKMLFilename; }
  // While active the lyrics are read again at once (errors are thrown).
  void SetKMLFilename(const QString &rFilename);

  int PixelOffset() const { return fMap.PixelOffset(); }
  void SetPixelOffset(int rPixel);
  int TimeOffset() const { return fMap.TimeOffset(); }
  void SetTimeOffset(int rTime);
  bool ShowLyrics() const { return fZoom.ShowLyrics(); }
  void SetShowLyrics(bool rShow);
  bool ShowWaveForm() const { return fShowWaveForm; }
  void SetShowWaveForm(bool rShow);
  bool ShowAllWaveForms() const { return fShowAllWaveForms; }
  void SetShowAllWaveForms(bool rShow);
  bool ShowMarkers() const { return fShowMarkers; }
  void SetShowMarkers(bool rShow);
  void SetMarkerBackgrounds(const QImage &rOdd, const QImage &rEven, const QImage &rSelected);
  void SetShadowImg(const QImage &rShadow);
  void SetLyricBg(const QImage &rBackground);
  // Not owned: the time ruler's list.
  void SetMarkers(const controls::tMarkerListC *rMarkers);

  double Scale() const { return fMap.Scale(); }
  void SetScale(double rScale);
  void ScrollToTime(int rTime);
  int Duration() const { return fDuration.load(); }
  int TotalWidth() const { return fTotalWidth; }
  int CurrentTime() const { return fCurrentTime; }
  void SetCurrentTime(int rTime);
  int StartTime() const { return fStartTime; }
  void SetStartTime(int rTime);
  int StopTime() const { return fStopTime; }
  void SetStopTime(int rTime);
  int LyricFontSize() const { return fZoom.FontSize(); }
  const std::map<int, double> &LyricScales() const { return fZoom.Scales(); }
  int FirstLyricTime() const;
  int MinSample() const { return fBuffer.MinSample(); }
  int MaxSample() const { return fBuffer.MaxSample(); }
  // The extremes of channel rChannel in absolute column rX; {0, 0} while
  // inactive.
  controls::tColumnR ColumnExtremes(int rX, int rChannel);

  // ISoundLoadView: the loader's calls.
  void SetDuration(int rMs) override { fDuration.store(rMs); }
  void LoadCompleted(const QString &rError) override;

signals:
  void OnScroll(TGraphicSound *rSender, int rNewOffset);
  void OnScale(TGraphicSound *rSender, double rNewScale);
  void OnLoad(TGraphicSound *rSender);
  // -1: the lyrics no longer fit and are hidden.
  void OnLyricsChange(TGraphicSound *rSender, int rPointSize);
  // Reading the lyrics file failed.
  void OnLoadError(TGraphicSound *rSender, const QString &rError);
  // Decoding the music stopped early or failed; the frames before it stay.
  void OnDecodeError(TGraphicSound *rSender, const QString &rError);
  // The play position was moved on the view (from the keyboard): the
  // window moves the other controls' with it.
  void OnSelectTime(TGraphicSound *rSender, int rTime);

protected:
  void paintEvent(QPaintEvent *rEvent) override;
  void changeEvent(QEvent *rEvent) override;
  void focusInEvent(QFocusEvent *rEvent) override;
  void focusOutEvent(QFocusEvent *rEvent) override;
  void keyPressEvent(QKeyEvent *rEvent) override;

private:
  void changed();
  void scrolled();
  // Scrolls so that rTime is in view, a little inside the edge it was past.
  void bringIntoView(int rTime);
  QFont lyricFont(int rPointSize) const;
  void paintLayer(QPainter &rPainter, int rBand);
  void paintBands(QPainter &rPainter);
  void paintLyrics(QPainter &rPainter, int rBand);
  void paintWaveform(QPainter &rPainter, int rBand);
  int lyricBandHeight() const;

  tSoundBufferC fBuffer;
  tKMLParserC fLyrics;
  std::unique_ptr<tLoadBufferC> fLoader;
  controls::tTimeMapC fMap;
  controls::tLyricZoomC fZoom;
  QPen fPen{QColor(0, 115, 188)};
  QPen fAxisPen{QColor(128, 128, 128)};
  QPen fLyricPen{QColor(255, 163, 60)};
  QPen fCurrentPen{QColor(255, 102, 0)};
  bool fPenSet = false, fAxisPenSet = false, fLyricBgSet = false;
  bool fActive = false;
  QString fFilename, fKMLFilename;
  bool fShowWaveForm = false;
  bool fShowAllWaveForms = false;
  bool fShowMarkers = false;
  QImage fOddMarkerBg, fEvenMarkerBg, fSelectedMarkerBg, fShadowImg, fLyricBg;
  const controls::tMarkerListC *fMarkers = nullptr;
  std::atomic<int> fDuration{0};
  int fTotalWidth = 0;
  int fCurrentTime = -1, fStartTime = -1, fStopTime = -1;

  controls::tLayerCacheC fLayer;
  std::vector<controls::tColumnR> fColumns;
};
