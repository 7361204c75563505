#include "imaging/ImageCache.h"
#include "imaging/MemoryCache.h"

#include <gtest/gtest.h>

namespace {
constexpr double kMinute = 1.0 / (24.0 * 60.0);

// A cache with the image cache's settings under a unique name, holding raw
// blocks; a controllable clock so that ages are exact.
class MemoryCacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCacheClock([this] { return fNow; });
    static int serial = 0;
    // Sizes are only accounted, so a token stands for each block.
    fId = RegisterCache(
        tImageCacheC::Settings(QString("test.%1").arg(++serial)),
        [](const void *rSource, int32_t) -> void * {
          return new char(*static_cast<const char *>(rSource));
        },
        [](void *&rData) {
          delete static_cast<char *>(rData);
          rData = nullptr;
        });
  }
  void TearDown() override {
    UnregisterCache(fId);
    SetCacheClock({});
  }
  void Put(const QString &rKey, int32_t rSize) {
    fNow += fStep; // time passes between operations
    const char data[] = "x";
    CachePut(fId, rKey, data, rSize);
  }
  bool Get(const QString &rKey) {
    fNow += fStep;
    void *data = nullptr;
    int32_t size = 0;
    return CacheGet(fId, rKey, data, size);
  }
  template <class F> auto Inspect(F rFunction) {
    decltype(rFunction(std::declval<const tCacheC &>())) result{};
    InspectCache(fId, [&](const tCacheC &c) { result = rFunction(c); });
    return result;
  }
  int Loaded() {
    return Inspect([](const tCacheC &c) { return c.LoadedCount(); });
  }
  int Stubs() {
    return Inspect([](const tCacheC &c) { return c.StubCount(); });
  }
  qint64 Held() {
    return Inspect([](const tCacheC &c) { return c.HeldBytes(); });
  }
  int Hits(const QString &rKey) {
    return Inspect([&](const tCacheC &c) { return c.Entry(rKey) ? c.Entry(rKey)->Hits : -1; });
  }

  double fNow = 45000.0;
  double fStep = 1e-7;
  int32_t fId = 0;
};
} // namespace

TEST_F(MemoryCacheTest, RegisteringAKnownNameReturnsTheFirstId) {
  tCacheInfoR info = tImageCacheC::Settings("test.same-name");
  const int32_t a = RegisterCache(info);
  info.MaxCount = 5;
  const int32_t b = RegisterCache(info);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, fId);
  // Names compare case-sensitively.
  const int32_t c = RegisterCache(tImageCacheC::Settings("TEST.same-name"));
  EXPECT_NE(a, c);
  UnregisterCache(a);
  UnregisterCache(c);
}

TEST_F(MemoryCacheTest, GetReturnsDataAndCountsHitsEvenOnStubs) {
  Put("a.jpg", 100);
  void *data = nullptr;
  int32_t size = 0;
  ASSERT_TRUE(CacheGet(fId, "a.jpg", data, size));
  EXPECT_EQ(size, 100);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(static_cast<const char *>(data)[0], 'x');
  EXPECT_EQ(Hits("a.jpg"), 2);
  EXPECT_FALSE(Get("missing"));
}

TEST_F(MemoryCacheTest, KeysCompareByTheCachesRule) {
  const struct {
    tKeyRuleE rule;
    const char *other;
    bool found;
  } cases[] = {
      {tKeyRuleE::eFoldCase, "PHOTOS/A.JPG", true},
      {tKeyRuleE::eFoldCase, " photos/a.jpg ", true},
      {tKeyRuleE::eFilePath, "PHOTOS/A.JPG", !kFilePathsCaseSensitive},
      {tKeyRuleE::eFilePath, " photos/a.jpg ", !kFilePathsCaseSensitive},
      {tKeyRuleE::eFilePath, "photos/a.jpg", true},
  };
  int serial = 0;
  for (const auto &c : cases) {
    tCacheInfoR info = tImageCacheC::Settings(QString("test.rule.%1").arg(++serial));
    info.Keys = c.rule;
    const int32_t id = RegisterCache(info);
    const char data[] = "x";
    CachePut(id, "photos/a.jpg", data, 1);
    void *got = nullptr;
    int32_t size = 0;
    EXPECT_EQ(CacheGet(id, c.other, got, size), c.found) << c.other;
    UnregisterCache(id);
  }
  EXPECT_EQ(tImageCacheC::Settings("x").Keys, tKeyRuleE::eFilePath);
}

