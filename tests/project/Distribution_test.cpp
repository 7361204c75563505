// The photo distribution: photos on photo markers, at five-second spacing
// or spread over every marker; the defaults by span; moves, deletions,
// refusals, nesting of updates and the notifications it hooks.

#include "imaging/TestPhotos.h"
#include "project/Event.h"
#include "project/Project.h"
#include "project/distribution/DistributionMgr.h"
#include "project/distribution/PhotoGrid.h"
#include "project/kinds/KindRegistry.h"
#include "render/kinds/RegisterKinds.h"
#include "support/TestApp.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {
// The grid the wizard shows: here it only counts what it was asked.
class tCountingGridC final : public IPhotoGrid {
public:
  void Reload() override { ++fReloads; }
  void Repaint() override { ++fRepaints; }
  int fReloads = 0, fRepaints = 0;
};

// How often a signal of the manager fired.
template <class S> std::shared_ptr<int> countOf(tDistributionMgrC &rManager, S rSignal) {
  auto count = std::make_shared<int>(0);
  QObject::connect(&rManager, rSignal, &rManager, [count] { ++*count; });
  return count;
}

struct tMarkerR {
  int fTime, fType;
};

class DistributionTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { registerBuiltinKinds(); }
  void SetUp() override {
    fProject.Clear();
    fMarkers.SetSorted(true);
    fMarkers.SetDuplicates(false);
  }

  void setMarkers(const std::vector<tMarkerR> &rMarkers) {
    fMarkers.Clear();
    for (const tMarkerR &marker : rMarkers)
      fMarkers.Add(marker.fTime, marker.fType);
  }
  void beatsEvery(int rStep, int rEnd) {
    fMarkers.Clear();
    for (int t = 0; t < rEnd; t += rStep)
      fMarkers.Add(t, 0);
  }
  tDistributionMgrC &manager(int rEndTime) {
    fManager = std::make_unique<tDistributionMgrC>(fProject, &fGrid, fMarkers, rEndTime);
    fManager->Redistribute();
    return *fManager;
  }
  QString photo(int rIndex) {
    const QString path = fDir.filePath(QString("p%1.jpg").arg(rIndex));
    if (!QFile::exists(path))
      EXPECT_TRUE(testphotos::WriteJpeg(path, 160 + 8 * rIndex, 120, rIndex));
    return path;
  }
  void addPhotos(int rCount) {
    for (int i = 0; i < rCount; ++i)
      ASSERT_TRUE(fManager->AddPhoto(photo(i))) << i;
  }
  bool waitForPhotos() {
    const bool loaded = testapp::WaitUntil([&] { return fProject.AllLoaded(); });
    testapp::ProcessFor(50);
    return loaded;
  }
  std::vector<int> times() const {
    std::vector<int> result;
    for (int i = 0; i < fProject.Count(); ++i)
      result.push_back(fProject.TimeAt(i));
    return result;
  }

  QTemporaryDir fDir;
  tProjectC fProject;
  tIntegerListC<int> fMarkers;
  tCountingGridC fGrid;
  std::unique_ptr<tDistributionMgrC> fManager;
};
} // namespace

TEST_F(DistributionTest, PhotoMarkersTakeThePhotosAndLimitThem) {
  const struct {
    int fPhotos;
    std::vector<int> fTimes;
    int fStop;
  } cases[] = {
      {1, {2000}, 6000},
      {2, {2000, 6000}, 10000},
      {3, {2000, 6000, 10000}, 30000}, // the last marker taken: the track's end
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fPhotos);
    fProject.Clear();
    setMarkers({{0, 0}, {1000, 0}, {2000, 1}, {4000, 0}, {6000, 1}, {8000, 0}, {10000, 1}});
    tDistributionMgrC &distribution = manager(30000);
    EXPECT_EQ(distribution.MaxPhotos(), 3);
    addPhotos(c.fPhotos);
    EXPECT_EQ(times(), c.fTimes);
    EXPECT_EQ(fProject.fStart, 2000);
    EXPECT_EQ(fProject.fStop, c.fStop);
  }
  // A fourth is refused, and the refusal leaves the three in the project.
  EXPECT_FALSE(fManager->AddPhoto(photo(3)));
  EXPECT_FALSE(fManager->InsertPhoto(0, photo(3)));
  EXPECT_EQ(times(), (std::vector<int>{2000, 6000, 10000}));
  EXPECT_EQ(fProject.FileNameAt(0), photo(0));
}

