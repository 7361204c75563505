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

// The continuity measures of beat-tracking evaluations (CMLt and AMLt): the
// share of reference beats (after rSkipSeconds) that a detection matches
// within 17.5 % of the beat's length, with the beat before it matched too
// and the detected step as long as the reference's within the same share.
// CMLt asks it at the reference's own level; AMLt takes the best of that, the
// off-beats, twice the tempo and either half of it.
struct tBeatContinuityR {
  double fCmlt = 0.0;
  double fAmlt = 0.0;
};
tBeatContinuityR BeatContinuity(const std::vector<double> &rDetected,
                                const std::vector<double> &rReference, double rSkipSeconds = 5.0);
