// Photo positions on the detected beats, and the marker list they make.

#include "BeatDetector.h"

#include "media/BeatMap.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

std::optional<tPhotoDensityR> tPhotoDensityR::Parse(const QString &rText) {
  if (rText == QLatin1String("beat"))
    return tPhotoDensityR{eBeat, 0.0};
  if (rText == QLatin1String("bar"))
    return tPhotoDensityR{eBar, 0.0};
  if (rText == QLatin1String("2bars"))
    return tPhotoDensityR{eTwoBars, 0.0};
  static const QRegularExpression seconds(QStringLiteral("^(\\d+(?:\\.\\d+)?)s$"));
  const QRegularExpressionMatch match = seconds.match(rText);
  if (!match.hasMatch())
    return std::nullopt;
  const double value = match.captured(1).toDouble();
  if (!(value > 0.0) || value > 3600.0)
    return std::nullopt;
  return tPhotoDensityR{eSeconds, value};
}

namespace {
// Every rStep-th of rTimes from the first on, thinned so that no two are
// closer than the photo spacing allows.
std::vector<int> everyNth(const std::vector<int> &rTimes, size_t rStep) {
  std::vector<int> positions;
  for (size_t i = 0; i < rTimes.size(); i += rStep)
    if (positions.empty() || rTimes[i] - positions.back() >= cMinPhotoSpacingMs)
      positions.push_back(rTimes[i]);
  return positions;
}
} // namespace

std::vector<int> PlacePhotoMarkers(const tBeatAnalysisR &rAnalysis,
                                   const tPhotoDensityR &rDensity) {
  if (rAnalysis.fBeats.empty())
    return {};
  if (rDensity.fKind == tPhotoDensityR::eBeat)
    return everyNth(rAnalysis.fBeats, 1);
  // Photos change on the bars; a track too short for a bar has its beats.
  const std::vector<int> &starts =
      rAnalysis.fDownbeats.empty() ? rAnalysis.fBeats : rAnalysis.fDownbeats;
  if (rDensity.fKind == tPhotoDensityR::eBar)
    return everyNth(starts, 1);
  if (rDensity.fKind == tPhotoDensityR::eTwoBars)
    return everyNth(starts, 2);
  // From the first bar start on, each next position is the bar start
  // closest to the spacing after the one before.
  const double spacing = std::max<double>(cMinPhotoSpacingMs, rDensity.fSeconds * 1000.0);
  std::vector<int> positions{starts.front()};
  for (;;) {
    const double target = positions.back() + spacing;
    if (target > rAnalysis.fBeats.back())
      break;
    const auto from =
        std::lower_bound(starts.begin(), starts.end(), positions.back() + cMinPhotoSpacingMs);
    if (from == starts.end())
      break;
    const auto after = std::lower_bound(from, starts.end(), int(std::lround(target)));
    auto best = after == starts.end() ? after - 1 : after;
    if (after != from && after != starts.end() &&
        std::abs(*(after - 1) - target) <= std::abs(*after - target))
      best = after - 1;
    positions.push_back(*best);
  }
  return positions;
}
void MakeBeatMarkers(const tBeatAnalysisR &rAnalysis, const std::vector<int> &rPhotoPositions,
                     tIntegerListC<int> &rMarkers) {
  rMarkers.Clear();
  std::vector<tIntegerListC<int>::tEntryR> entries;
  entries.reserve(rAnalysis.fBeats.size());
  for (const int beat : rAnalysis.fBeats) {
    const bool photo = std::binary_search(rPhotoPositions.begin(), rPhotoPositions.end(), beat);
    entries.push_back({beat, photo ? ePhotoMarker : eBeatMarker});
  }
  rMarkers.AddAll(std::move(entries));
}
