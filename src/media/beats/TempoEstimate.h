#pragma once
// The track's main beat period, for the beat tracking to search around: the
// periodicity of the onsets weighed over the metrical levels together (the
// autocorrelation at the period and at its multiples, of all onsets, of the
// low band and of harmonic change), with a preference for the tempi that
// listeners tap to.

#include <vector>

// Curves sampled at rFrameRate, one value per frame. Returns the period in
// frames, 0 when the curves are flat.
double EstimateBeatPeriod(const std::vector<float> &rOnsets, const std::vector<float> &rLow,
                          const std::vector<float> &rHarmonic, double rFrameRate);
