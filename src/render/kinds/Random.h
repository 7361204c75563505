#pragma once
// The random source shared by the kinds (presets that draw a setting, random
// movements). One process-wide generator, seeded from the clock at start;
// tests seed it or swap in a scripted source so that draws are repeatable.

#include <QtGlobal>

#include <chrono>
#include <cstdint>
#include <mutex>

class IRandomSource {
public:
  virtual ~IRandomSource() = default;
  // A uniform integer 0 <= k < rRange; 0 when rRange <= 0.
  virtual int Next(int rRange) = 0;
};

// splitmix64: small, fast and the same sequence on every platform and
// standard library (std:: distributions are not).
class tSeededRandomSourceC final : public IRandomSource {
public:
  explicit tSeededRandomSourceC(std::uint64_t rSeed = 0) : fState(rSeed) {}
  void Seed(std::uint64_t rSeed) { fState = rSeed; }
  int Next(int rRange) override {
    if (rRange <= 0)
      return 0;
    fState += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = fState;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Multiply-shift maps the 32 high bits onto 0..rRange-1 without a
    // modulo bias worth speaking of at these ranges.
    return int(((z >> 32) * std::uint64_t(rRange)) >> 32);
  }

private:
  std::uint64_t fState;
};

namespace kinds_random_detail {
inline std::mutex &Lock() {
  static std::mutex sLock;
  return sLock;
}
inline tSeededRandomSourceC &Default() {
  static tSeededRandomSourceC sDefault(
      std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  return sDefault;
}
inline IRandomSource *&Current() {
  static IRandomSource *sCurrent = nullptr;
  return sCurrent;
}
} // namespace kinds_random_detail

// Random(n) of the kinds: a uniform integer 0 <= k < rRange (0 when
// rRange <= 0). Safe to call from any thread.
inline int KindRandom(int rRange) {
  std::lock_guard lock(kinds_random_detail::Lock());
  IRandomSource *source = kinds_random_detail::Current();
  return source ? source->Next(rRange) : kinds_random_detail::Default().Next(rRange);
}

// Reseeds the shared default generator (program start uses the clock).
inline void SeedKindRandom(std::uint64_t rSeed) {
  std::lock_guard lock(kinds_random_detail::Lock());
  kinds_random_detail::Default().Seed(rSeed);
}

inline void SeedKindRandomFromClock() {
  SeedKindRandom(std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
}

// Routes every KindRandom call to rSource while it lives (tests); restores
// the previous source on destruction.
class tScopedRandomSourceC {
public:
  explicit tScopedRandomSourceC(IRandomSource &rSource) {
    std::lock_guard lock(kinds_random_detail::Lock());
    fPrevious = kinds_random_detail::Current();
    kinds_random_detail::Current() = &rSource;
  }
  ~tScopedRandomSourceC() {
    std::lock_guard lock(kinds_random_detail::Lock());
    kinds_random_detail::Current() = fPrevious;
  }
  tScopedRandomSourceC(const tScopedRandomSourceC &) = delete;
  tScopedRandomSourceC &operator=(const tScopedRandomSourceC &) = delete;

private:
  IRandomSource *fPrevious = nullptr;
};
