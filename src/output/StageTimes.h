#pragma once
// CPU time an encoding spends in each of its stages, summed over the threads
// that run them; read by the benchmark to see where the time goes.

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>

enum class tStageE { eRender, eConvert, eSoundRead, eAudioEncode, eVideoEncode, eCount };

class tStageTimesC {
public:
  void Add(tStageE rStage, int64_t rNs) { fNs[size_t(rStage)].fetch_add(rNs); }
  int64_t Ns(tStageE rStage) const { return fNs[size_t(rStage)].load(); }
  void Reset() {
    for (auto &ns : fNs)
      ns.store(0);
  }

  // The calling thread's CPU time, in ns.
  static int64_t ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  }

private:
  std::array<std::atomic<int64_t>, size_t(tStageE::eCount)> fNs{};
};

// Adds the calling thread's CPU time from construction to destruction to one
// stage.
class tStageClockC {
public:
  tStageClockC(tStageTimesC &rTimes, tStageE rStage)
      : fTimes(rTimes), fStage(rStage), fStart(tStageTimesC::ThreadCpuNs()) {}
  ~tStageClockC() { fTimes.Add(fStage, tStageTimesC::ThreadCpuNs() - fStart); }
  tStageClockC(const tStageClockC &) = delete;
  tStageClockC &operator=(const tStageClockC &) = delete;

private:
  tStageTimesC &fTimes;
  tStageE fStage;
  int64_t fStart;
};
