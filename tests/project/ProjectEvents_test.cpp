// The project's event list, its values on creation and after Clear, and the
// kinds an event owns.

#include "project/Event.h"
#include "project/Project.h"

#include <QSet>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {
// An effect that records its own destruction, to see which events are freed.
class tTrackedEffectC : public tEffectC {
public:
  explicit tTrackedEffectC(int *rFreed) : fFreed(rFreed) {}
  ~tTrackedEffectC() override { ++*fFreed; }
  QString TypeName() const override { return "tracked"; }
  QString DisplayName() const override { return "Tracked"; }
  void WriteXml(QString &, int) const override {}
  void ReadXml(const QDomElement &) override {}
  std::unique_ptr<tEffectC> Clone() const override {
    return std::make_unique<tTrackedEffectC>(fFreed);
  }
  IFrameProducerP CreateProducer(int, int, int, int, const QImage &, bool) const override {
    return nullptr;
  }
  int *fFreed;
};

tEventC *TrackedEvent(int *rFreed, const QString &rFile = "/nowhere/photo.jpg") {
  auto *event = new tEventC;
  event->fFileName = rFile;
  event->SetEffect(std::make_unique<tTrackedEffectC>(rFreed));
  return event;
}

class tFixedRateC : public ISampleRateSource {
public:
  explicit tFixedRateC(int rRate) : fRate(rRate) {}
  int SampleRate() const override { return fRate; }
  int fRate;
};
} // namespace

TEST(ProjectEvents, CreateAndClearValues) {
  tProjectC project;
  EXPECT_EQ(project.fMusicID, -1);
  EXPECT_EQ(project.fStart, 0);
  EXPECT_EQ(project.fStop, 0);
  EXPECT_FALSE(project.fFadeIn);
  EXPECT_FALSE(project.fFadeOut);
  EXPECT_EQ(project.Count(), 0);
  EXPECT_EQ(project.LoadingImage().size(), QSize(160, 120));

  project.fMusicID = 7;
  project.fMusicFile = "m.mp3";
  project.fLyricsFile = "m.kml";
  project.fMapFile = "m.czm";
  project.fFileName = "p.cpf";
  project.fRelativePaths = true;
  project.fFadeIn = true;
  project.fUploadTitle = "Title";
  project.fUploadDescription = "Description";
  project.fUploadCategory = "Music";
  project.fUploadTags = "a b";
  project.fUploadMusicID = 12;
  project.fUploadPrivate = true;
  project.fUploadVidID = "v123";
  int freed = 0;
  project.AddEvent(100, TrackedEvent(&freed));
  project.Clear();
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(project.Count(), 0);
  EXPECT_EQ(project.fStart, -1);
  EXPECT_EQ(project.fStop, -1);
  EXPECT_FALSE(project.fFadeIn);
  EXPECT_TRUE(project.fFadeOut);
  EXPECT_EQ(project.fMusicID, -1);
  EXPECT_TRUE(project.fMusicFile.isEmpty() && project.fLyricsFile.isEmpty() &&
              project.fMapFile.isEmpty() && project.fFileName.isEmpty());
  EXPECT_FALSE(project.fRelativePaths);
  EXPECT_TRUE(project.fUploadVidID.isEmpty());
  // The other upload details stay for the next upload.
  EXPECT_EQ(project.fUploadTitle, "Title");
  EXPECT_EQ(project.fUploadDescription, "Description");
  EXPECT_EQ(project.fUploadCategory, "Music");
  EXPECT_EQ(project.fUploadTags, "a b");
  EXPECT_EQ(project.fUploadMusicID, 12);
  EXPECT_TRUE(project.fUploadPrivate);
}

