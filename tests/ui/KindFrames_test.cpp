// The kinds' settings frames on a real project: they show the event's
// object, write the user's clicks and typing back to it, and never notify
// the project.

#include "KindTestSupport.h"

#include "render/kinds/AlphaTransition.h"
#include "render/kinds/KenBurnsEffect.h"
#include "render/kinds/ShapeTransition.h"
#include "render/kinds/SpinTransition.h"
#include "render/kinds/TextOverlay.h"
#include "ui/kinds/KenBurnsDialog.h"
#include "ui/kinds/RadioGroup.h"
#include "ui/kinds/RegisterKindUi.h"
#include "ui/kinds/ShapeDialog.h"
#include "ui/kinds/SpinDialog.h"
#include "ui/kinds/TextDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <algorithm>
#include <memory>

using namespace kindtest;

namespace {
// Holds one frame at a time: Frame() replaces the previous one, so a pointer from an earlier call
// dangles after the next. fHost is declared before fFrame, so the frame is destroyed first and
// takes itself off its parent; the other way round the host would delete its child and fFrame
// would delete it again.
class KindFrames : public tKindProjectF {
protected:
  void SetUp() override {
    // CreateKindDialog finds a frame only for kinds whose interface is registered, so this comes
    // before any test body runs.
    registerBuiltinKindUi();
    tKindProjectF::SetUp();
    fHost.resize(600, 400);
    fHost.show();
  }

  // The frame of the event's own object, shown on the host.
  template <class T> T *Frame(tEventC *rEvent, const tKindC *rKind) {
    // rKind selects the class of the frame, while the event reference says whose settings it
    // edits. The two are separate arguments, which a later test uses to open a spin frame on an
    // event that has another transition.
    QWidget *frame = ui::CreateKindDialog(rKind, tEventRefR::Of(rEvent), &fHost);
    // Owned here even if the cast below fails. In that case the caller gets null, which the tests
    // assert on before they touch the frame.
    fFrame.reset(frame);
    auto *typed = qobject_cast<T *>(frame);
    if (typed) {
      typed->show();
      // Lays the groups' items out, as the first paint would.
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&fHost));
      // Layout requests are posted events. Without delivering them the radio items could still
      // have their old geometry, and the clicks and position checks would use wrong places.
      QCoreApplication::sendPostedEvents();
    }
    return typed;
  }

  static void Click(TRadioGroup *rGroup, int rItem) {
    // On the indicator: the item is as wide as its group, but only its
    // indicator and caption take clicks.
    QRadioButton *item = rGroup->Item(rItem);
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
  }

  static QStringList Captions(const TRadioGroup *rGroup) {
    QStringList captions;
    for (int i = 0; i < rGroup->Count(); ++i)
      captions << rGroup->Item(i)->text();
    return captions;
  }

  QWidget fHost;
  std::unique_ptr<QWidget> fFrame;
};

// Puts an effect with known settings on the event, replacing the one it had. It also sets a
// descriptor, so that a test can tell whether a click dropped it. The returned pointer is owned by
// the event and is good only until the event's effect is replaced.
tKenBurnsEffectC *GiveKenBurns(tEventC *rEvent, int rDirection, int rZoom, bool rRandom) {
  auto effect = std::make_unique<tKenBurnsEffectC>(rEvent->PhotoWidth(), rEvent->PhotoHeight());
  effect->fDirection = quint8(rDirection);
  effect->fZoom = quint8(rZoom);
  effect->fRandom = rRandom;
  effect->SetDescriptor(std::make_shared<tDescriptorC>(tDescriptorC{1, 2, 0.7, 3, 4, 0.8}));
  // Taken before the move, after which effect is null.
  tKenBurnsEffectC *raw = effect.get();
  rEvent->SetEffect(std::move(effect));
  return raw;
}
} // namespace

