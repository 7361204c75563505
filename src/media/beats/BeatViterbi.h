#pragma once
// Beat tracking as a hidden Markov model of a beat pointer: the state is the
// beat period (in frames) and the position within the beat; the position
// advances one frame at a time and the period may change only at a beat, the
// more rarely the larger the change. The most likely path (Viterbi) over the
// whole track gives beats that follow tempo changes and drift.

#include <vector>

// rActivation: per frame, 0..1, how much it sounds like a beat. Periods from
// rShortest to rLongest frames. Returns the beats as fractional frames,
// ascending.
std::vector<double> TrackBeatPointer(const std::vector<float> &rActivation, int rShortest,
                                     int rLongest);
