// The kinds registry with small kinds of the test's own, registered out of
// alphabetical order.

#include "project/kinds/KindRegistry.h"

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

namespace {
// A producer that shows one flat colour; enough to see which kind made it.
class tFlatProducerC : public IFrameProducer {
public:
  tFlatProducerC(int rStart, int rStop, QRgb rColour)
      : fStart(rStart), fStop(rStop), fColour(rColour) {}
  int GetStartTime() const override { return fStart; }
  int GetStopTime() const override { return fStop; }
  // Ignores the time and fills the whole bitmap, so one pixel is enough to identify the producer's
  // colour.
  void GetFrame(int, QImage &rBitmap) const override { rBitmap.fill(fColour); }
  int fStart, fStop;
  QRgb fColour;
};

// Instances constructed minus instances destroyed. Clone builds through the counting constructor
// as well, so the balance holds for clones.
int gLiveTransitions = 0;

class tTestTransitionC : public tTransitionC {
public:
  tTestTransitionC(QString rType, int rPreset) : fType(std::move(rType)), fPreset(rPreset) {
    ++gLiveTransitions;
  }
  ~tTestTransitionC() override { --gLiveTransitions; }
  QString TypeName() const override { return fType; }
  QString DisplayName() const override { return fType.toUpper(); }
  void WriteXml(QString &, int) const override {}
  void ReadXml(const QDomElement &) override {}
  std::unique_ptr<tTransitionC> Clone() const override {
    return std::make_unique<tTestTransitionC>(fType, fPreset);
  }
  // The producer gets its times and colour by value and keeps no link to this transition, which
  // may therefore be destroyed first. The preset becomes the red channel: preset 0 shows black.
  // Size, neighbouring producers and the flag are ignored.
  IFrameProducerP CreateProducer(int rStart, int rStop, int, int, IFrameProducerP, IFrameProducerP,
                                 bool) const override {
    return std::make_shared<tFlatProducerC>(rStart, rStop, qRgb(fPreset, 0, 0));
  }
  // Writes only the length; the other reference argument keeps the caller's value.
  void FitTiming(int, int, int &, int &rLength) const override { rLength = 0; }
  QString fType;
  int fPreset;
};

// Keeps the size and preset it was built with, so a test can read back what the registry passed
// on. It never yields a producer.
class tTestEffectC : public tEffectC {
public:
  tTestEffectC(int rWidth, int rHeight, int rPreset)
      : fWidth(rWidth), fHeight(rHeight), fPreset(rPreset) {}
  QString TypeName() const override { return "ken_burns"; }
  QString DisplayName() const override { return "Test effect"; }
  void WriteXml(QString &, int) const override {}
  void ReadXml(const QDomElement &) override {}
  std::unique_ptr<tEffectC> Clone() const override {
    return std::make_unique<tTestEffectC>(fWidth, fHeight, fPreset);
  }
  IFrameProducerP CreateProducer(int, int, int, int, const QImage &, bool) const override {
    return nullptr;
  }
  int fWidth, fHeight, fPreset;
};

class tTestOverlayC : public tOverlayC {
public:
  QString TypeName() const override { return "text_overlay"; }
  QString DisplayName() const override { return "Test overlay"; }
  void WriteXml(QString &, int) const override {}
  void ReadXml(const QDomElement &) override {}
  std::unique_ptr<tOverlayC> Clone() const override { return std::make_unique<tTestOverlayC>(); }
  // Returns the producer underneath unchanged, so this overlay adds nothing to the picture.
  IFrameProducerP CreateProducer(int, int, int, int, IFrameProducerP rUnder, bool) const override {
    return rUnder;
  }
};

// The name used for registration and the name an instance reports are separate, so a padded name
// can be registered while the instances still report the plain one. Both creators capture the type
// by copy, because they are called long after this function has returned. The plain creator gives
// preset 0.
tTransitionClassR TransitionClass(const QString &rRegisteredAs, const QString &rType,
                                  QStringList rPresets) {
  tTransitionClassR r;
  r.fTypeName = rRegisteredAs;
  r.fDisplayName = rType.toUpper();
  r.fPresets = std::move(rPresets);
  r.fCreate = [rType] { return std::make_unique<tTestTransitionC>(rType, 0); };
  r.fCreatePreset = [rType](int rPreset) {
    return std::make_unique<tTestTransitionC>(rType, rPreset);
  };
  return r;
}

// Registered once for the whole executable, in an order that is not the
// alphabetical one; one name carries blanks that registration trims.
class RegistryEnvironment : public ::testing::Environment {
public:
  // Sorted by name, the kinds become alpha_dissolve 0, Shape_transition 1 and spin_transition 2,
  // whatever the order of the calls. The tests below rely on these indexes and on the preset
  // counts 1, 6 and 1.
  void SetUp() override {
    RegisterTransition(TransitionClass("spin_transition", "spin_transition", {"Zoom"}));
    RegisterTransition(TransitionClass("  Shape_transition\t", "Shape_transition",
                                       {"Circle", "Star", "Heart", "Flower", "Cat", "Dog"}));
    RegisterTransition(TransitionClass("alpha_dissolve", "alpha_dissolve", {"Dissolve"}));
    tEffectClassR effect;
    effect.fTypeName = "ken_burns";
    effect.fDisplayName = "Crop, Zoom and Pan";
    effect.fPresets = {"Pan", "Zoom", "Crop", "Random", "New Random"};
    // The plain creator passes -1, which no preset index uses, so an effect made without a preset
    // can be told from one made with preset 0.
    effect.fCreate = [](int w, int h) { return std::make_unique<tTestEffectC>(w, h, -1); };
    effect.fCreatePreset = [](int p, int w, int h) {
      return std::make_unique<tTestEffectC>(w, h, p);
    };
    RegisterEffect(effect);
    tOverlayClassR overlay;
    overlay.fTypeName = "text_overlay";
    overlay.fDisplayName = "Text";
    overlay.fCreate = [] { return std::make_unique<tTestOverlayC>(); };
    RegisterOverlay(overlay);
  }
};
// GoogleTest takes ownership of the environment and runs its SetUp once, before the first test.
// Registration thus happens inside the test run and not while static objects are still being
// initialised.
const auto *gEnvironment = ::testing::AddGlobalTestEnvironment(new RegistryEnvironment);
} // namespace