TEST_F(KindFrames, FramesHaveTheirSizeAndPlacesAndTheDissolveHasNone) {
  tEventC *event = Wide();
  event->SetTransition(std::make_unique<tAlphaTransitionC>());
  // A kind without settings gives null instead of an empty frame, so callers have to check the
  // result.
  EXPECT_EQ(ui::CreateKindDialog(event->Transition(), tEventRefR::Of(event), &fHost), nullptr);

  GiveKenBurns(event, 0, 0, false);
  auto *kenBurns = Frame<TKenBurnsDialog>(event, event->Effect());
  ASSERT_NE(kenBurns, nullptr);
  EXPECT_EQ(kenBurns->parentWidget(), &fHost);
  EXPECT_EQ(kenBurns->size(), QSize(458, 298));
  // The frames share a two-column plan: the left group spans x 24 to 214, the right one starts at
  // 240 and ends at 430, inside the width of 458.
  EXPECT_EQ(kenBurns->fPanRg->geometry(), QRect(24, 8, 190, 225));
  EXPECT_EQ(kenBurns->fZoomRg->geometry(), QRect(240, 8, 190, 225));
  EXPECT_EQ(kenBurns->fRandomCb->pos(), QPoint(24, 256));
  EXPECT_EQ(kenBurns->fPanRg->title(), QString("Pan"));
  EXPECT_EQ(Captions(kenBurns->fZoomRg), QStringList({"No Zoom", "Zoom In", "Zoom Out"}));
  EXPECT_EQ(kenBurns->fRandomCb->text(), QString("Random Movement"));

  event->SetTransition(std::make_unique<tSpinTransitionC>());
  auto *spin = Frame<TSpinDialog>(event, event->Transition());
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->size(), QSize(458, 298));
  EXPECT_EQ(spin->fZoomRg->geometry(), QRect(24, 8, 190, 225));
  EXPECT_EQ(spin->fSpinRg->geometry(), QRect(240, 8, 190, 225));
  EXPECT_EQ(Captions(spin->fZoomRg), QStringList({"Zoom In", "Zoom Out"}));
  EXPECT_EQ(Captions(spin->fSpinRg), QStringList({"No Spin", "Spin Left", "Spin Right"}));

  event->SetTransition(std::make_unique<tShapeTransitionC>());
  auto *shape = Frame<TShapeDialog>(event, event->Transition());
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->size(), QSize(458, 298));
  EXPECT_EQ(shape->fShapeRg->geometry(), QRect(24, 8, 190, 225));
  EXPECT_EQ(shape->fZoomRg->geometry(), QRect(240, 8, 190, 225));
  EXPECT_EQ(Captions(shape->fShapeRg),
            QStringList({"Circle", "Star", "Heart", "Flower", "Cat", "Dog"}));
  EXPECT_EQ(Captions(shape->fZoomRg), QStringList({"Zoom In", "Zoom Out"}));

  event->SetOverlay(std::make_unique<tTextOverlayC>());
  auto *text = Frame<TTextDialog>(event, event->Overlay());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->size(), QSize(458, 298));
  // The groups are lower here to make room for the text: they end at 8 + 137 = 145, the label
  // starts at 160 and the edit at 176, ending at 176 + 89 = 265 of 298.
  EXPECT_EQ(text->fSizeRg->geometry(), QRect(24, 8, 190, 137));
  EXPECT_EQ(text->fPositionRg->geometry(), QRect(240, 8, 190, 137));
  EXPECT_EQ(text->fTextLbl->pos(), QPoint(24, 160));
  EXPECT_EQ(text->fTextEdt->geometry(), QRect(24, 176, 409, 89));
  EXPECT_EQ(Captions(text->fSizeRg), QStringList({"Small", "Medium", "Large"}));
  EXPECT_EQ(Captions(text->fPositionRg), QStringList({"Top", "Center", "Bottom"}));
}

