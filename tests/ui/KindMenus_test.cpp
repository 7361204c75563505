// The kinds' menus on a real project: what each menu shows for an event
// with or without each kind, what its items do to the event, and how often
// the project hears of it.

#include "KindTestSupport.h"

#include "render/kinds/AlphaTransition.h"
#include "render/kinds/KenBurnsEffect.h"
#include "render/kinds/ShapeTransition.h"
#include "render/kinds/SpinTransition.h"
#include "render/kinds/TextOverlay.h"
#include "ui/kinds/KindMenus.h"
#include "ui/kinds/RegisterKindUi.h"
#include "ui/kinds/TextPrompt.h"

#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>

using namespace kindtest;
using ui::tKindFamilyE;

namespace {
// Runs the menus of effects, transitions and text overlays against events of a real project. A
// typical test puts an event into a known state with the Give helpers, builds a menu for it
// through the ui functions, finds an item by its caption path and triggers it. It then compares
// the menu's text dump, the event's kind objects and the fixture's counter fChanges with what is
// expected. The counter runs on through a test, so tests set it to zero before the click they want
// to measure. The last two tests drop the photo while its menus or its text prompt are still in
// use.
tKenBurnsEffectC *KenBurns(const tEventC *rEvent) {
  return dynamic_cast<tKenBurnsEffectC *>(rEvent->Effect());
}
// The cast gives null both for an event without a transition and for one holding another kind.
// Checks on a newly made spin therefore assert the pointer first and read its fields afterwards.
tSpinTransitionC *Spin(const tEventC *rEvent) {
  return dynamic_cast<tSpinTransitionC *>(rEvent->Transition());
}
tShapeTransitionC *Shape(const tEventC *rEvent) {
  return dynamic_cast<tShapeTransitionC *>(rEvent->Transition());
}
tTextOverlayC *Text(const tEventC *rEvent) {
  return dynamic_cast<tTextOverlayC *>(rEvent->Overlay());
}

// Event set-ups. Every Ken Burns effect starts with a descriptor, so that
// a change can be seen to drop it.
void GiveKenBurns(tEventC *rEvent, int rDirection, int rZoom, bool rRandom) {
  // The effect is built for the size of the event's own photo, the same rule the tests demand of
  // effects made by the menu.
  auto effect = std::make_unique<tKenBurnsEffectC>(rEvent->PhotoWidth(), rEvent->PhotoHeight());
  // Directions 0 to 3 pan right, left, down and up; 4 crops left, 5 top, 6 centre and 7 right. The
  // menu has no entry for 5, so from there on item number and direction differ by one: "5 Crop
  // Center" stands for direction 6 and "6 Crop Right" for 7.
  effect->fDirection = quint8(rDirection);
  // Zoom 0 is "No Zoom", 1 is "Zoom In" and 2 is "Zoom Out", shown as items 8, 9 and 10.
  effect->fZoom = quint8(rZoom);
  effect->fRandom = rRandom;
  // The numbers in the descriptor don't matter here, since the tests look just at whether the
  // effect still has one.
  effect->SetDescriptor(std::make_shared<tDescriptorC>(tDescriptorC{1, 2, 0.7, 3, 4, 0.8}));
  rEvent->SetEffect(std::move(effect));
}
// Mind the order of the arguments: zoom comes before direction. GiveSpin(e, 1, 2) is a clockwise
// spin that zooms out.
void GiveSpin(tEventC *rEvent, int rZoom, int rDirection) {
  auto spin = std::make_unique<tSpinTransitionC>();
  spin->fZoom = std::uint8_t(rZoom);
  // Direction 0 is no spin, 1 counter-clockwise and 2 clockwise, the reverse of the menu's order:
  // item number 3 minus the direction gives the entry, so 2 marks "1 Spin Clockwise". Zoom 0 is in
  // and 1 is out.
  spin->fDirection = std::uint8_t(rDirection);
  rEvent->SetTransition(std::move(spin));
}
void GiveShape(tEventC *rEvent, int rShape, int rDirection) {
  auto shape = std::make_unique<tShapeTransitionC>();
  // Shapes count from 0 and their menu items from 1, so shape 4 is "5 Cat". Direction 0 is "8 In"
  // and 1 is "9 Out".
  shape->fShape = std::uint8_t(rShape);
  shape->fDirection = std::uint8_t(rDirection);
  rEvent->SetTransition(std::move(shape));
}
void GiveText(tEventC *rEvent, int rPosition, int rSize, const QString &rText) {
  auto text = std::make_unique<tTextOverlayC>();
  // Position counts from the bottom up, the menu from the top down: 0 is bottom, 1 middle and 2
  // top, so position 2 marks "0 Align Top".
  text->fPosition = quint8(rPosition);
  // Size 0 is the medium font, not the small one; 1 is small and 2 is large. A new overlay with
  // size 0 thus starts out medium.
  text->fSize = quint8(rSize);
  text->fText = rText;
  rEvent->SetOverlay(std::move(text));
}

// Fixture for the menu tests: it adds the registration of the kinds' menus to the project fixture,
// and two helpers that build a menu, click one item and throw the menu away.
class KindMenus : public tKindProjectF {
protected:
  // Runs before each test, so one process may register the built-in kinds several times. The dumps
  // below still expect every kind listed once.
  void SetUp() override {
    registerBuiltinKindUi();
    tKindProjectF::SetUp();
  }

  // Builds the photo pop-up's kind submenus afresh (as every opening does)
  // and triggers the item at rPath.
  void ClickPhotoMenu(tEventC *rEvent, const QStringList &rPath, const tKindMenuEnvR &rEnv = {}) {
    QMenu menu;
    ui::BuildPhotoKindMenus(tEventRefR::Of(rEvent), &menu, rEnv);
    // The path holds captions without numbers or marks, one for each menu level, such as Effects,
    // then "Crop, Zoom and Pan", then "Pan Left".
    QAction *item = Item(&menu, rPath);
    // A fatal assertion returns from the function it stands in, which is why both click helpers
    // return void. The joined path tells which item was not found.
    ASSERT_NE(item, nullptr) << rPath.join(" > ").toStdString();
    // The item's handler has finished when trigger() returns, including a text prompt it may have
    // opened. The callers can check the event at once, and the local menu outlives the handler.
    item->trigger();
  }
  // The choice menu is flat, so a single caption finds the item, where the photo menu needs a path
  // through its submenus.
  void ClickChoiceMenu(tKindFamilyE rFamily, tEventC *rEvent, const QString &rCaption) {
    QMenu menu;
    ui::BuildKindChoiceMenu(rFamily, tEventRefR::Of(rEvent), &menu);
    QAction *item = Item(&menu, {rCaption});
    ASSERT_NE(item, nullptr) << rCaption.toStdString();
    item->trigger();
  }
};
} // namespace