TEST_F(MemoryCacheTest, ReachingTwoHundredBitmapsTrimsToAHundredLowestScoresFirst) {
  // All made at one moment and used a minute later: the hit rate decides.
  fStep = 0;
  for (int i = 0; i < 199; ++i)
    Put(QString("p%1").arg(i), 1000);
  fNow += kMinute;
  // 99 photos used twice; the 100 used once go when the count is reached.
  for (int i = 0; i < 198; i += 2)
    Get(QString("p%1").arg(i));
  EXPECT_EQ(Loaded(), 199);
  // The put itself passes; the general test after it finds 200 bitmaps held.
  Put("p199", 1000);
  EXPECT_EQ(Loaded(), 100);
  EXPECT_EQ(Stubs(), 100);
  for (int i = 0; i < 198; i += 2)
    EXPECT_TRUE(Get(QString("p%1").arg(i))) << i;
  Put("p200", 1000);
  EXPECT_EQ(Loaded(), 101);
  // A trimmed photo keeps its statistics as a stub: Get counts a hit and
  // reports no data.
  const int hits = Hits("p1");
  EXPECT_FALSE(Get("p1"));
  EXPECT_EQ(Hits("p1"), hits + 1);
}

TEST_F(MemoryCacheTest, PassingTwoHundredMegabytesTrimsToOneHundredFifty) {
  const int32_t photo = 1024 * 768 * 4;
  int puts = 0;
  while (Held() + photo <= 209715200) {
    Put(QString("p%1").arg(puts++), photo);
  }
  const int before = Loaded();
  EXPECT_EQ(before, 66);
  Put("last", photo);
  EXPECT_LE(Held(), 157286400);
  // Trimmed just enough: one more photo would have been above the target.
  EXPECT_GT(Held() + photo, 157286400);
  EXPECT_TRUE(Get("last"));
  EXPECT_EQ(Stubs(), before + 1 - Loaded());
}

TEST_F(MemoryCacheTest, StubsPastFourHundredAreTrimmedToTwoHundred) {
  // Every hundredth put trims a hundred bitmaps to stubs.
  int puts = 0;
  while (Stubs() < 400)
    Put(QString("p%1").arg(puts++), 10);
  EXPECT_EQ(Stubs(), 400); // at the limit, not past it
  EXPECT_EQ(Loaded(), 100);
  while (Loaded() < 199)
    Put(QString("p%1").arg(puts++), 10);
  EXPECT_EQ(Stubs(), 400);
  Put(QString("p%1").arg(puts++), 10); // 200 held: a hundred more stubs
  EXPECT_EQ(Stubs(), 500);
  Put(QString("p%1").arg(puts++), 10); // past the limit: the stub trim
  EXPECT_EQ(Stubs(), 200);
  EXPECT_EQ(Loaded(), 101);
}

TEST_F(MemoryCacheTest, StaleEntriesGoFirstAndRestartTheirHits) {
  tCacheInfoR small = tImageCacheC::Settings("test.small");
  small.MaxCount = 3;
  small.TargetCount = 2;
  SetCacheInfo(fId, small);
  Put("old", 10);
  for (int i = 0; i < 50; ++i)
    Get("old"); // a high hit rate, but it goes stale
  fNow += 3 * kMinute;
  Put("b", 10);
  fNow += 3 * kMinute; // "old" is six minutes idle, "b" three
  Put("c", 10);        // three held: the general test trims one
  EXPECT_EQ(Loaded(), 2);
  EXPECT_FALSE(Get("old"));
  EXPECT_TRUE(Get("b"));
  EXPECT_TRUE(Get("c"));
  // Put back after more than five minutes, its statistics restart.
  fNow += 6 * kMinute;
  Put("old", 10);
  EXPECT_EQ(Hits("old"), 1);
  EXPECT_TRUE(Get("old"));
}

TEST_F(MemoryCacheTest, ClearAndUnregisterReleaseEverything) {
  Put("a", 10);
  Put("b", 10);
  ClearCache(fId);
  EXPECT_EQ(Loaded() + Stubs(), 0);
  EXPECT_FALSE(Get("a"));
  // A cache with its own copy and free functions sees every release.
  static int alive = 0;
  tCacheInfoR info = tImageCacheC::Settings("test.counted");
  const int32_t id = RegisterCache(
      info,
      [](const void *, int32_t) -> void * {
        ++alive;
        return new int(1);
      },
      [](void *&rData) {
        --alive;
        delete static_cast<int *>(rData);
        rData = nullptr;
      });
  const int dummy = 0;
  CachePut(id, "x", &dummy, 4);
  CachePut(id, "x", &dummy, 4); // replaces, freeing the old copy
  CachePut(id, "y", &dummy, 4);
  EXPECT_EQ(alive, 2);
  UnregisterCache(id);
  EXPECT_EQ(alive, 0);
}