// What a person sees of each frame, shown: every caption whole, every
// control inside the frame, and the items of the two groups side by side on
// the same rows (spread over each group's height, a group of three beside
// one of five put its items between the other's rows).
TEST_F(KindFrames, FramesShowEveryCaptionWholeWithTheGroupsRowsLinedUp) {
  tEventC *event = Tall();
  // Direction 2 is the first pan item of a tall photo, and random is off, so both groups show a
  // selected item.
  GiveKenBurns(event, 2, 1, false);
  event->SetOverlay(std::make_unique<tTextOverlayC>());
  const auto groups = [](QWidget *rFrame) {
    QList<TRadioGroup *> found = rFrame->findChildren<TRadioGroup *>();
    // findChildren follows the order of the child lists, not the places on screen. Sorting by x
    // makes the first group the left one.
    std::sort(found.begin(), found.end(),
              [](TRadioGroup *a, TRadioGroup *b) { return a->x() < b->x(); });
    return found;
  };
  // Each kind is fetched by a function just before its frame is built. Spin and shape share the
  // event's single transition, so setting the second replaces the first, and pointers collected up
  // front would dangle.
  const std::pair<const char *, std::function<const tKindC *()>> frames[] = {
      {"ken burns", [&] { return event->Effect(); }},
      {"spin",
       [&] {
         event->SetTransition(std::make_unique<tSpinTransitionC>());
         return event->Transition();
       }},
      {"shape",
       [&] {
         event->SetTransition(std::make_unique<tShapeTransitionC>());
         return event->Transition();
       }},
      {"text", [&] { return event->Overlay(); }},
  };
  for (const auto &[name, kind] : frames) {
    SCOPED_TRACE(name);
    // The cast to QWidget fits whichever class the factory returns, so the same checks run over
    // all four frames.
    QWidget *frame = Frame<QWidget>(event, kind());
    ASSERT_NE(frame, nullptr);
    for (QWidget *child : frame->findChildren<QWidget *>()) {
      // Asks whether the child would be seen with the frame shown, which leaves out children that
      // were hidden on purpose.
      if (!child->isVisibleTo(frame))
        continue;
      const QString what =
          child->metaObject()->className() + QStringLiteral(" ") + child->accessibleName();
      // Inside its parent, and so inside the frame.
      EXPECT_TRUE(child->parentWidget()->rect().contains(child->geometry())) << what.toStdString();
      // A caption needs the width its button asks for.
      if (auto *button = qobject_cast<QAbstractButton *>(child))
        EXPECT_GE(button->width(), button->sizeHint().width()) << what.toStdString();
      if (auto *label = qobject_cast<QLabel *>(child))
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << what.toStdString();
    }
    const QList<TRadioGroup *> pair = groups(frame);
    ASSERT_EQ(pair.size(), 2);
    for (TRadioGroup *group : pair)
      EXPECT_LE(group->fontMetrics().horizontalAdvance(group->title()), group->width());
    // Only rows that both groups have are compared: three for Ken Burns (five items beside three),
    // two for spin and shape, three for text. The positions are mapped to the frame because an
    // item's own y is relative to its parent.
    for (int i = 0; i < std::min(pair[0]->Count(), pair[1]->Count()); ++i)
      EXPECT_EQ(pair[0]->Item(i)->mapTo(frame, QPoint()).y(),
                pair[1]->Item(i)->mapTo(frame, QPoint()).y())
          << "row " << i;
  }
}

TEST_F(KindFrames, EveryFrameControlHasAnAccessibleName) {
  tEventC *event = Wide();
  GiveKenBurns(event, 0, 0, false);
  event->SetOverlay(std::make_unique<tTextOverlayC>());
  const std::pair<const char *, std::function<QWidget *()>> frames[] = {
      {"ken burns",
       [&] { return ui::CreateKindDialog(event->Effect(), tEventRefR::Of(event), &fHost); }},
      {"spin",
       [&] {
         event->SetTransition(std::make_unique<tSpinTransitionC>());
         return ui::CreateKindDialog(event->Transition(), tEventRefR::Of(event), &fHost);
       }},
      {"shape",
       [&] {
         event->SetTransition(std::make_unique<tShapeTransitionC>());
         return ui::CreateKindDialog(event->Transition(), tEventRefR::Of(event), &fHost);
       }},
      {"text",
       [&] { return ui::CreateKindDialog(event->Overlay(), tEventRefR::Of(event), &fHost); }},
  };
  for (const auto &[name, make] : frames) {
    SCOPED_TRACE(name);
    // Built without Frame(), since names can be read without showing anything. The pointer deletes
    // each frame at the end of its round, before the fixture destroys the host.
    std::unique_ptr<QWidget> frame(make());
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->accessibleName().isEmpty());
    int controls = 0;
    for (QWidget *child : frame->findChildren<QWidget *>()) {
      // inherits() also matches base classes, so radio buttons and check boxes both count as
      // QAbstractButton. Labels and inner helper widgets are passed over.
      if (!child->inherits("QAbstractButton") && !child->inherits("QGroupBox") &&
          !child->inherits("QPlainTextEdit"))
        continue;
      ++controls;
      EXPECT_FALSE(child->accessibleName().isEmpty()) << child->metaObject()->className();
      EXPECT_FALSE(child->accessibleDescription().isEmpty())
          << child->accessibleName().toStdString();
    }
    // Without this, a frame in which the filter matched no child would pass with nothing checked.
    EXPECT_GT(controls, 0);
  }
}

