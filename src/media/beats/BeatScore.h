#pragma once
// The beat F-measure of beat-tracking evaluations: a detected beat counts
// when it lies within the tolerance of a reference beat not yet matched.

#include <vector>

// Beats in seconds, ascending. Beats before rSkipSeconds are left out, as
// the usual evaluations do (a listener also needs a few seconds to find the
// beat), except a detection that matches a reference beat at the cut. 1.0
// when both lists are empty, 0.0 when one is.
double BeatFMeasure(const std::vector<double> &rDetected, const std::vector<double> &rReference,
                    double rTolerance = 0.07, double rSkipSeconds = 5.0);
