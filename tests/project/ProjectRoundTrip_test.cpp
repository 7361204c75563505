// A project written and read back is the project that was written: the
// undo history and the recovery file hold nothing but file bytes, so a
// field the file loses is a step that cannot be undone. Every field of the
// project and of every kind, with blanks, line breaks, markup characters,
// text outside Latin-1 and outside the BMP, extreme numbers and doubles that
// need all their digits: written, read into a fresh project, written again;
// the two writings must be equal byte for byte and the fields equal to the
// originals (which also catches a field lost by both writings).

#include "ProgramHome.h"
#include "ProjectModel.h"
#include "project/Project.h"
#include "project/history/UndoHistory.h"
#include "render/kinds/AlphaTransition.h"
#include "render/kinds/KenBurnsEffect.h"
#include "render/kinds/ShapeTransition.h"
#include "render/kinds/SpinTransition.h"
#include "render/kinds/TextOverlay.h"
#include "support/Files.h"

#include "QtTestPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <climits>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>

using testproject::Model;
using testproject::Show;

namespace {
QString U(const char *rUtf8) {
  return QString::fromUtf8(rUtf8);
}

// Texts that a file can carry: XML 1.0 has no form at all for most control
// characters (they are dropped on writing, see below).
const QStringList &EdgeTexts() {
  static const QStringList texts = {
      U(""),
      U(" "),
      U("   "),
      U("\t"),
      U("\r\n"),
      U("\n"),
      U(" lead"),
      U("trail "),
      U("  both  "),
      U("\tTabbed\t"),
      U("Line one\r\nLine two\r\n"),
      U("a\rb"),
      U("a\nb"),
      U("in  side\tblanks"),
      U("Tom & Jerry <live> \"q\" 'a'"),
      U("&amp; &#38; &lt; written as text"),
      U("]]> <![CDATA[x]]>"),
      U("<Text xml:space=\"preserve\"> </Text>"),
      U("Caf\u00e9 \u00ff \u00a9 \u00a0nbsp\u00a0"),
      U("\u0080\u009f\u007f"),
      U("Ελληνικά 日本語 Ω"),
      U("😀 𝄞 outside the BMP 🎵"),
      U(" 😀 "),
      U("\u3000ideographic blank\u3000"),
      QString(600, QChar(u'x')) + U(" ü 日"),
  };
  return texts;
}

const std::vector<int> &EdgeInts() {
  static const std::vector<int> ints = {0, 1, -1, 2, 1000, -1000000, INT_MAX, INT_MIN, INT_MAX - 1};
  return ints;
}

const std::vector<quint8> &EdgeBytes() {
  static const std::vector<quint8> bytes = {0, 1, 2, 3, 5, 8, 9, 127, 128, 255};
  return bytes;
}

const std::vector<double> &EdgeDoubles() {
  static const std::vector<double> doubles = {
      0.65,
      0.99,
      1.0,
      0.0,
      0.1 + 0.2, // 0.30000000000000004: 17 significant digits
      1.0 / 3.0,
      2.0 / 3.0,
      -0.5,
      123456789.12345679,
      1e-300,
      std::numeric_limits<double>::max(),
      -std::numeric_limits<double>::max(),
      std::numeric_limits<double>::min(),
      std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::epsilon(),
      1.0 + std::numeric_limits<double>::epsilon(),
  };
  return doubles;
}

// File names as held (full paths); the paths of the content block may also
// be empty.
const QStringList &EdgePaths() {
  static const QStringList paths = {
      U("/srv/show/Work/Photos/a.jpg"),
      U("/srv/show/Work/Photos/two  blanks.jpg"),
      U("/srv/show/Work/Photos/trailing.jpg "),
      U("/srv/show/Work/Photos/ lead.jpg"),
      U("/srv/show/Work/Photos/tab\t.jpg\t"),
      U("/srv/show/Work/line\nbreak.jpg"),
      U("/srv/show/Work/Zoë Ωμέγα 日本 😀.jpg"),
      U("/srv/show/Work/a&b<c>'d\"e.jpg"),
      U("/srv/show/Pictures/p.jpg"),
      U("/other/place/p.jpg"),
      U("C:\\Pictures\\d.jpg"),
      U("\\\\srv\\share\\q.jpg"),
  };
  return paths;
}

class tGeneratorC {
public:
  explicit tGeneratorC(unsigned rSeed) : fRandom(rSeed) {}