// The pan group has five rows for either orientation, but a row stands for different values: the
// first is direction 0 on a wide photo and 2 on a tall one, the last is 7 or 8. With random on,
// both groups show -1, whatever direction and zoom the effect holds.
TEST_F(KindFrames, KenBurnsFrameShowsTheEffectForThePhotosOrientation) {
  const struct {
    const char *fName;
    bool fTall;
    int fDirection, fZoom;
    bool fRandom;
    int fPanItem, fZoomItem;
  } cases[] = {
      {"wide, pan right", false, 0, 0, false, 0, 0},
      {"wide, pan left zooming in", false, 1, 1, false, 1, 1},
      {"wide, crop left", false, 4, 2, false, 2, 2},
      {"wide, crop centre", false, 6, 0, false, 3, 0},
      {"wide, crop right", false, 7, 0, false, 4, 0},
      {"tall, pan down", true, 2, 0, false, 0, 0},
      {"tall, pan up", true, 3, 0, false, 1, 0},
      {"tall, crop top", true, 5, 1, false, 2, 1},
      {"tall, crop bottom", true, 8, 2, false, 4, 2},
      {"wide, random clears both groups", false, 1, 1, true, -1, -1},
      {"tall, random clears both groups", true, 6, 2, true, -1, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    tEventC *event = c.fTall ? Tall() : Wide();
    // Both orientations' events are reused from case to case; a fresh effect each time keeps one
    // case's settings out of the next.
    GiveKenBurns(event, c.fDirection, c.fZoom, c.fRandom);
    auto *frame = Frame<TKenBurnsDialog>(event, event->Effect());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(
        Captions(frame->fPanRg),
        c.fTall ? QStringList({"Pan Down", "Pan Up", "Crop Top", "Crop Center", "Crop Bottom"})
                : QStringList({"Pan Right", "Pan Left", "Crop Left", "Crop Center", "Crop Right"}));
    EXPECT_EQ(frame->fPanRg->ItemIndex(), c.fPanItem);
    EXPECT_EQ(frame->fZoomRg->ItemIndex(), c.fZoomItem);
    EXPECT_EQ(frame->fRandomCb->isChecked(), c.fRandom);
  }
}

// Each case starts from direction 6 and zoom 1 and makes one click. A group click writes its own
// setting, leaves the other and ends random: from 6, 1 and random on, the third zoom item gives 6,
// 2 and random off. Switching random on keeps 6 and 1 in the effect though the groups are cleared,
// which is why switching it off can bring back items 3 and 1.
TEST_F(KindFrames, KenBurnsFrameClicksWriteTheEffectBackSilently) {
  const struct {
    const char *fName;
    bool fTall;
    bool fRandom;
    std::function<void(TKenBurnsDialog *)> fClick;
    int fDirection, fZoom;
    bool fRandomAfter;
    int fPanItem, fZoomItem;
  } cases[] = {
      // The third pan item is the crop at the photo's long side's start.
      {"tall, third pan item", true, false, [](TKenBurnsDialog *f) { Click(f->fPanRg, 2); }, 5, 1,
       false, 2, 1},
      {"wide, third pan item", false, false, [](TKenBurnsDialog *f) { Click(f->fPanRg, 2); }, 4, 1,
       false, 2, 1},
      {"tall, last pan item ends random", true, true,
       [](TKenBurnsDialog *f) { Click(f->fPanRg, 4); }, 8, 1, false, 4, 1},
      {"wide, zoom out ends random", false, true, [](TKenBurnsDialog *f) { Click(f->fZoomRg, 2); },
       6, 2, false, 3, 2},
      {"random on", false, false,
       [](TKenBurnsDialog *f) {
         QTest::mouseClick(f->fRandomCb, Qt::LeftButton, {}, f->fRandomCb->rect().center());
       },
       6, 1, true, -1, -1},
      {"random off", false, true,
       [](TKenBurnsDialog *f) {
         QTest::mouseClick(f->fRandomCb, Qt::LeftButton, {}, f->fRandomCb->rect().center());
       },
       6, 1, false, 3, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    tEventC *event = c.fTall ? Tall() : Wide();
    tKenBurnsEffectC *effect = GiveKenBurns(event, 6, 1, c.fRandom);
    auto *frame = Frame<TKenBurnsDialog>(event, effect);
    ASSERT_NE(frame, nullptr);
    // Counting starts after the set-up, so the zero expected below speaks for the click alone.
    fChanges = 0;
    c.fClick(frame);
    EXPECT_EQ(effect->fDirection, c.fDirection);
    EXPECT_EQ(effect->fZoom, c.fZoom);
    EXPECT_EQ(effect->fRandom, c.fRandomAfter);
    // The descriptor belonged to the settings before the click. GiveKenBurns had set one, so null
    // here shows that the click dropped it.
    EXPECT_EQ(effect->Descriptor(), nullptr);
    // The controls show the effect again.
    EXPECT_EQ(frame->fPanRg->ItemIndex(), c.fPanItem);
    EXPECT_EQ(frame->fZoomRg->ItemIndex(), c.fZoomItem);
    EXPECT_EQ(frame->fRandomCb->isChecked(), c.fRandomAfter);
    EXPECT_EQ(fChanges, 0);
  }
}

// Item numbers equal the stored values in these two frames, with no mapping between. After a click
// the other setting is checked as well, because a frame that wrote both groups back from stale
// controls would spoil it.
TEST_F(KindFrames, TransitionFramesShowAndSetTheirTwoSettings) {
  tEventC *event = Wide();
  auto spin = std::make_unique<tSpinTransitionC>();
  spin->fZoom = 1;
  spin->fDirection = 2;
  // The event owns the transition after the move; this pointer is used only until the shape
  // transition replaces it.
  tSpinTransitionC *spinRaw = spin.get();
  event->SetTransition(std::move(spin));
  auto *spinFrame = Frame<TSpinDialog>(event, spinRaw);
  ASSERT_NE(spinFrame, nullptr);
  EXPECT_EQ(spinFrame->fZoomRg->ItemIndex(), 1);
  EXPECT_EQ(spinFrame->fSpinRg->ItemIndex(), 2);
  Click(spinFrame->fSpinRg, 1);
  EXPECT_EQ(spinRaw->fDirection, 1);
  EXPECT_EQ(spinRaw->fZoom, 1);
  Click(spinFrame->fZoomRg, 0);
  EXPECT_EQ(spinRaw->fZoom, 0);
  EXPECT_EQ(spinRaw->fDirection, 1);

  auto shape = std::make_unique<tShapeTransitionC>();
  shape->fShape = 4;
  // In the shape transition fDirection is the value behind the zoom group, whereas in the spin
  // transition it belongs to the spin group.
  shape->fDirection = 1;
  tShapeTransitionC *shapeRaw = shape.get();
  event->SetTransition(std::move(shape));
  auto *shapeFrame = Frame<TShapeDialog>(event, shapeRaw);
  ASSERT_NE(shapeFrame, nullptr);
  EXPECT_EQ(shapeFrame->fShapeRg->ItemIndex(), 4);
  EXPECT_EQ(shapeFrame->fZoomRg->ItemIndex(), 1);
  Click(shapeFrame->fShapeRg, 5);
  EXPECT_EQ(shapeRaw->fShape, 5);
  Click(shapeFrame->fZoomRg, 0);
  EXPECT_EQ(shapeRaw->fDirection, 0);
  EXPECT_EQ(shapeRaw->fShape, 5);
  EXPECT_EQ(fChanges, 0);

  // A frame left open after the event's transition became another kind
  // changes nothing.
  event->SetTransition(std::make_unique<tAlphaTransitionC>());
  // The click still lands on a visible shape frame, but the event no longer holds a shape
  // transition to write to. shapeRaw must not be used from here on, as its object was replaced.
  Click(shapeFrame->fShapeRg, 1);
  EXPECT_NE(dynamic_cast<tAlphaTransitionC *>(event->Transition()), nullptr);
}

TEST_F(KindFrames, TextFrameMapsItemsToSettingsBothWays) {
  // Size items Small, Medium, Large; position items Top, Center, Bottom.
  const struct { int fItem, fSize, fPosition; } cases[] = {{0, 1, 2}, {1, 0, 1}, {2, 2, 0}};
  tEventC *event = Wide();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fItem);
    // Shown: the overlay's settings select the items.
    auto shown = std::make_unique<tTextOverlayC>();
    shown->fSize = quint8(c.fSize);
    shown->fPosition = quint8(c.fPosition);
    event->SetOverlay(std::move(shown));
    auto *frame = Frame<TTextDialog>(event, event->Overlay());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->fSizeRg->ItemIndex(), c.fItem);
    EXPECT_EQ(frame->fPositionRg->ItemIndex(), c.fItem);

    // Clicked: the items set the overlay, starting from settings that no
    // item of this row shows.
    auto *overlay = static_cast<tTextOverlayC *>(event->Overlay());
    // Changed behind the frame's back: in the first row size 1 becomes 2 and position 2 becomes 0.
    // The size group still has its first item selected, so the click lands on an item that is
    // already checked and must write all the same.
    overlay->fSize = quint8((c.fSize + 1) % 3);
    overlay->fPosition = quint8((c.fPosition + 1) % 3);
    Click(frame->fSizeRg, c.fItem);
    Click(frame->fPositionRg, c.fItem);
    EXPECT_EQ(overlay->fSize, c.fSize);
    EXPECT_EQ(overlay->fPosition, c.fPosition);
  }
  EXPECT_EQ(fChanges, 0);
}

