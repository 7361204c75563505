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
// The beats from rFirst on, every rStep-th, thinned so that no two are
// closer than the photo spacing allows.
std::vector<int> everyNth(const std::vector<int> &rBeats, size_t rFirst, size_t rStep) {
  std::vector<int> positions;
  for (size_t i = rFirst; i < rBeats.size(); i += rStep)
    if (positions.empty() || rBeats[i] - positions.back() >= cMinPhotoSpacingMs)
      positions.push_back(rBeats[i]);
  return positions;
}
} // namespace

std::vector<int> PlacePhotoMarkers(const tBeatAnalysisR &rAnalysis,
                                   const tPhotoDensityR &rDensity) {
  const std::vector<int> &beats = rAnalysis.fBeats;
  if (beats.empty())
    return {};
  const auto phase = static_cast<size_t>(std::clamp(rAnalysis.fBarPhase, 0, 3));
  switch (rDensity.fKind) {
  case tPhotoDensityR::eBeat:
    return everyNth(beats, 0, 1);
  case tPhotoDensityR::eBar:
    return everyNth(beats, phase, 4);
  case tPhotoDensityR::eTwoBars:
    return everyNth(beats, phase, 8);
  case tPhotoDensityR::eSeconds:
    break;
  }
  // From the first bar start on, each next position is the beat closest to
  // the spacing after the one before; a bar start within half a bar of that
  // wins over a nearer plain beat.
  const double spacing = std::max<double>(cMinPhotoSpacingMs, rDensity.fSeconds * 1000.0);
  const double beatLength =
      rAnalysis.fBpm > 0.0 ? 60000.0 / rAnalysis.fBpm : double(cMinPhotoSpacingMs);
  std::vector<int> positions{phase < beats.size() ? beats[phase] : beats.front()};
  for (;;) {
    const double target = positions.back() + spacing;
    if (target > beats.back())
      break;
    int best = -1;
    double bestDistance = 0.0;
    for (size_t i = 0; i < beats.size(); ++i) {
      if (beats[i] - positions.back() < cMinPhotoSpacingMs)
        continue;
      double distance = std::abs(beats[i] - target);
      if (i % 4 != phase)
        distance += 2.0 * beatLength; // half a bar of preference
      if (best < 0 || distance < bestDistance) {
        best = beats[i];
        bestDistance = distance;
      }
    }
    if (best < 0)
      break;
    positions.push_back(best);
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