TEST_F(KindMenus, EachKindsSubmenuShowsTheEventsSettings) {
  // A dumped line is an optional "[x]" for a checked item, the item's number and its caption; "-"
  // stands for a separator. Separators use up a number here, so the zoom entries begin at 8.
  const QStringList kenBurnsPlain = {"0 Pan Right", "1 Pan Left",    "2 Pan Down",   "3 Pan Up",
                                     "4 Crop Left", "5 Crop Center", "6 Crop Right", "7 -",
                                     "8 No Zoom",   "9 Zoom In",     "10 Zoom Out",  "11 -",
                                     "12 Random"};
  // A row names a kind, a set-up for the event and the expected submenu. For example GiveText(e,
  // 2, 2, "Hello") must check "0 Align Top", "6 Large Font" and "8 Enter Text...", the last
  // because the text isn't empty.
  const struct {
    const char *fName;
    const char *fTypeName;
    std::function<void(tEventC *)> fSetUp;
    // Whether the submenu's own entry in its parent is checked, that is, whether the event holds
    // this kind at the moment. A spin on the event leaves the shape entry unchecked, and the other
    // way round.
    bool fParentChecked;
    QStringList fItems;
  } cases[] = {
      {"ken burns, no effect", "ken_burns", [](tEventC *) {}, false, kenBurnsPlain},
      {"ken burns, crop centre zooming in",
       "ken_burns",
       [](tEventC *e) { GiveKenBurns(e, 6, 1, false); },
       true,
       {"0 Pan Right", "1 Pan Left", "2 Pan Down", "3 Pan Up", "4 Crop Left", "[x] 5 Crop Center",
        "6 Crop Right", "7 -", "8 No Zoom", "[x] 9 Zoom In", "10 Zoom Out", "11 -", "12 Random"}},
      // A random movement checks only "Random", whatever its direction and zoom.
      {"ken burns, random",
       "ken_burns",
       [](tEventC *e) { GiveKenBurns(e, 0, 2, true); },
       true,
       {"0 Pan Right", "1 Pan Left", "2 Pan Down", "3 Pan Up", "4 Crop Left", "5 Crop Center",
        "6 Crop Right", "7 -", "8 No Zoom", "9 Zoom In", "10 Zoom Out", "11 -", "[x] 12 Random"}},
      {"ken burns, crop top has no entry of its own",
       "ken_burns",
       [](tEventC *e) { GiveKenBurns(e, 5, 0, false); },
       true,
       {"0 Pan Right", "1 Pan Left", "2 Pan Down", "3 Pan Up", "4 Crop Left", "5 Crop Center",
        "6 Crop Right", "7 -", "[x] 8 No Zoom", "9 Zoom In", "10 Zoom Out", "11 -", "12 Random"}},
      {"spin, new",
       "spin_transition",
       [](tEventC *e) { GiveSpin(e, 0, 0); },
       true,
       {"1 Spin Clockwise", "2 Spin Counter-clockwise", "[x] 3 No Spin", "4 -", "[x] 5 Zoom in",
        "6 Zoom out"}},
      {"spin, clockwise zooming out",
       "spin_transition",
       [](tEventC *e) { GiveSpin(e, 1, 2); },
       true,
       {"[x] 1 Spin Clockwise", "2 Spin Counter-clockwise", "3 No Spin", "4 -", "5 Zoom in",
        "[x] 6 Zoom out"}},
      {"spin, event holds a shape",
       "spin_transition",
       [](tEventC *e) { GiveShape(e, 0, 0); },
       false,
       {"1 Spin Clockwise", "2 Spin Counter-clockwise", "3 No Spin", "4 -", "5 Zoom in",
        "6 Zoom out"}},
      {"shape, cat closing",
       "Shape_transition",
       [](tEventC *e) { GiveShape(e, 4, 1); },
       true,
       {"1 Circle", "2 Star", "3 Heart", "4 Flower", "[x] 5 Cat", "6 Dog", "7 -", "8 In",
        "[x] 9 Out"}},
      {"shape, event holds a spin",
       "Shape_transition",
       [](tEventC *e) { GiveSpin(e, 0, 0); },
       false,
       {"1 Circle", "2 Star", "3 Heart", "4 Flower", "5 Cat", "6 Dog", "7 -", "8 In", "9 Out"}},
      {"text, large at the top",
       "text_overlay",
       [](tEventC *e) { GiveText(e, 2, 2, "Hello"); },
       true,
       {"[x] 0 Align Top", "1 Align Middle", "2 Align Bottom", "3 -", "4 Small Font",
        "5 Medium Font", "[x] 6 Large Font", "7 -", "[x] 8 Enter Text..."}},
      {"text, small at the bottom without text",
       "text_overlay",
       [](tEventC *e) { GiveText(e, 0, 1, ""); },
       true,
       {"0 Align Top", "1 Align Middle", "[x] 2 Align Bottom", "3 -", "[x] 4 Small Font",
        "5 Medium Font", "6 Large Font", "7 -", "8 Enter Text..."}},
      {"text, no overlay",
       "text_overlay",
       [](tEventC *) {},
       false,
       {"0 Align Top", "1 Align Middle", "2 Align Bottom", "3 -", "4 Small Font", "5 Medium Font",
        "6 Large Font", "7 -", "8 Enter Text..."}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    tEventC *event = Wide();
    // Clears what the previous case left behind. Without this the "no effect" and "no overlay"
    // rows would depend on the order of the table.
    event->SetEffect(nullptr);
    event->SetTransition(nullptr);
    event->SetOverlay(nullptr);
    c.fSetUp(event);
    QMenu menu;
    const tKindUiR *kind = ui::FindKindUi(c.fTypeName);
    ASSERT_NE(kind, nullptr);
    // Calls the kind's own builder directly, without the family menus around it. The returned item
    // is the entry in the parent menu, and its menu() holds the settings. The environment is empty
    // because nothing is clicked.
    QAction *item = kind->fBuildMenu(tEventRefR::Of(event), &menu, {});
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->menu(), nullptr);
    EXPECT_EQ(item->isChecked(), c.fParentChecked);
    EXPECT_EQ(Dump(item->menu()), c.fItems);
  }
  // Holds over the whole table: neither setting up the events nor building and reading the menus
  // may count as a change.
  EXPECT_EQ(fChanges, 0);
}