// The overlay is compared after each step of typing, with no button or closing of the frame in
// between, so the frame has to write back while the user types.
TEST_F(KindFrames, TextFrameKeepsTheOverlaysTextAsTyped) {
  tEventC *event = Wide();
  auto overlay = std::make_unique<tTextOverlayC>();
  overlay->fText = "First line";
  tTextOverlayC *raw = overlay.get();
  event->SetOverlay(std::move(overlay));
  auto *frame = Frame<TTextDialog>(event, raw);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->fTextEdt->toPlainText(), QString("First line"));
  EXPECT_EQ(raw->fText, QString("First line")); // showing it wrote nothing else

  frame->fTextEdt->setFocus();
  // Setting the text leaves the cursor at the start; without this move the new line would go in
  // front of "First line".
  frame->fTextEdt->moveCursor(QTextCursor::End);
  QTest::keyClick(frame->fTextEdt, Qt::Key_Return);
  TypeText(frame->fTextEdt, QString::fromUtf8("Zweite Zeile – ünïcødé 😀"));
  EXPECT_EQ(raw->fText, QString::fromUtf8("First line\nZweite Zeile – ünïcødé 😀"));
  // The emoji takes two UTF-16 units. One backspace has to remove both, or half a surrogate pair
  // would stay in the overlay.
  QTest::keyClick(frame->fTextEdt, Qt::Key_Backspace);
  EXPECT_EQ(raw->fText, QString::fromUtf8("First line\nZweite Zeile – ünïcødé "));
  EXPECT_EQ(fChanges, 0);
}