  int Below(int rCount) { return std::uniform_int_distribution<int>(0, rCount - 1)(fRandom); }
  bool Flip() { return Below(2) == 0; }

  // Mostly edge values, sometimes anything, so that values the tables do
  // not name are tried as well.
  QString Text() {
    if (Below(4) > 0)
      return EdgeTexts().at(Below(int(EdgeTexts().size())));
    // Joined pieces: a blank or line break inside, at the start or the end.
    return EdgeTexts().at(Below(int(EdgeTexts().size()))) +
           EdgeTexts().at(Below(int(EdgeTexts().size())));
  }
  int Int() {
    if (Below(4) > 0)
      return EdgeInts().at(Below(int(EdgeInts().size())));
    return int(std::uniform_int_distribution<qint64>(INT_MIN, INT_MAX)(fRandom));
  }
  quint8 Byte() {
    if (Flip())
      return EdgeBytes().at(Below(int(EdgeBytes().size())));
    return quint8(Below(256));
  }
  double Double() {
    if (Below(3) > 0)
      return EdgeDoubles().at(Below(int(EdgeDoubles().size())));
    // Any finite double, from its bits.
    for (;;) {
      const quint64 bits = std::uniform_int_distribution<quint64>()(fRandom);
      double value = 0;
      std::memcpy(&value, &bits, sizeof value);
      if (std::isfinite(value))
        return value;
    }
  }
  QString Path() { return EdgePaths().at(Below(int(EdgePaths().size()))); }
  QString ContentPath() { return Below(5) == 0 ? QString() : Path(); }

  std::unique_ptr<tKenBurnsEffectC> Effect() {
    auto effect = std::make_unique<tKenBurnsEffectC>(0, 0);
    effect->fDirection = Byte();
    effect->fZoom = Byte();
    effect->fRandom = Flip();
    // A random movement is kept once drawn; a stored movement with the
    // random flag off is what a file from elsewhere may hold.
    if (Below(3) > 0)
      effect->SetDescriptor(std::make_shared<tDescriptorC>(
          tDescriptorC{Int(), Int(), Double(), Int(), Int(), Double()}));
    return effect;
  }
  std::unique_ptr<tTransitionC> Transition() {
    switch (Below(3)) {
    case 0:
      return std::make_unique<tAlphaTransitionC>();
    case 1: {
      auto spin = std::make_unique<tSpinTransitionC>();
      spin->fZoom = Byte();
      spin->fDirection = Byte();
      return spin;
    }
    default: {
      auto shape = std::make_unique<tShapeTransitionC>();
      shape->fShape = Byte();
      shape->fDirection = Byte();
      return shape;
    }
    }
  }
  std::unique_ptr<tTextOverlayC> Overlay() {
    auto text = std::make_unique<tTextOverlayC>();
    text->fPosition = Byte();
    text->fSize = Byte();
    text->fText = Text();
    return text;
  }