// Checks the three levels of the photo menu. Dissolve has no settings and is a plain item, while
// Shape and Zoom open submenus; "Zoom" is the caption of the spin transition.
TEST_F(KindMenus, PhotoMenuHasAFamilySubmenuEachWithItsKindsAndNone) {
  tEventC *event = Wide();
  GiveShape(event, 1, 0);
  GiveText(event, 0, 0, "x");
  QMenu menu;
  ui::BuildPhotoKindMenus(tEventRefR::Of(event), &menu);
  EXPECT_EQ(Dump(&menu), QStringList({"0 Effects >", "0 Transitions >", "0 Text >"}));
  // No effect is marked here, and "None" isn't marked either. The choice menus differ on this
  // point: they check "None" for an empty family.
  EXPECT_EQ(Dump(Item(&menu, {"Effects"})->menu()),
            QStringList({"0 Crop, Zoom and Pan >", "0 -", "-1 None"}));
  EXPECT_EQ(Dump(Item(&menu, {"Transitions"})->menu()),
            QStringList({"-1 Dissolve", "[x] 0 Shape >", "0 Zoom >", "0 -", "-1 None"}));
  EXPECT_EQ(Dump(Item(&menu, {"Text"})->menu()), QStringList({"[x] 0 Text >", "0 -", "-1 None"}));

  // Setting the spin replaces the shape, as an event holds one transition at a time. In the menu
  // built next the mark has to move from Shape to Zoom.
  GiveSpin(event, 0, 0);
  QMenu again;
  ui::BuildPhotoKindMenus(tEventRefR::Of(event), &again);
  EXPECT_EQ(Dump(Item(&again, {"Transitions"})->menu()),
            QStringList({"-1 Dissolve", "0 Shape >", "[x] 0 Zoom >", "0 -", "-1 None"}));
}