TEST(KindRegistry, FamilyIndexFollowsTypeNamesIgnoringCase) {
  // An exact count: one more transition registered anywhere in this executable would fail here and
  // could shift the indexes used below. It also guards the dereferences that follow.
  ASSERT_EQ(TransitionCount(), 3);
  EXPECT_EQ(TransitionClassAt(0)->fTypeName, "alpha_dissolve");
  EXPECT_EQ(TransitionClassAt(1)->fTypeName, "Shape_transition");
  EXPECT_EQ(TransitionClassAt(2)->fTypeName, "spin_transition");
  EXPECT_EQ(TransitionClassAt(3), nullptr);
  EXPECT_EQ(TransitionClassAt(-1), nullptr);
  EXPECT_EQ(EffectCount(), 1);
  EXPECT_EQ(EffectClassAt(0)->fDisplayName, "Crop, Zoom and Pan");
  EXPECT_EQ(OverlayCount(), 1);
  EXPECT_EQ(OverlayClassAt(0)->fDisplayName, "Text");

  // A code is the kind's index times 65536 plus the preset: 1 * 65536 + 1 is 65537. Because the
  // index follows the sorted names, a new kind that sorts earlier changes the codes of those after
  // it.
  EXPECT_EQ(ChoiceCode(1, 1), 65537);  // the star shape
  EXPECT_EQ(ChoiceCode(2, 0), 131072); // the spin
  EXPECT_EQ(ChoiceCode(0, 0), 0);
  // Index -1 gives -1, the code for no choice, and not -65536 as the multiplication would.
  EXPECT_EQ(ChoiceCode(-1, 0), -1);
}

