#pragma once
// The metre and the bar starts over tracked beats: bars start where the
// harmony changes (chroma of one bar against the bar before, and from the
// beat before) and where the kick and the bass hit; the number of beats in a
// bar is the one whose bar starts stand out the most. Beats divided in three
// make a compound metre. The bar starts themselves come from a model of the
// position in the bar that may change phase where the music does.

#include <vector>

struct tBarsR {
  int fBeatsPerBar = 4;
  int fPhase = 0; // index of the first bar start among the beats
  bool fCompound = false;
  std::vector<size_t> fStarts; // indices of the bar starts among the beats
};

// rBeats: fractional frames, ascending. rLow: how hard the low band hits per
// frame; rOnsets: all onsets per frame; rChroma: 12 values per frame.
tBarsR FindBars(const std::vector<double> &rBeats, const std::vector<float> &rOnsets,
                const std::vector<float> &rLow, const std::vector<float> &rChroma);