TEST_F(KindMenus, ChoiceMenusListTheKindsAndCheckNoneWhenTheFamilyIsEmpty) {
  // One row for each state of a family, with the full menu expected. Just one entry is checked per
  // row, "None" included, and the kinds are plain items because this menu offers no settings.
  const struct {
    const char *fName;
    tKindFamilyE fFamily;
    std::function<void(tEventC *)> fSetUp;
    QStringList fItems;
  } cases[] = {
      {"no effect",
       tKindFamilyE::eEffect,
       [](tEventC *) {},
       {"-1 Crop, Zoom and Pan", "0 -", "[x] -1 None"}},
      {"ken burns",
       tKindFamilyE::eEffect,
       [](tEventC *e) { GiveKenBurns(e, 0, 0, false); },
       {"[x] -1 Crop, Zoom and Pan", "0 -", "-1 None"}},
      {"no transition",
       tKindFamilyE::eTransition,
       [](tEventC *) {},
       {"-1 Dissolve", "-1 Shape", "-1 Zoom", "0 -", "[x] -1 None"}},
      {"spin",
       tKindFamilyE::eTransition,
       [](tEventC *e) { GiveSpin(e, 0, 0); },
       {"-1 Dissolve", "-1 Shape", "[x] -1 Zoom", "0 -", "-1 None"}},
      {"dissolve",
       tKindFamilyE::eTransition,
       [](tEventC *e) { e->SetTransition(std::make_unique<tAlphaTransitionC>()); },
       {"[x] -1 Dissolve", "-1 Shape", "-1 Zoom", "0 -", "-1 None"}},
      {"no text", tKindFamilyE::eOverlay, [](tEventC *) {}, {"-1 Text", "0 -", "[x] -1 None"}},
      {"text",
       tKindFamilyE::eOverlay,
       [](tEventC *e) { GiveText(e, 0, 0, ""); },
       {"[x] -1 Text", "0 -", "-1 None"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    tEventC *event = Wide();
    event->SetEffect(nullptr);
    event->SetTransition(nullptr);
    event->SetOverlay(nullptr);
    c.fSetUp(event);
    QMenu menu;
    ui::BuildKindChoiceMenu(c.fFamily, tEventRefR::Of(event), &menu);
    EXPECT_EQ(Dump(&menu), c.fItems);
  }
}

TEST_F(KindMenus, PhotoMenuItemsChangeTheEventAndNotifyOnce) {
  using tCheckF = std::function<void(const tEventC *, const tKindC *rBefore)>;
  // A row is a set-up, the path of the item to click, a check of the event afterwards and the
  // number of reports expected. The check also gets the kind object from before the click, so that
  // it can tell a changed object from a replaced one.
  const struct {
    const char *fName;
    std::function<void(tEventC *)> fSetUp;
    QStringList fPath;
    tCheckF fCheck;
    // Expected reports for one click: 1 when the event changes, 0 when the click asks for what is
    // already there, such as "None" without an effect or "Dissolve" on a dissolve.
    int fChanges;
  } cases[] = {
      {"a pan on a photo without effect",
       [](tEventC *) {},
       {"Effects", "Crop, Zoom and Pan", "Pan Left"},
       [](const tEventC *e, const tKindC *) {
         // The click has to create the effect, so the pointer is asserted before its fields are
         // read. The parts the click didn't name start at "No Zoom" and not random.
         ASSERT_NE(KenBurns(e), nullptr);
         EXPECT_EQ(KenBurns(e)->fDirection, 1);
         EXPECT_EQ(KenBurns(e)->fZoom, 0);
         EXPECT_FALSE(KenBurns(e)->fRandom);
         // Made for the event's photo.
         EXPECT_EQ(KenBurns(e)->fPhotoWidth, e->PhotoWidth());
         EXPECT_EQ(KenBurns(e)->fPhotoHeight, e->PhotoHeight());
       },
       1},
      {"a direction ends a random movement",
       [](tEventC *e) { GiveKenBurns(e, 0, 1, true); },
       {"Effects", "Crop, Zoom and Pan", "Crop Right"},
       [](const tEventC *e, const tKindC *rBefore) {
         EXPECT_EQ(e->Effect(), rBefore); // the same effect, changed
         // "Crop Right" is item 6 in the menu but direction 7 in the effect, because direction 5
         // has no entry. The zoom of 1 from the set-up must survive the click.
         EXPECT_EQ(KenBurns(e)->fDirection, 7);
         EXPECT_EQ(KenBurns(e)->fZoom, 1);
         EXPECT_FALSE(KenBurns(e)->fRandom);
         // The set-up gave the effect a descriptor. A changed setting must drop it, or the effect
         // would keep a movement that belongs to the old settings.
         EXPECT_EQ(KenBurns(e)->Descriptor(), nullptr);
       },
       1},
      {"a zoom ends a random movement",
       [](tEventC *e) { GiveKenBurns(e, 6, 0, true); },
       {"Effects", "Crop, Zoom and Pan", "Zoom Out"},
       [](const tEventC *e, const tKindC *) {
         EXPECT_EQ(KenBurns(e)->fZoom, 2);
         EXPECT_EQ(KenBurns(e)->fDirection, 6);
         EXPECT_FALSE(KenBurns(e)->fRandom);
         EXPECT_EQ(KenBurns(e)->Descriptor(), nullptr);
       },
       1},
      {"random switched on",
       [](tEventC *e) { GiveKenBurns(e, 3, 2, false); },
       {"Effects", "Crop, Zoom and Pan", "Random"},
       [](const tEventC *e, const tKindC *) {
         // "Random" sets just the flag. Direction 3 and zoom 2 stay stored, although the menu
         // leaves them unmarked while the flag is on.
         EXPECT_TRUE(KenBurns(e)->fRandom);
         EXPECT_EQ(KenBurns(e)->fDirection, 3);
         EXPECT_EQ(KenBurns(e)->fZoom, 2);
         EXPECT_EQ(KenBurns(e)->Descriptor(), nullptr);
       },
       1},
      {"random switched off",
       [](tEventC *e) { GiveKenBurns(e, 3, 2, true); },
       {"Effects", "Crop, Zoom and Pan", "Random"},
       [](const tEventC *e, const tKindC *) {
         // The same item works as a switch: clicked on a random effect it clears the flag, and the
         // descriptor goes in this direction too.
         EXPECT_FALSE(KenBurns(e)->fRandom);
         EXPECT_EQ(KenBurns(e)->Descriptor(), nullptr);
       },
       1},
      {"no effect",
       [](tEventC *e) { GiveKenBurns(e, 0, 0, false); },
       {"Effects", "None"},
       [](const tEventC *e, const tKindC *) { EXPECT_EQ(e->Effect(), nullptr); },
       1},
      {"no effect when there is none",
       [](tEventC *) {},
       {"Effects", "None"},
       [](const tEventC *e, const tKindC *) { EXPECT_EQ(e->Effect(), nullptr); },
       0},
      {"a dissolve replaces a spin",
       [](tEventC *e) { GiveSpin(e, 1, 1); },
       {"Transitions", "Dissolve"},
       [](const tEventC *e, const tKindC *) {
         EXPECT_NE(dynamic_cast<tAlphaTransitionC *>(e->Transition()), nullptr);
       },
       1},
      {"a dissolve on a dissolve",
       [](tEventC *e) { e->SetTransition(std::make_unique<tAlphaTransitionC>()); },
       {"Transitions", "Dissolve"},
       [](const tEventC *e, const tKindC *rBefore) { EXPECT_EQ(e->Transition(), rBefore); },
       0},
      {"a spin on a photo without transition",
       [](tEventC *) {},
       {"Transitions", "Zoom", "Spin Counter-clockwise"},
       [](const tEventC *e, const tKindC *) {
         // Choosing a spin direction on a photo without a transition makes the spin and sets
         // direction 1 in a single step, with one report. The zoom stays at 0, which is zooming
         // in.
         ASSERT_NE(Spin(e), nullptr);
         EXPECT_EQ(Spin(e)->fDirection, 1);
         EXPECT_EQ(Spin(e)->fZoom, 0);
       },
       1},
      {"spin entries",
       [](tEventC *e) { GiveSpin(e, 1, 2); },
       {"Transitions", "Zoom", "No Spin"},
       [](const tEventC *e, const tKindC *) {
         // Direction and zoom are separate groups of entries. "No Spin" takes the direction from 2
         // to 0 and must leave the zoom at 1; the next row checks the reverse.
         EXPECT_EQ(Spin(e)->fDirection, 0);
         EXPECT_EQ(Spin(e)->fZoom, 1);
       },
       1},
      {"spin zoom",
       [](tEventC *e) { GiveSpin(e, 1, 2); },
       {"Transitions", "Zoom", "Zoom in"},
       [](const tEventC *e, const tKindC *) {
         EXPECT_EQ(Spin(e)->fDirection, 2);
         EXPECT_EQ(Spin(e)->fZoom, 0);
       },
       1},
      {"a shape replaces a dissolve",
       [](tEventC *e) { e->SetTransition(std::make_unique<tAlphaTransitionC>()); },
       {"Transitions", "Shape", "Star"},
       [](const tEventC *e, const tKindC *) {
         // The dissolve is replaced by a new shape transition. "Star" is item 2 and therefore
         // shape 1, and the direction starts at 0, "In".
         ASSERT_NE(Shape(e), nullptr);
         EXPECT_EQ(Shape(e)->fShape, 1);
         EXPECT_EQ(Shape(e)->fDirection, 0);
       },
       1},
      {"shape direction",
       [](tEventC *e) { GiveShape(e, 3, 0); },
       {"Transitions", "Shape", "Out"},
       [](const tEventC *e, const tKindC *) {
         EXPECT_EQ(Shape(e)->fShape, 3);
         EXPECT_EQ(Shape(e)->fDirection, 1);
       },
       1},
      {"the last shape",
       [](tEventC *e) { GiveShape(e, 0, 1); },
       {"Transitions", "Shape", "Dog"},
       [](const tEventC *e, const tKindC *) {
         // "Dog" is item 6 and shape 5, the upper end of the list, which would show a shift by one
         // between items and shapes.
         EXPECT_EQ(Shape(e)->fShape, 5);
         EXPECT_EQ(Shape(e)->fDirection, 1);
       },
       1},
      {"no transition",
       [](tEventC *e) { GiveShape(e, 0, 0); },
       {"Transitions", "None"},
       [](const tEventC *e, const tKindC *) { EXPECT_EQ(e->Transition(), nullptr); },
       1},
      {"text placed on a photo without text",
       [](tEventC *) {},
       {"Text", "Text", "Align Middle"},
       [](const tEventC *e, const tKindC *) {
         // Placing text where there is none makes an overlay with the chosen position, the medium
         // size 0 and an empty text. The overlay exists although there is nothing to read yet.
         ASSERT_NE(Text(e), nullptr);
         EXPECT_EQ(Text(e)->fPosition, 1);
         EXPECT_EQ(Text(e)->fSize, 0);
         EXPECT_EQ(Text(e)->fText, QString());
       },
       1},
      {"align top",
       [](tEventC *e) { GiveText(e, 0, 1, "a"); },
       {"Text", "Text", "Align Top"},
       [](const tEventC *e, const tKindC *) {
         EXPECT_EQ(Text(e)->fPosition, 2);
         EXPECT_EQ(Text(e)->fSize, 1);
         EXPECT_EQ(Text(e)->fText, QString("a"));
       },
       1},
      {"align bottom",
       [](tEventC *e) { GiveText(e, 2, 1, "a"); },
       {"Text", "Text", "Align Bottom"},
       [](const tEventC *e, const tKindC *) { EXPECT_EQ(Text(e)->fPosition, 0); },
       1},
      {"small font",
       [](tEventC *e) { GiveText(e, 2, 0, "a"); },
       {"Text", "Text", "Small Font"},
       [](const tEventC *e, const tKindC *) { EXPECT_EQ(Text(e)->fSize, 1); },
       1},
      {"medium font",
       [](tEventC *e) { GiveText(e, 2, 2, "a"); },
       {"Text", "Text", "Medium Font"},
       [](const tEventC *e, const tKindC *) { EXPECT_EQ(Text(e)->fSize, 0); },
       1},
      {"large font",
       [](tEventC *e) { GiveText(e, 2, 1, "a"); },
       {"Text", "Text", "Large Font"},
       [](const tEventC *e, const tKindC *) { EXPECT_EQ(Text(e)->fSize, 2); },
       1},
      {"no text",
       [](tEventC *e) { GiveText(e, 2, 1, "a"); },
       {"Text", "None"},
       [](const tEventC *e, const tKindC *) { EXPECT_EQ(e->Overlay(), nullptr); },
       1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    tEventC *event = Wide();
    event->SetEffect(nullptr);
    event->SetTransition(nullptr);
    event->SetOverlay(nullptr);
    c.fSetUp(event);
    // Taken after the set-up and before the click, from the family that the path starts with. The
    // cast to the common base gives the conditional one result type; the other two pointers
    // convert to it by themselves.
    const tKindC *before = c.fPath.first() == "Effects" ? event->Effect()
                           : c.fPath.first() == "Transitions"
                               ? static_cast<const tKindC *>(event->Transition())
                               : event->Overlay();
    // Earlier cases have already raised the counter, so it restarts here and measures just the one
    // click.
    fChanges = 0;
    ClickPhotoMenu(event, c.fPath);
    c.fCheck(event, before);
    EXPECT_EQ(fChanges, c.fChanges);
  }
}

// The counterpart for a tall photo: size and orientation of a new effect must come from the event
// clicked, which a test on the wide photo alone could not tell from a fixed wide default.
TEST_F(KindMenus, APanMadeFromTheMenuTakesTheTallPhotosSize) {
  ClickPhotoMenu(Tall(), {"Effects", "Crop, Zoom and Pan", "Pan Down"});
  const tKenBurnsEffectC *effect = KenBurns(Tall());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->fPhotoWidth, Tall()->PhotoWidth());
  EXPECT_EQ(effect->fPhotoHeight, Tall()->PhotoHeight());
  EXPECT_EQ(effect->Orientation(), tOrientationE::eTall);
  EXPECT_EQ(effect->fDirection, 2);
}

TEST_F(KindMenus, ChoiceItemsSelectTheKindOnceAndLeaveItAloneAfterwards) {
  // New Random on the tall photo pans down or up, or crops the centre.
  for (tEventC *event : {Wide(), Tall()}) {
    const bool tall = event == Tall();
    SCOPED_TRACE(tall ? "tall" : "wide");
    // The wide photo's click has already been counted when the tall one's turn comes, so the
    // counter restarts for each photo.
    fChanges = 0;
    ClickChoiceMenu(tKindFamilyE::eEffect, event, "Crop, Zoom and Pan");
    const tKenBurnsEffectC *effect = KenBurns(event);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(fChanges, 1);
    // The movement is drawn once, when the effect is made, and then stored as a plain direction.
    // The effect isn't in the "Random" state, so its direction shows up as a normal menu mark.
    EXPECT_FALSE(effect->fRandom);
    // The draw differs from run to run, so the test accepts a set. A wide photo may pan right or
    // left (0, 1), a tall one down or up (2, 3), and both may crop the centre (6).
    const QList<int> allowed = tall ? QList<int>{2, 3, 6} : QList<int>{0, 1, 6};
    EXPECT_TRUE(allowed.contains(effect->fDirection)) << int(effect->fDirection);
    EXPECT_EQ(effect->fPhotoWidth, event->PhotoWidth());
  }

  // Kinds chosen by name alone, with the settings they then start with. The event begins with
  // another transition or with nothing in that family, so the click really has to make an object.
  const struct {
    const char *fName;
    tKindFamilyE fFamily;
    const char *fCaption;
    std::function<void(tEventC *)> fSetUp;
    std::function<void(const tEventC *)> fCheck;
  } fresh[] = {
      {"zoom", tKindFamilyE::eTransition, "Zoom",
       [](tEventC *e) { e->SetTransition(std::make_unique<tAlphaTransitionC>()); },
       [](const tEventC *e) {
         ASSERT_NE(Spin(e), nullptr);
         // Chosen from this menu, the spin starts clockwise (2) and zooming in (0).
         EXPECT_EQ(Spin(e)->fDirection, 2);
         EXPECT_EQ(Spin(e)->fZoom, 0);
       }},
      {"shape", tKindFamilyE::eTransition, "Shape", [](tEventC *e) { GiveSpin(e, 0, 0); },
       [](const tEventC *e) {
         ASSERT_NE(Shape(e), nullptr);
         EXPECT_EQ(Shape(e)->fShape, 0);
         EXPECT_EQ(Shape(e)->fDirection, 0);
       }},
      {"dissolve", tKindFamilyE::eTransition, "Dissolve", [](tEventC *) {},
       [](const tEventC *e) {
         EXPECT_NE(dynamic_cast<tAlphaTransitionC *>(e->Transition()), nullptr);
       }},
      {"text", tKindFamilyE::eOverlay, "Text", [](tEventC *) {},
       [](const tEventC *e) {
         ASSERT_NE(Text(e), nullptr);
         EXPECT_EQ(Text(e)->fPosition, 0);
         EXPECT_EQ(Text(e)->fSize, 0);
       }},
  };
  for (const auto &c : fresh) {
    SCOPED_TRACE(c.fName);
    tEventC *event = Wide();
    event->SetTransition(nullptr);
    event->SetOverlay(nullptr);
    c.fSetUp(event);
    // Reset after the set-up and directly before the click, so that the 1 expected below belongs
    // to this click.
    fChanges = 0;
    ClickChoiceMenu(c.fFamily, event, c.fCaption);
    c.fCheck(event);
    EXPECT_EQ(fChanges, 1);
  }

  // On the same kind nothing changes and nothing is reported.
  tEventC *event = Wide();
  // These settings differ from what a newly made kind would have: direction 4 isn't among the
  // drawn ones, and new shapes and texts start at 0 and 0. A replacement by a fresh object would
  // therefore show in the fields as well as in the pointers.
  GiveKenBurns(event, 4, 2, false);
  GiveShape(event, 2, 1);
  GiveText(event, 2, 1, "kept");
  const tKindC *effect = event->Effect();
  const tKindC *transition = event->Transition();
  const tKindC *overlay = event->Overlay();
  fChanges = 0;
  ClickChoiceMenu(tKindFamilyE::eEffect, event, "Crop, Zoom and Pan");
  ClickChoiceMenu(tKindFamilyE::eTransition, event, "Shape");
  ClickChoiceMenu(tKindFamilyE::eOverlay, event, "Text");
  EXPECT_EQ(fChanges, 0);
  EXPECT_EQ(event->Effect(), effect);
  EXPECT_EQ(KenBurns(event)->fDirection, 4);
  EXPECT_EQ(KenBurns(event)->fZoom, 2);
  // The descriptor from the set-up is still there, so the click has not even touched the effect's
  // settings.
  EXPECT_NE(KenBurns(event)->Descriptor(), nullptr);
  EXPECT_EQ(event->Transition(), transition);
  EXPECT_EQ(Shape(event)->fShape, 2);
  EXPECT_EQ(Shape(event)->fDirection, 1);
  EXPECT_EQ(event->Overlay(), overlay);
  EXPECT_EQ(Text(event)->fPosition, 2);
  EXPECT_EQ(Text(event)->fSize, 1);

  // The wizard's "None" removes the object.
  ClickChoiceMenu(tKindFamilyE::eTransition, event, "None");
  EXPECT_EQ(event->Transition(), nullptr);
  // The counter was still 0 after the three clicks without effect, so this 1 is the report of
  // "None".
  EXPECT_EQ(fChanges, 1);
}

TEST_F(KindMenus, EnterTextAsksAndReportsEvenWhenCancelled) {
  TTextPrompt prompt;
  tEventC *event = Wide();

  // Confirmed with Enter: the typed text, in any script, becomes the caption
  // of an overlay made for it.
  QString title, label;
  // The answer has to be arranged before the click: the prompt is modal, and the call that
  // triggers the item doesn't return until the prompt is closed.
  AnswerNextModal([&](QWidget *rDialog) {
    auto *asked = qobject_cast<TTextPrompt *>(rDialog);
    ASSERT_NE(asked, nullptr);
    title = asked->windowTitle();
    label = asked->fPromptLbl->text();
    TypeText(asked->fTextEdt, QString::fromUtf8("Grüße ✓ 日本"));
    QTest::keyClick(asked->fTextEdt, Qt::Key_Return);
  });
  ClickPhotoMenu(event, {"Text", "Text", "Enter Text..."}, {&prompt});
  EXPECT_EQ(title, QString("Text Overlay"));
  EXPECT_EQ(label, QString("Enter the text that will appear on this slide."));
  ASSERT_NE(Text(event), nullptr);
  EXPECT_EQ(Text(event)->fText, QString::fromUtf8("Grüße ✓ 日本"));
  // Making the overlay and storing its text count as one change, not two.
  EXPECT_EQ(fChanges, 1);

  // Cancelled with Escape: the text stays, the project still hears of it.
  // Without a prompt of the window's, one is made for the question.
  GiveText(event, 1, 2, "Keep me");
  // The first answer has already been counted, so the counter restarts for the cancelled one.
  fChanges = 0;
  QString offered;
  AnswerNextModal([&](QWidget *rDialog) {
    auto *asked = qobject_cast<TTextPrompt *>(rDialog);
    ASSERT_NE(asked, nullptr);
    // Read before anything is typed, to see that the prompt offers the event's present text for
    // editing.
    offered = asked->fTextEdt->text();
    TypeText(asked->fTextEdt, "other");
    QTest::keyClick(asked->fTextEdt, Qt::Key_Escape);
  });
  ClickPhotoMenu(event, {"Text", "Text", "Enter Text..."});
  EXPECT_EQ(offered, QString("Keep me"));
  EXPECT_EQ(Text(event)->fText, QString("Keep me"));
  EXPECT_EQ(Text(event)->fPosition, 1);
  // Here a report does not mean that something changed: asking is reported even though text and
  // position are as before.
  EXPECT_EQ(fChanges, 1);
}

// The other tests trigger items in code. This one sends mouse events to a shown popup, so the path
// from the click to the item is covered as well.
TEST_F(KindMenus, AChoiceMenuAnswersARealMouseClick) {
  tEventC *event = Wide();
  QMenu menu;
  ui::BuildKindChoiceMenu(tKindFamilyE::eTransition, tEventRefR::Of(event), &menu);
  menu.popup(QPoint(10, 10));
  // The popup has to be on the screen before the item's place is asked for and clicked.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  QAction *shape = Item(&menu, {"Shape"});
  // The rectangle is in the menu's own coordinates, the same that the mouse calls on the menu
  // expect, so no conversion is needed.
  const QPoint at = menu.actionGeometry(shape).center();
  QTest::mouseMove(&menu, at);
  QTest::mouseClick(&menu, Qt::LeftButton, {}, at);
  ASSERT_NE(Shape(event), nullptr);
  EXPECT_EQ(Shape(event)->fShape, 0);
  EXPECT_EQ(fChanges, 1);
  EXPECT_FALSE(menu.isVisible());
}

// A menu that lives longer than one click must bring its marks up to date when it opens, since the
// event may have changed in between by another way.
TEST_F(KindMenus, AKeptMenusMarksFollowTheEventWhenItOpensAgain) {
  tEventC *event = Wide();
  GiveSpin(event, 0, 0);
  QMenu choices;
  ui::BuildKindChoiceMenu(tKindFamilyE::eTransition, tEventRefR::Of(event), &choices);
  // Choosing the kind the event has changes nothing, the mark included.
  Item(&choices, {"Zoom"})->trigger();
  EXPECT_EQ(Dump(&choices),
            QStringList({"-1 Dissolve", "-1 Shape", "[x] -1 Zoom", "0 -", "-1 None"}));
  Item(&choices, {"Dissolve"})->trigger();
  event->SetTransition(nullptr); // changed elsewhere meanwhile
  // popup() returns without waiting for a choice, so the marks can be read while the menu is open.
  // The last click chose Dissolve, but the event has no transition any more, and the mark must be
  // on "None".
  choices.popup(QPoint(10, 10));
  EXPECT_EQ(Dump(&choices),
            QStringList({"-1 Dissolve", "-1 Shape", "-1 Zoom", "0 -", "[x] -1 None"}));
  choices.hide();

  QMenu photo;
  ui::BuildPhotoKindMenus(tEventRefR::Of(event), &photo);
  // The first click makes the effect with direction 1, the second sets zoom 1 on it. Both come
  // from the same menu, built when the event had no effect.
  Item(&photo, {"Effects", "Crop, Zoom and Pan", "Pan Left"})->trigger();
  Item(&photo, {"Effects", "Crop, Zoom and Pan", "Zoom In"})->trigger();
  QMenu *effects = Item(&photo, {"Effects"})->menu();
  // The levels refresh separately as they open: opening the family menu marks the kind's entry,
  // and opening the kind's submenu marks the settings, here "1 Pan Left" and "9 Zoom In".
  effects->popup(QPoint(10, 10));
  EXPECT_TRUE(Item(&photo, {"Effects", "Crop, Zoom and Pan"})->isChecked());
  QMenu *kenBurns = Item(&photo, {"Effects", "Crop, Zoom and Pan"})->menu();
  kenBurns->popup(QPoint(10, 10));
  EXPECT_EQ(Dump(kenBurns),
            QStringList({"0 Pan Right", "[x] 1 Pan Left", "2 Pan Down", "3 Pan Up", "4 Crop Left",
                         "5 Crop Center", "6 Crop Right", "7 -", "8 No Zoom", "[x] 9 Zoom In",
                         "10 Zoom Out", "11 -", "12 Random"}));
  kenBurns->hide();
  effects->hide();
}

TEST_F(KindMenus, DefaultMenusListEveryPresetByItsChoiceCode) {
  QMenu transitions;
  QList<int> chosen;
  // This menu works on a choice code instead of an event and passes the chosen code to the
  // callback. The codes step by 65536 from kind to kind, and the shape presets count up within
  // their block: 65537 is 65536 + 1, the second shape, Star. Dissolve is 0, Zoom 131072 and "None"
  // -1.
  QActionGroup *group = ui::BuildDefaultKindMenu(tKindFamilyE::eTransition, 65537, &transitions,
                                                 [&](int rCode) { chosen << rCode; });
  EXPECT_EQ(Dump(&transitions), QStringList({"0 Dissolve", "0 -", "65536 Circle", "[x] 65537 Star",
                                             "65538 Heart", "65539 Flower", "65540 Cat",
                                             "65541 Dog", "0 -", "131072 Zoom", "0 -", "-1 None"}));
  // Choosing moves the check and reports the code.
  Item(&transitions, {"Zoom"})->trigger();
  Item(&transitions, {"None"})->trigger();
  EXPECT_EQ(chosen, QList<int>({131072, -1}));
  // The returned group allows one checked item at a time, so checking "None" takes the mark away
  // from Star, which was checked at the start.
  EXPECT_EQ(ui::MenuTag(group->checkedAction()), -1);
  EXPECT_FALSE(Item(&transitions, {"Star"})->isChecked());

  QMenu effects;
  // The callback may be left empty here, as nothing in this menu is triggered.
  ui::BuildDefaultKindMenu(tKindFamilyE::eEffect, -1, &effects, {});
  EXPECT_EQ(Dump(&effects), QStringList({"0 Pan", "1 Zoom", "2 Crop", "3 Random", "4 New Random",
                                         "0 -", "[x] -1 None"}));
  // A stored code that names no preset checks nothing.
  QMenu stale;
  ui::BuildDefaultKindMenu(tKindFamilyE::eEffect, 7, &stale, {});
  for (const QAction *item : stale.actions())
    EXPECT_FALSE(item->isChecked()) << item->text().toStdString();
  // No event is involved in these menus, so choosing a default must not reach the project as a
  // change.
  EXPECT_EQ(fChanges, 0);
}

// A photo that fails to decode is dropped by the project at a turn of the
// event loop, while its menus may still be open: their items, clicked
// afterwards, must leave every other event alone and report nothing.
TEST_F(KindMenus, ItemsOfAPhotoTheProjectDroppedDoNothing) {
  // Gives the other events kinds of their own. A click that hit the wrong event would then change
  // the snapshot.
  GiveKenBurns(Wide(), 3, 1, false);
  GiveShape(Tall(), 2, 1);
  GiveText(Tall(), 2, 2, "kept");
  // Taken before the damaged photo is added. Once that photo is gone the project must give the
  // same bytes again, and after the clicks still the same.
  const QByteArray before = fProject.SnapshotBytes();

  TTextPrompt prompt;
  const tEventRefR damaged = AddDamagedPhoto(3000);
  ASSERT_NE(damaged.Get(), nullptr);
  QMenu photo, effects, transitions, texts;
  // The menus are built while the event still exists. They get the reference, which carries the
  // event's id, and not a bare pointer that would dangle after the drop.
  ui::BuildPhotoKindMenus(damaged, &photo, {&prompt});
  ui::BuildKindChoiceMenu(tKindFamilyE::eEffect, damaged, &effects);
  ui::BuildKindChoiceMenu(tKindFamilyE::eTransition, damaged, &transitions);
  ui::BuildKindChoiceMenu(tKindFamilyE::eOverlay, damaged, &texts);
  // Shows that the photo had an effect and that its menu was marked, so the unmarked menus at the
  // end are a real change.
  ASSERT_TRUE(Item(&photo, {"Effects", "Crop, Zoom and Pan"})->isChecked());
  // The drop happens in the event loop, so the test waits until the project no longer finds the id
  // before it clicks.
  ASSERT_TRUE(testapp::WaitUntil([&] { return !fProject.FindEvent(damaged.fId); }));
  ASSERT_EQ(fProject.SnapshotBytes(), before);

  fChanges = 0;
  // Watches for modal dialogs during the clicks. It stands after the wait, so that it covers just
  // the clicks on the dropped photo's items.
  tModalGuardC guard;
  const struct {
    QMenu *fMenu;
    QStringList fPath;
  } clicks[] = {
      {&photo, {"Effects", "Crop, Zoom and Pan", "Pan Left"}},
      {&photo, {"Effects", "Crop, Zoom and Pan", "Random"}},
      {&photo, {"Effects", "None"}},
      {&photo, {"Transitions", "Dissolve"}},
      {&photo, {"Transitions", "Shape", "Star"}},
      {&photo, {"Transitions", "Zoom", "Zoom out"}},
      {&photo, {"Transitions", "None"}},
      {&photo, {"Text", "Text", "Align Top"}},
      {&photo, {"Text", "Text", "Enter Text..."}},
      {&photo, {"Text", "None"}},
      {&effects, {"Crop, Zoom and Pan"}},
      {&effects, {"None"}},
      {&transitions, {"Zoom"}},
      {&transitions, {"None"}},
      {&texts, {"Text"}},
      {&texts, {"None"}},
  };
  for (const auto &c : clicks) {
    SCOPED_TRACE(c.fPath.join(" > ").toStdString());
    QAction *item = Item(c.fMenu, c.fPath);
    ASSERT_NE(item, nullptr);
    item->trigger();
    // Qt toggles a checkable item by itself when it is triggered. With no event behind it the item
    // must not keep that mark.
    EXPECT_FALSE(item->isChecked());
  }
  EXPECT_EQ(guard.fOpened, 0); // "Enter Text..." asked nothing
  EXPECT_EQ(fChanges, 0);
  EXPECT_EQ(fProject.SnapshotBytes(), before);

  // Opened again, the menus mark nothing.
  QMenu *family = Item(&photo, {"Effects"})->menu();
  family->popup(QPoint(10, 10));
  EXPECT_EQ(Dump(family), QStringList({"0 Crop, Zoom and Pan >", "0 -", "-1 None"}));
  family->hide();
  effects.popup(QPoint(10, 10));
  EXPECT_EQ(Dump(&effects), QStringList({"-1 Crop, Zoom and Pan", "0 -", "-1 None"}));
  effects.hide();
}

// The photo is dropped while "Enter Text..." waits in the prompt's own event
// loop: an answer given afterwards writes nothing, and a prompt left open
// closes by itself.
TEST_F(KindMenus, APromptWhosePhotoIsDroppedWritesNothing) {
  // Serves both passes: after each drop the project must be back at these bytes, which also rules
  // out a leftover of the first pass.
  const QByteArray before = fProject.SnapshotBytes();
  // The first pass types an answer at the moment of the drop, the second leaves the prompt alone
  // and expects it to close without help.
  for (const bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "answered after the drop" : "left open");
    TTextPrompt prompt;
    const tEventRefR damaged = AddDamagedPhoto(3000);
    QMenu photo;
    ui::BuildPhotoKindMenus(damaged, &photo, {&prompt});
    bool openAtDrop = false;
    // The project reports the failed photo while trigger() below is still waiting in the prompt's
    // loop, so this handler runs inside that call. It notes whether the prompt was open, because a
    // drop before or after the question would prove nothing.
    const auto connection = QObject::connect(&fProject, &tProjectC::OnPhotoFailed, [&] {
      openAtDrop = prompt.isVisible();
      if (answered && openAtDrop) {
        TypeText(prompt.fTextEdt, "too late");
        QTest::keyClick(prompt.fTextEdt, Qt::Key_Return);
      }
    });
    // A bound that only catches a prompt that never closes.
    bool stuck = false;
    // With the prompt as its context the timer is cancelled when the prompt is destroyed at the
    // end of the pass, so the lambda won't run later on locals that are gone.
    QTimer::singleShot(10000, &prompt, [&] {
      stuck = prompt.isVisible();
      prompt.reject();
    });
    fChanges = 0;
    Item(&photo, {"Text", "Text", "Enter Text..."})->trigger();
    // The project outlives the pass, while the handler refers to this pass's prompt and flag. Left
    // connected, it would use them after their end when the second photo fails.
    QObject::disconnect(connection);
    EXPECT_TRUE(openAtDrop);
    EXPECT_FALSE(stuck);
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_EQ(fProject.FindEvent(damaged.fId), nullptr);
    // Unlike a cancelled question on a living event, which is reported once, a question whose
    // photo has gone reports nothing.
    EXPECT_EQ(fChanges, 0);
    EXPECT_EQ(fProject.SnapshotBytes(), before);
  }
}
