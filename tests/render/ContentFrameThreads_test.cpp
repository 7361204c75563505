// The encoder renders frames on several threads at once: every kind must
// give, frame for frame, what one thread alone gives (run under
// ThreadSanitizer by the test script).

#include "render/content/BuildContent.h"
#include "render/content/Content.h"
#include "render/content/ContentMediaProvider.h"
#include "render/content/Overlays.h"
#include "render/kinds/ShapeTransition.h"
#include "render/kinds/TextOverlay.h"
#include "support/ProjectFixture.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

// Qt splits large image work over its own thread pool, which
// ThreadSanitizer cannot follow (Qt is not built with it); our own code
// stays checked.
extern "C" const char *__tsan_default_suppressions() {
  return "race:libQt6Gui.so\nrace:libQt6Core.so\n";
}
// Fontconfig keeps a small per-thread state that it never frees when text is
// drawn on a thread other than the application's.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

TEST(ContentFrameThreads, EveryKindRenderedOnSeveralThreadsMatchesOneThread) {
  tProjectFixtureC fx(8000, 2, 11);
  const tEffectClassR *kenBurns = FindEffectClass("ken_burns");
  const tOverlayClassR *text = FindOverlayClass("text_overlay");
  ASSERT_TRUE(kenBurns && text);
  const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200),
                          qRgb(220, 200, 40), qRgb(40, 200, 220)};
  const char *joins[] = {nullptr, "alpha_dissolve", "spin_transition", "Shape_transition",
                         "alpha_dissolve"};
  std::vector<tEventC *> events;
  for (int i = 0; i < 5; ++i)
    events.push_back(fx.AddPhoto(i * 2000, colours[i], 480 + 40 * i, 360 - 20 * i));
  ASSERT_TRUE(fx.WaitLoaded());
  for (int i = 0; i < 5; ++i) {
    events[i]->SetEffect(kenBurns->fCreate(480 + 40 * i, 360 - 20 * i));
    if (joins[i])
      events[i]->SetTransition(tProjectFixtureC::Transition(joins[i]));
    if (i % 2 == 0) {
      auto caption = text->fCreate();
      static_cast<tTextOverlayC *>(caption.get())->fText = QString("caption %1").arg(i);
      events[i]->SetOverlay(std::move(caption));
    }
  }
  if (auto *shape = dynamic_cast<tShapeTransitionC *>(events[3]->Transition()))
    shape->fShape = 2;
  fx.fProject.fFadeIn = fx.fProject.fFadeOut = true;
  const auto content = BuildContent(fx.fProject, *fx.fSound.Buffer(), eMedium, 0, 10000);
  // Fade in, the four joins and fade out.
  ASSERT_EQ(content->Transitions().Count(), 6);
  const tContentMediaProviderC provider(*content,
                                        OverlayImage(content->Width(), content->Height()));

  std::vector<int> times;
  for (int t = 0; t <= 10000; t += 125)
    times.push_back(t);
  std::vector<QImage> alone(times.size());
  QImage frame;
  for (std::size_t i = 0; i < times.size(); ++i) {
    provider.GetFrame(times[i], frame);
    alone[i] = frame.copy();
  }

  // Three threads, each with its own reused bitmap, as the encoder's
  // workers take every third frame.
  constexpr int cThreads = 3;
  std::vector<QImage> together(times.size());
  std::vector<std::thread> workers;
  for (int w = 0; w < cThreads; ++w)
    workers.emplace_back([&, w] {
      QImage bitmap;
      for (std::size_t i = std::size_t(w); i < times.size(); i += cThreads) {
        provider.GetFrame(times[i], bitmap);
        together[i] = bitmap.copy();
      }
    });
  for (std::thread &worker : workers)
    worker.join();
  for (std::size_t i = 0; i < times.size(); ++i)
    EXPECT_EQ(together[i], alone[i]) << "at " << times[i] << " ms";
}
