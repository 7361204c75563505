#pragma once
// Every test program runs with one application object (offscreen), made by
// the shared main() in TestMain.cpp before any test; these helpers run its
// event loop.

#include <functional>

namespace testapp {
// Runs the event loop (timers, queued calls) for rMs milliseconds.
void ProcessFor(int rMs);
// Runs the event loop until rDone holds; false after rTimeoutMs.
bool WaitUntil(const std::function<bool()> &rDone, int rTimeoutMs = 20000);
// The number of threads of this process (Linux; -1 elsewhere): whether a
// component left a thread behind.
int ThreadCount();
} // namespace testapp
