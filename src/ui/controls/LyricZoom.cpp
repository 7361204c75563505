/*
 * Build tabulates a fit scale per font size, and Zoom picks a size from that table and hides or
 * restores the lyrics. With an empty table, as after Clear, Zoom finds no fit.
 */
#include "LyricZoom.h"

#include "media/KMLParser.h"

#include <algorithm>

namespace controls {

double tLyricZoomC::FitScale(const tKMLParserC &rLyrics, int rPointSize,
                             const tTextWidthF &rWidth) {
  double fit = cNoFit;
  const auto &prompts = rLyrics.Prompts();
  for (int i = 0; i < prompts.Count(); ++i) {
    const tPromptC *prompt = prompts.Values(i);
    if (prompt->fSyllable.isEmpty())
      continue;
    const int width = rWidth(prompt->fSyllable, rPointSize);
    if (width <= 0)
      continue; // text that draws nothing needs no room
    const double span = std::max<double>(0, double(prompt->fEnd) - prompt->fTime);
    // The tightest syllable decides: a span of 500 over 20 pixels allows 25. An end before the
    // start counts as 0.
    fit = std::min(fit, span / width);
  }
  return fit;
}

double tLyricZoomC::Build(const tKMLParserC &rLyrics, int rFontSize, const tTextWidthF &rWidth) {
  fScales.clear();
  for (int size = cSmallestSize; size <= std::max(cLargestSize, rFontSize); ++size)
    fScales[size] = FitScale(rLyrics, size, rWidth);
  fFontSize = rFontSize;
  const auto it = fScales.find(rFontSize);
  return it == fScales.end() ? 0 : it->second;
}

void tLyricZoomC::Clear() {
  fScales.clear();
  fHiddenByZoom = false;
  fReportedNone = false;
}

std::optional<int> tLyricZoomC::Zoom(double rScale) {
  std::optional<int> fits;
  // Sizes come in ascending order and the first that fails ends the search. With 5 at 40, 6 at 33
  // and 7 at 28, a scale of 30 picks 6.
  for (const auto &[size, scale] : fScales) {
    if (!(rScale <= scale))
      break;
    fits = size;
  }
  const int before = fFontSize;
  if (fits) {
    if (fHiddenByZoom) {
      fShowLyrics = true;
      fHiddenByZoom = false;
    }
    fFontSize = *fits;
    // After a -1 the size is news even when it is the one held before.
    const bool wasNone = fReportedNone;
    fReportedNone = false;
    if (fFontSize != before || wasNone)
      return fFontSize;
    return std::nullopt;
  }
  // The guard keeps a second miss from overwriting the remembered state with false. Lyrics that
  // were already off stay off when a size fits again.
  if (!fHiddenByZoom) {
    // Remembers whether they were shown, to bring them back on zooming in.
    fHiddenByZoom = fShowLyrics;
    fShowLyrics = false;
  }
  fReportedNone = true;
  return -1;
}

} // namespace controls