TEST(ProjectEvents, AddInsertRemoveAndLookups) {
  tProjectC project;
  project.Clear();
  int freed = 0;
  project.AddEvent(300, TrackedEvent(&freed, "c.jpg"));
  project.AddEvent(100, TrackedEvent(&freed, "a.jpg"));
  auto *b = TrackedEvent(&freed, "b.jpg");
  b->fTime = 200;
  EXPECT_TRUE(project.InsertEvent(b));
  EXPECT_EQ(b->fProject, &project);
  ASSERT_EQ(project.Count(), 3);
  EXPECT_EQ(project.TimeAt(0), 100);
  EXPECT_EQ(project.TimeAt(2), 300);
  EXPECT_EQ(project.TimeAt(3), -1);
  EXPECT_EQ(project.FileNameAt(1), "b.jpg");
  EXPECT_EQ(project.FileNameAt(5), "");
  EXPECT_EQ(project.EventAt(1), b);
  EXPECT_EQ(project.EventAt(-1), nullptr);
  EXPECT_EQ(project.EventAtTime(200), b);
  EXPECT_EQ(project.EventAtTime(250), nullptr);
  EXPECT_EQ(project.IndexOf(250), 2); // insertion position
  EXPECT_EQ(project.FindIndex(250), -1);
  EXPECT_EQ(project.FindIndex(300), 2);
  EXPECT_EQ(project.EventAtTime(300)->fTime, 300);

  // InsertEvent at a taken time refuses and leaves the event with the caller.
  auto *refused = TrackedEvent(&freed, "x.jpg");
  refused->fTime = 200;
  EXPECT_FALSE(project.InsertEvent(refused));
  EXPECT_EQ(freed, 0);
  delete refused;
  EXPECT_EQ(freed, 1);

  // AddEvent at a taken time frees the old event and keeps the new one.
  auto *replacement = TrackedEvent(&freed, "d.jpg");
  project.AddEvent(200, replacement);
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(project.EventAtTime(200), replacement);
  EXPECT_EQ(project.Count(), 3);

  project.RemoveEvent(999); // nothing there
  EXPECT_EQ(project.Count(), 3);
  project.RemoveEvent(100);
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(project.Count(), 2);
}

TEST(ProjectEvents, MoveEvent) {
  tProjectC project;
  project.Clear();
  int freed = 0;
  tEventC *a = TrackedEvent(&freed, "a.jpg");
  project.AddEvent(100, a);
  project.AddEvent(500, TrackedEvent(&freed, "b.jpg"));

  project.MoveEvent(200, 300); // no event there
  project.MoveEvent(100, 100);
  EXPECT_EQ(project.Count(), 2);
  EXPECT_EQ(freed, 0);

  project.MoveEvent(100, 700);
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(project.EventAtTime(700), a);
  EXPECT_EQ(a->fTime, 700);
  EXPECT_EQ(project.TimeAt(0), 500);

  // Onto an occupied time: the event that was there is freed.
  project.MoveEvent(700, 500);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(project.Count(), 1);
  EXPECT_EQ(project.EventAtTime(500), a);
}

TEST(ProjectEvents, TakeEventsMovesWithoutFreeing) {
  tProjectC project;
  project.Clear();
  int freed = 0;
  for (int t : {300, 100, 200})
    project.AddEvent(t, TrackedEvent(&freed));
  tIntegerListC<tEventC *> taken;
  project.TakeEvents(taken);
  EXPECT_EQ(project.Count(), 0);
  EXPECT_EQ(freed, 0);
  ASSERT_EQ(taken.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    tEventC *event = taken.Values(i);
    EXPECT_EQ(event->fTime, (i + 1) * 100);
    EXPECT_TRUE(project.InsertEvent(event));
  }
  EXPECT_EQ(project.Count(), 3);
}

// Ids are the handles that menus and prompts keep: each event the project
// takes gets a new one, and FindEvent forgets an event on every way the
// project frees it (or lends it out).
TEST(ProjectEvents, EventIdsAreUniqueAndFindEventForgetsFreedEvents) {
  tProjectC project;
  project.Clear();
  int freed = 0;
  QSet<int> given;
  const auto take = [&](tEventC *rEvent) {
    EXPECT_GT(rEvent->Id(), 0);
    EXPECT_FALSE(given.contains(rEvent->Id())) << rEvent->Id();
    given.insert(rEvent->Id());
    EXPECT_EQ(project.FindEvent(rEvent->Id()), rEvent);
    return rEvent->Id();
  };
  tEventC *a = TrackedEvent(&freed, "a.jpg");
  EXPECT_EQ(a->Id(), 0); // none before the project takes it
  project.AddEvent(100, a);
  const int aId = take(a);
  tEventC *b = TrackedEvent(&freed, "b.jpg");
  project.AddEvent(200, b);
  const int bId = take(b);
  tEventC *c = TrackedEvent(&freed, "c.jpg");
  c->fTime = 300;
  ASSERT_TRUE(project.InsertEvent(c));
  const int cId = take(c);
  std::vector<std::unique_ptr<tEventC>> batch;
  batch.emplace_back(TrackedEvent(&freed, "d.jpg"))->fTime = 400;
  batch.emplace_back(TrackedEvent(&freed, "refused.jpg"))->fTime = 300;
  tEventC *d = batch.front().get();
  project.InsertEvents(std::move(batch));
  EXPECT_EQ(freed, 1); // the refused one
  const int dId = take(d);
  EXPECT_EQ(project.FindEvent(0), nullptr);
  EXPECT_EQ(project.FindEvent(-1), nullptr);

  project.RemoveEvent(100);
  EXPECT_EQ(project.FindEvent(aId), nullptr);
  tEventC *b2 = TrackedEvent(&freed, "b2.jpg");
  project.AddEvent(200, b2); // replaces b
  EXPECT_EQ(project.FindEvent(bId), nullptr);
  const int b2Id = take(b2);
  project.MoveEvent(300, 400); // c onto d, which is freed; c keeps its id
  EXPECT_EQ(project.FindEvent(dId), nullptr);
  EXPECT_EQ(project.FindEvent(cId), c);
  EXPECT_EQ(freed, 4);

  // Lent out and put back (the photo distribution): gone meanwhile, then
  // found again under the same id.
  tIntegerListC<tEventC *> taken;
  project.TakeEvents(taken);
  EXPECT_EQ(project.FindEvent(cId), nullptr);
  EXPECT_EQ(project.FindEvent(b2Id), nullptr);
  for (int i = 0; i < taken.Count(); ++i)
    ASSERT_TRUE(project.InsertEvent(taken.Values(i)));
  EXPECT_EQ(project.FindEvent(cId), c);
  EXPECT_EQ(c->Id(), cId);
  EXPECT_EQ(project.FindEvent(b2Id), b2);

  // An event that comes from another project gets an id of this one.
  tProjectC other;
  other.Clear();
  tEventC *e = TrackedEvent(&freed, "e.jpg");
  other.AddEvent(100, e);
  const int otherId = e->Id();
  tIntegerListC<tEventC *> lent;
  other.TakeEvents(lent);
  project.AddEvent(100, e);
  take(e);
  EXPECT_EQ(other.FindEvent(otherId), nullptr);

  project.Clear();
  for (const int id : given)
    EXPECT_EQ(project.FindEvent(id), nullptr) << id;
  // Ids are never given again, not even after Clear.
  tEventC *f = TrackedEvent(&freed, "f.jpg");
  project.AddEvent(100, f);
  take(f);
}