  void Fill(tProjectC &rProject) {
    rProject.Clear();
    rProject.fMusicID = Int();
    rProject.fMusicFile = ContentPath();
    rProject.fMapFile = ContentPath();
    rProject.fLyricsFile = ContentPath();
    rProject.fStart = Int();
    rProject.fStop = Int();
    rProject.fFadeIn = Flip();
    rProject.fFadeOut = Flip();
    rProject.fUploadDescription = Text();
    rProject.fUploadCategory = Text();
    rProject.fUploadMusicID = Int();
    rProject.fUploadPrivate = Flip();
    rProject.fUploadTags = Text();
    rProject.fUploadTitle = Text();
    rProject.fUploadVidID = Text();
    const int count = Below(6);
    for (int i = 0; i < count; ++i) {
      auto *event = new tEventC;
      event->fKind = Below(3) == 0 ? tEventKindE::eVideo : tEventKindE::ePhoto;
      event->fFileName = Path();
      event->fRotate = Below(3) == 0 ? Int() : Below(5) - 1; // -1 (unturned) to 3
      if (Flip())
        event->SetEffect(Effect());
      if (Flip())
        event->SetTransition(Transition());
      if (Flip())
        event->SetOverlay(Overlay());
      rProject.AddEvent(Int(), event); // a time already taken replaces its event
    }
  }

private:
  std::mt19937_64 fRandom;
};

class ProjectRoundTripTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    fFile = fDir.filePath("Work/p.cpf");
    ASSERT_TRUE(QDir().mkpath(fDir.filePath("Work")));
  }

  // rProject written, read into a fresh project and written again, by the
  // snapshot that undo steps hold and by a saved file (with relative paths
  // when the project asks for them).
  void ExpectRoundTrip(const tProjectC &rProject) {
    // Compared as text: a failure shows the fields that differ.
    const std::string model = Show(Model(rProject));

    const QByteArray snapshot = rProject.SnapshotBytes();
    fRead.Clear();
    fRead.LoadFromBytes(snapshot, QString());
    EXPECT_EQ(Show(Model(fRead)), model) << "snapshot read back";
    EXPECT_EQ(fRead.SnapshotBytes().toStdString(), snapshot.toStdString());

    rProject.SaveToFile(fFile);
    const QByteArray saved = testfiles::ReadBytes(fFile);
    fRead.Clear();
    fRead.LoadFromFile(fFile);
    fRead.fRelativePaths = rProject.fRelativePaths;
    EXPECT_EQ(Show(Model(fRead)), model) << "file read back";
    EXPECT_EQ(fRead.SaveToBytes(fFile).toStdString(), saved.toStdString());
  }

  QTemporaryDir fDir;
  QString fFile;
  tProjectC fRead;
};

tEventC *AddEvent(tProjectC &rProject, int rTime, const QString &rFile) {
  auto *event = new tEventC;
  event->fFileName = rFile;
  rProject.AddEvent(rTime, event);
  return event;
}

void SetCaption(tEventC *rEvent, const QString &rText) {
  auto text = std::make_unique<tTextOverlayC>();
  text->fText = rText;
  rEvent->SetOverlay(std::move(text));
}
} // namespace

