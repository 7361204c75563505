#pragma once
// How the lyrics follow the zoom: for each point size the largest scale at
// which every syllable's text fits inside its time, and, at each new scale,
// the largest size that still fits (or hiding the lyrics when none does).

#include <QString>
#include <functional>
#include <map>
#include <optional>

class tKMLParserC;

namespace controls {

class tLyricZoomC {
public:
  static constexpr int cSmallestSize = 5;
  static constexpr int cLargestSize = 24;
  static constexpr double cNoFit = 2147483647.0;

  // The width in pixels of rText drawn at rPointSize.
  using tTextWidthF = std::function<int(const QString &rText, int rPointSize)>;

  // The fit scale of rLyrics at rPointSize: the smallest, over syllables
  // with text, of their time (to the next syllable's start) per pixel of
  // text; cNoFit when no syllable has text.
  static double FitScale(const tKMLParserC &rLyrics, int rPointSize, const tTextWidthF &rWidth);

  // Fills LyricScales for sizes 5 up to max(24, rFontSize); the font size
  // becomes rFontSize. Returns the fit scale at rFontSize (0 below size 5).
  double Build(const tKMLParserC &rLyrics, int rFontSize, const tTextWidthF &rWidth);
  void Clear();

  // Applies the zoom rScale to the lyrics' size and visibility and returns
  // the size change to report: -1 when nothing fits (every time), the new
  // size when it differs from before or follows a -1, nothing otherwise. The caller does
  // not call it when the scale is unchanged.
  std::optional<int> Zoom(double rScale);

  const std::map<int, double> &Scales() const { return fScales; }
  int FontSize() const { return fFontSize; }
  void SetFontSize(int rSize) { fFontSize = rSize; }
  bool ShowLyrics() const { return fShowLyrics; }
  void SetShowLyrics(bool rShow) { fShowLyrics = rShow; }
  bool HiddenByZoom() const { return fHiddenByZoom; }

private:
  std::map<int, double> fScales;
  int fFontSize = 0;
  bool fShowLyrics = true;
  bool fHiddenByZoom = false;
  bool fReportedNone = false; // the last report was -1
};

} // namespace controls