TEST(ProjectEvents, NotificationsAndSampleTimes) {
  tProjectC project;
  QStringList order;
  QObject::connect(&project, &tProjectC::OnRepaint, [&] { order << "repaint"; });
  QObject::connect(&project, &tProjectC::OnChange, [&] { order << "change"; });
  project.Changed();
  project.ContentChanged();
  EXPECT_EQ(order, QStringList({"repaint", "change", "change"}));

  EXPECT_EQ(project.TimeToSample(1000), 0); // no music yet
  tFixedRateC rate(44100);
  project.fSoundBuffer = &rate;
  EXPECT_EQ(project.TimeToSample(1000), 44100);
  EXPECT_EQ(project.TimeToSample(10), 441);
  // Past 2^31 samples: 64-bit, never negative.
  EXPECT_EQ(project.TimeToSample(50000000), 2205000000LL);
  EXPECT_EQ(project.TimeToSample(1), 44);
  tFixedRateC odd(1500);
  project.fSoundBuffer = &odd;
  EXPECT_EQ(project.TimeToSample(1), 2); // 1.5 rounds to even
  EXPECT_EQ(project.TimeToSample(3), 4); // 4.5 rounds to even
}

TEST(ProjectEvents, EventOwnsItsKindsAndKeepsTheirBackReference) {
  int freed = 0;
  auto event = std::make_unique<tEventC>();
  EXPECT_TRUE(event->fNew);
  EXPECT_EQ(event->fRotate, 0);
  EXPECT_FALSE(event->fLoaded);
  event->SetEffect(std::make_unique<tTrackedEffectC>(&freed));
  EXPECT_EQ(event->Effect()->fEvent, event.get());
  event->SetEffect(std::make_unique<tTrackedEffectC>(&freed));
  EXPECT_EQ(freed, 1);
  event->SetEffect(nullptr);
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(event->Effect(), nullptr);
  event->SetEffect(std::make_unique<tTrackedEffectC>(&freed));
  event.reset();
  EXPECT_EQ(freed, 3);
}

TEST(ProjectEvents, RotateCyclesAndAsksForARepaint) {
  tProjectC project;
  auto *event = new tEventC;
  event->fFileName = "/nowhere/a.jpg";
  project.AddEvent(0, event);
  int changes = 0;
  QObject::connect(&project, &tProjectC::OnChange, [&] { ++changes; });
  for (int expected : {1, 2, 3, 0}) {
    event->Rotate();
    EXPECT_EQ(event->fRotate, expected);
  }
  EXPECT_EQ(changes, 4);
  event->fRotate = -1; // as a file may hold it
  event->Rotate();
  EXPECT_EQ(event->fRotate, 1);
  EXPECT_EQ(event->PhotoWidth(), -1); // not loaded
  EXPECT_EQ(event->PhotoHeight(), -1);
}