// Faults met in use, each on a project that is otherwise plain. Undoing an
// edit must put back exactly the state before it: otherwise the restored
// state reads as a new edit and the history records it again.
TEST_F(ProjectRoundTripTest, NamedCasesComeBackExactlyAndUndoDoesNotRecordAgain) {
  const QString photo = fDir.filePath("Work/a.jpg");
  const struct {
    const char *fName;
    std::function<void(tProjectC &)> fBuild;
  } cases[] = {
      {"caption with a leading and a trailing blank",
       [&](tProjectC &p) { SetCaption(AddEvent(p, 1000, photo), " Happy birthday! "); }},
      {"caption of blanks only", [&](tProjectC &p) { SetCaption(AddEvent(p, 1000, photo), "  "); }},
      {"caption of two lines",
       [&](tProjectC &p) { SetCaption(AddEvent(p, 1000, photo), "Line one\r\nLine two"); }},
      {"video event", [&](tProjectC &p) { AddEvent(p, 1000, photo)->fKind = tEventKindE::eVideo; }},
      {"description with line breaks, a lone CR and a trailing one",
       [&](tProjectC &p) { p.fUploadDescription = "First\r\nSecond\rThird\n"; }},
      {"title of a tab only", [&](tProjectC &p) { p.fUploadTitle = "\t"; }},
      {"photo whose name ends in a blank",
       [&](tProjectC &p) { AddEvent(p, 1000, fDir.filePath("Work/photo.jpg ")); }},
      {"music file whose name starts with a blank, saved relative",
       [&](tProjectC &p) {
         p.fMusicFile = fDir.filePath("Work/ song.mp3");
         p.fRelativePaths = true;
       }},
      {"movement kept with the random flag off (as read from another program's file)",
       [&](tProjectC &p) {
         auto effect = std::make_unique<tKenBurnsEffectC>();
         effect->fDirection = tKenBurnsEffectC::ePanLeft;
         effect->SetDescriptor(
             std::make_shared<tDescriptorC>(tDescriptorC{10, 20, 0.7, 30, 40, 0.9}));
         AddEvent(p, 1000, photo)->SetEffect(std::move(effect));
       }},
      {"random movement with zooms that need 17 digits",
       [&](tProjectC &p) {
         auto effect = std::make_unique<tKenBurnsEffectC>();
         effect->fRandom = true;
         effect->SetDescriptor(std::make_shared<tDescriptorC>(
             tDescriptorC{INT_MIN, INT_MAX, 0.1 + 0.2, -1, 0, std::numeric_limits<double>::max()}));
         AddEvent(p, 1000, photo)->SetEffect(std::move(effect));
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    tProjectC project;
    project.Clear();
    c.fBuild(project);
    ExpectRoundTrip(project);

    // The editor's way: an edit, then undo.
    tUndoHistoryC history(project);
    history.Reset(true);
    const QByteArray before = project.SnapshotBytes();
    AddEvent(project, 9000, photo);
    ASSERT_TRUE(history.Record("Add"));
    history.Undo();
    EXPECT_EQ(project.SnapshotBytes().toStdString(), before.toStdString());
    EXPECT_FALSE(history.Record("Nothing")) << "the undone state reads back as another";
    EXPECT_TRUE(history.IsUnchanged());
  }
}

// Characters that XML 1.0 cannot carry in any form (most control
// characters, halves of surrogate pairs) are left out of the file; once
// out, the project reads and writes the same.
TEST_F(ProjectRoundTripTest, CharactersXmlCannotCarryAreLeftOutOnce) {
  tProjectC project;
  project.Clear();
  project.fUploadTitle = QString(" a\x01") + QChar(0xD800) + "b\x1F ";
  project.fUploadTags = QString("\x02\x03");
  SetCaption(AddEvent(project, 0, fDir.filePath("Work/a.jpg")), QString("\x0B caption \x0C"));
  const QByteArray snapshot = project.SnapshotBytes();
  fRead.Clear();
  fRead.LoadFromBytes(snapshot, QString());
  EXPECT_EQ(fRead.fUploadTitle, " ab ");
  EXPECT_EQ(fRead.fUploadTags, "");
  ASSERT_EQ(fRead.Count(), 1);
  EXPECT_EQ(static_cast<const tTextOverlayC *>(fRead.EventAt(0)->Overlay())->fText, " caption ");
  EXPECT_EQ(fRead.SnapshotBytes().toStdString(), snapshot.toStdString());
}

// Seeded projects over every field and kind with edge values. A failure
// names its seed; the project it was is rebuilt from that seed alone.
TEST_F(ProjectRoundTripTest, GeneratedProjectsComeBackExactly) {
  tProjectC project;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    tGeneratorC generator(seed);
    generator.Fill(project);
    project.fRelativePaths = generator.Flip();
    ExpectRoundTrip(project);
    if (HasFailure())
      break; // one failing seed tells it; hundreds would bury it
  }
}

// What other programs wrote still reads as before: blanks around a value
// are not part of it unless the element says to keep them.
TEST_F(ProjectRoundTripTest, OldFilesStillReadTrimmed) {
  const QByteArray text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                          "<CorvestaProject>\r\n"
                          "\t<Content>\r\n"
                          "\t\t<Uploadtitle>  padded \t</Uploadtitle>\r\n"
                          "\t\t<Uploadtags>\r\n\t\t\tsplit over lines\r\n\t\t</Uploadtags>\r\n"
                          "\t\t<UploadCategory>   </UploadCategory>\r\n"
                          "\t</Content>\r\n"
                          "\t<Events>\r\n"
                          "\t\t<Event type=\"photo\">\r\n"
                          "\t\t\t<Time> 1000 </Time>\r\n"
                          "\t\t\t<File> /p/a.jpg </File>\r\n"
                          "\t\t\t<Overlay type=\"text_overlay\">\r\n"
                          "\t\t\t\t<Text>  Hello  </Text>\r\n"
                          "\t\t\t</Overlay>\r\n"
                          "\t\t</Event>\r\n"
                          "\t</Events>\r\n"
                          "</CorvestaProject>\r\n";
  fRead.Clear();
  fRead.fUploadCategory = "before";
  fRead.LoadFromBytes(text, QString());
  EXPECT_EQ(fRead.fUploadTitle, "padded");
  EXPECT_EQ(fRead.fUploadTags, "split over lines");
  EXPECT_EQ(fRead.fUploadCategory, "");
  ASSERT_EQ(fRead.Count(), 1);
  EXPECT_EQ(fRead.EventAt(0)->fTime, 1000);
  EXPECT_EQ(fRead.EventAt(0)->fFileName, "/p/a.jpg");
  EXPECT_EQ(static_cast<const tTextOverlayC *>(fRead.EventAt(0)->Overlay())->fText, "Hello");
}