TEST_F(KindFrames, TypedCaptionSurvivesTheProjectFile) {
  // Lines and characters beyond Latin-1 typed in the frame are what a
  // reopened project shows.
  tEventC *event = Wide();
  event->SetOverlay(std::make_unique<tTextOverlayC>());
  auto *frame = Frame<TTextDialog>(event, event->Overlay());
  ASSERT_NE(frame, nullptr);
  frame->fTextEdt->setFocus();
  // The ampersand and angle brackets are here because they need escaping in markup, and the later
  // line adds characters outside the basic plane.
  TypeText(frame->fTextEdt, QString::fromUtf8("Père & fils <2>"));
  QTest::keyClick(frame->fTextEdt, Qt::Key_Return);
  TypeText(frame->fTextEdt, QString::fromUtf8("東京 😀"));
  const QString typed = QString::fromUtf8("Père & fils <2>\n東京 😀");
  ASSERT_EQ(static_cast<tTextOverlayC *>(event->Overlay())->fText, typed);

  const QString path = fDir.filePath("captions.cpf");
  fProject.SaveToFile(path);
  // A second project object, so the text compared below can only have come from the file.
  tProjectC reread;
  reread.LoadFromFile(path);
  // The event is looked up by the wide photo's time, since pointers into fProject say nothing
  // about the reread project. It belongs to reread.
  const tEventC *again = reread.EventAtTime(kWideTime);
  ASSERT_NE(again, nullptr);
  const auto *overlay = dynamic_cast<const tTextOverlayC *>(again->Overlay());
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->fText, typed);
  EXPECT_EQ(fChanges, 0);
}