TEST_F(DistributionTest, WithoutPhotoMarkersPhotosFallEveryFiveSecondsOrSpreadOverAllMarkers) {
  const struct {
    const char *fName;
    int fStep, fEnd, fPhotos;
    std::vector<int> fTimes;
    int fStop;
  } cases[] = {
      // 3 x 5000 < 60000: the marker at or before each multiple of 5 s.
      {"five seconds apart", 500, 60000, 3, {0, 5000, 10000}, 15000},
      {"off-grid beats", 700, 60000, 3, {0, 4900, 9800}, 14700},
      // 4 x 5000 >= 5000: ten markers, photo d on marker round(10 / 4 x d)
      // = 0, 2.5 -> 2, 5, 7.5 -> 8 (halves to even).
      {"spread, halves to even", 500, 5000, 4, {0, 1000, 2500, 4000}, 5000},
      // six markers, 1.5 -> 2, 3, 4.5 -> 4.
      {"spread, six markers", 1000, 6000, 4, {0, 2000, 3000, 4000}, 6000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    fProject.Clear();
    beatsEvery(c.fStep, c.fEnd);
    tDistributionMgrC &distribution = manager(c.fEnd);
    EXPECT_EQ(distribution.MaxPhotos(), fMarkers.Count());
    addPhotos(c.fPhotos);
    EXPECT_EQ(times(), c.fTimes);
    EXPECT_EQ(fProject.fStop, c.fStop);
  }
}

TEST_F(DistributionTest, MarkersTooSparseToPassTheLastPhotoStopAtTheTracksEnd) {
  // Photo 1 lands on the 20 s marker and no marker follows it: stopping
  // there would leave it unseen.
  setMarkers({{0, 0}, {20000, 0}});
  manager(60000);
  addPhotos(2);
  EXPECT_EQ(times(), (std::vector<int>{0, 20000}));
  EXPECT_EQ(fProject.fStop, 60000);
}

TEST_F(DistributionTest, GapsWiderThanTheSpacingNeverPutTwoPhotosOnOneMarker) {
  // The project keeps one photo per time: two photos snapped to one marker
  // would lose one of them.
  const struct {
    const char *fName;
    std::vector<int> fMarkers;
    int fPhotos;
    std::vector<int> fTimes;
    int fStop;
  } cases[] = {
      {"a marker every 20 s", {0, 20000, 40000}, 3, {0, 20000, 40000}, 60000},
      {"a gap in the middle",
       {0, 5000, 20000, 21000, 22000, 30000},
       5,
       {0, 5000, 20000, 21000, 22000},
       60000},
      // The markers run out before the photos: spread over all of them.
      {"all markers at the start", {0, 100, 200, 300, 400}, 5, {0, 100, 200, 300, 400}, 60000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    fProject.Clear();
    fMarkers.Clear();
    for (const int time : c.fMarkers)
      fMarkers.Add(time, 0);
    manager(60000);
    addPhotos(c.fPhotos);
    EXPECT_EQ(times(), c.fTimes);
    EXPECT_EQ(fProject.fStop, c.fStop);
  }
}

TEST_F(DistributionTest, MusicWithoutMarkersTakesNoPhoto) {
  tDistributionMgrC &distribution = manager(60000);
  EXPECT_EQ(distribution.MaxPhotos(), 0);
  EXPECT_FALSE(distribution.AddPhoto(photo(0)));
  EXPECT_EQ(fProject.Count(), 0);
}

TEST_F(DistributionTest, DefaultsFollowTheSpansOnceThePhotosAreLoaded) {
  setMarkers({{0, 1}, {3000, 1}, {4500, 1}, {8000, 1}});
  manager(12000);
  addPhotos(4);
  // No effect for a photo whose size is not known yet. (A photo the loader
  // has already cached by the time the next one is placed is marked loaded
  // when the photos are put back in place, and rightly gets its own.)
  for (int i = 0; i < fProject.Count(); ++i)
    if (!fProject.EventAt(i)->fLoaded)
      EXPECT_EQ(fProject.EventAt(i)->Effect(), nullptr) << i;
  ASSERT_TRUE(waitForPhotos());

  const struct {
    int fTime;
    bool fEffect, fTransition, fNew;
  } expected[] = {
      {0, true, false, false},    // no transition at the start
      {3000, false, false, true}, // 1500 ms to the next: no effect, still new
      {4500, true, false, false}, // 1500 ms after the previous: no transition
      {8000, true, true, false},  // 4000 ms to the track's end
  };
  ASSERT_EQ(fProject.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const tEventC *event = fProject.EventAt(i);
    EXPECT_EQ(event->fTime, expected[i].fTime);
    EXPECT_EQ(event->Effect() != nullptr, expected[i].fEffect);
    EXPECT_EQ(event->Transition() != nullptr, expected[i].fTransition);
    EXPECT_EQ(event->fNew, expected[i].fNew);
    if (event->Effect())
      EXPECT_EQ(event->Effect()->TypeName(), "ken_burns");
    if (event->Transition())
      EXPECT_EQ(event->Transition()->TypeName(), "alpha_dissolve");
  }

  // The first photo, moved into the short span, loses the effect it had;
  // the new photo that takes its place gets one.
  fManager->MovePhoto(0, 2);
  EXPECT_EQ(fProject.FileNameAt(0), photo(1));
  EXPECT_EQ(fProject.FileNameAt(1), photo(0));
  EXPECT_NE(fProject.EventAt(0)->Effect(), nullptr);
  EXPECT_EQ(fProject.EventAt(1)->Effect(), nullptr);
}

TEST_F(DistributionTest, MovingSwapsPhotosAndKeepsTheirEffects) {
  setMarkers({{0, 1}, {4000, 1}, {8000, 1}, {12000, 1}});
  manager(16000);
  addPhotos(4);
  ASSERT_TRUE(waitForPhotos());
  std::vector<const tEffectC *> effects;
  for (int i = 0; i < 4; ++i) {
    effects.push_back(fProject.EventAt(i)->Effect());
    ASSERT_NE(effects.back(), nullptr) << i;
  }
  const tTransitionC *dissolve = fProject.EventAt(1)->Transition();
  ASSERT_NE(dissolve, nullptr);

  const struct {
    int fFrom, fTo;
    std::vector<int> fOrder; // photo numbers by time after the move
  } moves[] = {
      {0, 2, {1, 0, 2, 3}}, // the gap before index 2: the first two swap
      {0, 2, {0, 1, 2, 3}}, // and back
      {3, 0, {3, 0, 1, 2}}, // the last to the front
      {0, 4, {0, 1, 2, 3}}, // and to the end again
  };
  for (const auto &move : moves) {
    SCOPED_TRACE(testing::Message() << move.fFrom << "->" << move.fTo);
    fManager->MovePhoto(move.fFrom, move.fTo);
    ASSERT_EQ(fProject.Count(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(fProject.TimeAt(i), 4000 * i);
      EXPECT_EQ(fProject.FileNameAt(i), photo(move.fOrder[i]));
      // The same effect objects travel with their photos.
      EXPECT_EQ(fProject.EventAt(i)->Effect(), effects[move.fOrder[i]]);
    }
  }
  // The photo that kept its dissolve still has it, wherever it went.
  EXPECT_EQ(fProject.EventAt(1)->Transition(), dissolve);
}

TEST_F(DistributionTest, DeletingAndInsertingRedistribute) {
  setMarkers({{0, 1}, {4000, 1}, {8000, 1}});
  manager(12000);
  addPhotos(3);
  fManager->DeletePhoto(0);
  EXPECT_EQ(times(), (std::vector<int>{0, 4000}));
  EXPECT_EQ(fProject.FileNameAt(0), photo(1));
  EXPECT_EQ(fProject.fStop, 8000);
  ASSERT_TRUE(fManager->InsertPhoto(1, photo(5)));
  EXPECT_EQ(fProject.FileNameAt(0), photo(1));
  EXPECT_EQ(fProject.FileNameAt(1), photo(5));
  EXPECT_EQ(fProject.FileNameAt(2), photo(2));
  EXPECT_EQ(fProject.fStop, 12000);
}

TEST_F(DistributionTest, NestedUpdatesDistributeOnceAtTheEnd) {
  setMarkers({{0, 1}, {4000, 1}, {8000, 1}});
  tDistributionMgrC &distribution = manager(12000);
  const auto distributed = countOf(distribution, &tDistributionMgrC::OnDistribute);
  const auto repainted = countOf(distribution, &tDistributionMgrC::OnRepaint);
  const int reloads = fGrid.fReloads;
  distribution.BeginUpdate();
  distribution.BeginUpdate();
  addPhotos(3);
  distribution.EndUpdate();
  EXPECT_EQ(*distributed, 0);
  // The photos are held by the manager meanwhile: the project's repaints
  // reach neither the grid nor the manager's listeners.
  EXPECT_EQ(fProject.Count(), 0);
  fProject.Changed();
  EXPECT_EQ(*repainted, 0);
  EXPECT_EQ(fGrid.fReloads, reloads);
  distribution.EndUpdate();
  EXPECT_EQ(*distributed, 1);
  EXPECT_EQ(times(), (std::vector<int>{0, 4000, 8000}));
  EXPECT_GT(*repainted, 0);
  EXPECT_GT(fGrid.fReloads, reloads);
  EXPECT_EQ(fGrid.fReloads, fGrid.fRepaints);
}

TEST_F(DistributionTest, RotatingTurnsThePhotoWithoutRedistributing) {
  setMarkers({{0, 1}, {4000, 1}});
  tDistributionMgrC &distribution = manager(8000);
  addPhotos(2);
  const auto distributed = countOf(distribution, &tDistributionMgrC::OnDistribute);
  const auto repainted = countOf(distribution, &tDistributionMgrC::OnRepaint);
  distribution.RotatePhoto(1);
  EXPECT_EQ(fProject.EventAt(1)->fRotate, 1);
  EXPECT_EQ(fProject.EventAt(0)->fRotate, 0);
  EXPECT_EQ(*distributed, 0);
  EXPECT_EQ(*repainted, 1);
}

TEST_F(DistributionTest, AFreedManagerLetsGoOfTheProjectsNotifications) {
  setMarkers({{0, 1}, {4000, 1}});
  manager(8000);
  addPhotos(2);
  const auto changed = countOf(*fManager, &tDistributionMgrC::OnChange);
  fProject.ContentChanged();
  EXPECT_EQ(*changed, 1);
  fManager.reset();
  const int reloads = fGrid.fReloads;
  fProject.Changed();
  EXPECT_EQ(fGrid.fReloads, reloads);
  // The photos stay in the project with their times.
  EXPECT_EQ(times(), (std::vector<int>{0, 4000}));
}