TEST(KindRegistry, LookupsFoldAsciiCaseButAreNotTrimmed) {
  // Comparing addresses shows that a lookup by name and one by index reach the same record, not
  // equal copies.
  EXPECT_EQ(FindTransitionClass("ALPHA_DISSOLVE"), TransitionClassAt(0));
  EXPECT_EQ(FindTransitionClass("alpha_dissolve"), TransitionClassAt(0));
  EXPECT_EQ(FindTransitionClass(" alpha_dissolve"), nullptr);
  EXPECT_EQ(FindTransitionClass("alpha_dissolve "), nullptr);
  // The key was trimmed when registered.
  EXPECT_EQ(FindTransitionClass("shape_TRANSITION"), TransitionClassAt(1));
  // Even the exact text given at registration fails, since only the stored key was trimmed.
  EXPECT_EQ(FindTransitionClass("  Shape_transition\t"), nullptr);
  EXPECT_EQ(FindTransitionClass(""), nullptr);
  // Only a-z fold: a dotless capital I is not an i.
  EXPECT_EQ(FindTransitionClass(QString::fromUtf8("SPİN_TRANSITION")), nullptr);
  EXPECT_NE(FindEffectClass("Ken_Burns"), nullptr);
  // Each family is searched on its own: a transition's name is unknown among effects, and an
  // effect's among overlays.
  EXPECT_EQ(FindEffectClass("alpha_dissolve"), nullptr);
  EXPECT_NE(FindOverlayClass("TEXT_OVERLAY"), nullptr);
  EXPECT_EQ(FindOverlayClass("ken_burns"), nullptr);
}

TEST(KindRegistry, CreatesFromChoiceCodes) {
  auto star = CreateTransitionFromChoice(65537);
  ASSERT_TRUE(star);
  EXPECT_EQ(star->TypeName(), "Shape_transition");
  // The cast holds because each transition kind registered in this executable creates this class.
  EXPECT_EQ(static_cast<tTestTransitionC *>(star.get())->fPreset, 1);

  auto spin = CreateTransitionFromChoice(131072);
  ASSERT_TRUE(spin);
  EXPECT_EQ(spin->TypeName(), "spin_transition");

  // Code 4 is kind 0 with preset 4, the last of the five. The width and height travel through the
  // registry to the creator.
  auto effect = CreateEffectFromChoice(4, 1024, 768);
  ASSERT_TRUE(effect);
  const auto *test = static_cast<tTestEffectC *>(effect.get());
  EXPECT_EQ(test->fPreset, 4);
  EXPECT_EQ(test->fWidth, 1024);
  EXPECT_EQ(test->fHeight, 768);

  // None, and codes that name no kind or preset (an option from another
  // version of the program), give nothing.
  for (int code : {-1, 3 * 65536, 65536 + 6, 5, -65536})
    EXPECT_FALSE(CreateTransitionFromChoice(code)) << code;
  // There is one effect kind, so 65536, which means kind 1, names nothing; 5 is one past the last
  // preset of kind 0.
  for (int code : {-1, 65536, 5})
    EXPECT_FALSE(CreateEffectFromChoice(code, 10, 10)) << code;
}

TEST(KindRegistry, TransitionProducerOutlivesItsInstance) {
  // Taken as a starting point, so the check compares a difference and does not depend on what
  // other tests have left alive.
  const int before = gLiveTransitions;
  IFrameProducerP producer =
      CreateTransitionProducer("ALPHA_dissolve", 100, 900, 64, 48, nullptr, nullptr, true);
  ASSERT_TRUE(producer);
  EXPECT_EQ(gLiveTransitions, before); // the instance was freed at once
  EXPECT_EQ(producer->GetStartTime(), 100);
  EXPECT_EQ(producer->GetStopTime(), 900);
  QImage frame(4, 4, QImage::Format_RGB32);
  producer->GetFrame(500, frame);
  // Black is the colour of preset 0, which the plain creator sets: a producer requested by type
  // name carries no preset choice.
  EXPECT_EQ(frame.pixel(0, 0), qRgb(0, 0, 0));

  // An unknown name gives a null producer, and a leading blank is enough to make a name unknown.
  EXPECT_EQ(CreateTransitionProducer("no_such_kind", 0, 1, 64, 48, nullptr, nullptr, false),
            nullptr);
  EXPECT_EQ(CreateTransitionProducer(" alpha_dissolve", 0, 1, 64, 48, nullptr, nullptr, false),
            nullptr);
}