// The frames of a photo that the project drops (it failed to decode) while
// they are open: clicks and typing afterwards change no event.
TEST_F(KindFrames, FramesOfAPhotoTheProjectDroppedChangeNothing) {
  // The two photos that stay get settings of their own, so a late write that went to the wrong
  // event would alter the snapshot.
  GiveKenBurns(Wide(), 1, 1, false);
  Tall()->SetOverlay(std::make_unique<tTextOverlayC>());
  // Taken before the damaged photo is added. Once that photo is dropped the project must give
  // these same bytes again, which makes them the yardstick for the clicks too.
  const QByteArray before = fProject.SnapshotBytes();

  const tEventRefR damaged = AddDamagedPhoto(3000);
  tEventC *event = damaged.Get();
  ASSERT_NE(event, nullptr);
  const tSpinTransitionC spinKind; // only names the frame's kind
  // Built while the event still exists, because its effect, transition and overlay choose the
  // frames. The order here is the one the casts below rely on: Ken Burns, shape, spin, text.
  std::unique_ptr<QWidget> frames[] = {
      std::unique_ptr<QWidget>(ui::CreateKindDialog(event->Effect(), damaged, &fHost)),
      std::unique_ptr<QWidget>(ui::CreateKindDialog(event->Transition(), damaged, &fHost)),
      std::unique_ptr<QWidget>(ui::CreateKindDialog(&spinKind, damaged, &fHost)),
      std::unique_ptr<QWidget>(ui::CreateKindDialog(event->Overlay(), damaged, &fHost)),
  };
  auto *kenBurns = qobject_cast<TKenBurnsDialog *>(frames[0].get());
  auto *shape = qobject_cast<TShapeDialog *>(frames[1].get());
  auto *spin = qobject_cast<TSpinDialog *>(frames[2].get());
  auto *text = qobject_cast<TTextDialog *>(frames[3].get());
  ASSERT_TRUE(kenBurns && shape && spin && text);
  // The project is about to destroy the event, so the plain pointer is given up. From here the
  // photo is known only by the id in damaged.
  event = nullptr;
  // The drop happens while events are processed, not inside AddDamagedPhoto, hence the wait. The
  // frames are open throughout and keep a reference to an event that can no longer be found.
  ASSERT_TRUE(testapp::WaitUntil([&] { return !fProject.FindEvent(damaged.fId); }));
  ASSERT_EQ(fProject.SnapshotBytes(), before);

  // Counts the user's input that reached the frames, so that the clicks are
  // known to have landed.
  int reached = 0;
  const auto click = [&](TRadioGroup *rGroup, int rItem) {
    // Connected for one click only. A connection left in place would count a second click on the
    // same group twice.
    const auto counting = QObject::connect(rGroup, &TRadioGroup::Clicked, [&] { ++reached; });
    Click(rGroup, rItem);
    QObject::disconnect(counting);
  };
  QObject::connect(kenBurns->fRandomCb, &QCheckBox::clicked, [&] { ++reached; });
  QObject::connect(text->fTextEdt, &QPlainTextEdit::textChanged, [&] { ++reached; });
  // The four frames share one host and the same spot, so each is shown, raised, used and hidden in
  // turn. As in Frame(), the posted layout events are delivered before the clicks.
  for (const auto &frame : frames) {
    frame->show();
    frame->raise();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&fHost));
    QCoreApplication::sendPostedEvents();
    if (frame.get() == kenBurns) {
      click(kenBurns->fPanRg, 1);
      click(kenBurns->fZoomRg, 2);
      QTest::mouseClick(kenBurns->fRandomCb, Qt::LeftButton);
    } else if (frame.get() == shape) {
      click(shape->fShapeRg, 3);
      click(shape->fZoomRg, 1);
    } else if (frame.get() == spin) {
      click(spin->fZoomRg, 1);
      click(spin->fSpinRg, 2);
    } else {
      click(text->fSizeRg, 2);
      click(text->fPositionRg, 0);
      text->fTextEdt->setFocus();
      TypeText(text->fTextEdt, "lost");
    }
    frame->hide();
  }
  // Two group clicks in each of the four frames make 8, the random box adds 1, and the four
  // letters of "lost" add one text change each. A smaller sum would mean that some input missed,
  // and the unchanged snapshot would then prove little.
  EXPECT_EQ(reached, 8 + 1 + 4);
  EXPECT_EQ(fProject.SnapshotBytes(), before);
  EXPECT_EQ(fChanges, 0);
}
