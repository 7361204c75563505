// The project file with the real kinds: golden files written byte for byte,
// read back into the same model, paths made relative and absolute, saves
// that fail without harming the old file, and malformed input.

#include "ProgramHome.h"
#include "ProjectModel.h"
#include "project/Project.h"
#include "project/paths/NativePaths.h"
#include "render/kinds/AlphaTransition.h"
#include "render/kinds/KenBurnsEffect.h"
#include "render/kinds/RegisterKinds.h"
#include "render/kinds/ShapeTransition.h"
#include "render/kinds/SpinTransition.h"
#include "render/kinds/TextOverlay.h"
#include "support/Files.h"

#include "QtTestPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>
#include <vector>

using testproject::Model;
using testproject::Show;

namespace {
// Makes missing parent folders and replaces old content. QFile closes when it goes out of scope,
// so the bytes are on disk when the caller goes on. A failed ASSERT ends just this helper; the
// calling test runs on with the failure recorded.
void WriteBytes(const QString &rPath, const QByteArray &rBytes) {
  QDir().mkpath(QFileInfo(rPath).absolutePath());
  QFile f(rPath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(rBytes);
}

// Points into the source tree, so an update of a golden file changes the checked-in file itself.
// VANTOREL_SOURCE_DIR has to be a string literal, since it is joined with the literal after it.
QString Fixture(const char *rName) {
  return QStringLiteral(VANTOREL_SOURCE_DIR "/tests/project/fixtures/") + rName;
}

// With VANTOREL_UPDATE_GOLDEN set, a golden file is rewritten from what the
// program writes (review the difference before committing it).
void MaybeUpdateGolden(const char *rName, const QByteArray &rBytes) {
  // A variable set to an empty value counts as not set. Callers run this before they compare, so
  // in an update run the comparison reads the bytes just written.
  if (!qEnvironmentVariableIsEmpty("VANTOREL_UPDATE_GOLDEN"))
    WriteBytes(Fixture(rName), rBytes);
}

// The caller owns the event until AddEvent hands it to a project. No time is set here, because
// AddEvent gets it as an argument.
tEventC *NewEvent(const QString &rFile, int rRotate = 0) {
  auto *event = new tEventC;
  event->fFileName = rFile;
  event->fRotate = rRotate;
  return event;
}

// A project with every kind, texts that need escaping and names outside
// Latin-1; its files live below rRoot.
void FillEveryKind(tProjectC &rProject, const QString &rRoot) {
  // Clear puts every field not set below into a known state. It also turns fRelativePaths off, so
  // a test that wants relative paths must set it after this call.
  rProject.Clear();
  rProject.fMusicID = 12;
  // Media and Photos lie under rRoot/Work and Pictures lies beside it. For a project saved in
  // rRoot/Work this gives both paths below the project's folder and one that has to step up out of
  // it.
  rProject.fMusicFile = rRoot + "/Work/Media/12.mp3";
  rProject.fMapFile = rRoot + "/Work/Media/12.czm";
  rProject.fLyricsFile = "";
  rProject.fStart = 1500;
  rProject.fStop = 61000;
  rProject.fFadeIn = true;
  rProject.fFadeOut = false;
  rProject.fUploadDescription = "He said \"hi\" & 'bye'";
  rProject.fUploadCategory = "Music";
  rProject.fUploadMusicID = 12;
  rProject.fUploadPrivate = true;
  rProject.fUploadTags = "summer, beach";
  rProject.fUploadTitle = "Tom & Jerry <live> ζ";
  rProject.fUploadVidID = "v123";

  tEventC *pan = NewEvent(rRoot + "/Work/Photos/a.jpg", 1);
  // The photo's size is passed in by hand, as no test here creates the photo files.
  pan->SetEffect(tKenBurnsEffectC::CreatePreset(0, 1024, 683));
  auto text = std::make_unique<tTextOverlayC>();
  text->fText = "Caption & <b>";
  pan->SetOverlay(std::move(text));
  rProject.AddEvent(0, pan);

  tEventC *random = NewEvent(rRoot + "/Pictures/Zoë Ωμέγα 日本.jpg");
  auto effect = std::make_unique<tKenBurnsEffectC>(1024, 768);
  effect->fRandom = true;
  effect->fDirection = 6;
  // The descriptor is given outright, so an effect marked random still has fixed numbers to
  // compare with the golden file.
  effect->SetDescriptor(
      std::make_shared<tDescriptorC>(tDescriptorC{400, 300, 0.65, 600, 420, 0.99}));
  random->SetEffect(std::move(effect));
  random->SetTransition(std::make_unique<tAlphaTransitionC>());
  rProject.AddEvent(2000, random);

  tEventC *spin = NewEvent(rRoot + "/Work/Photos/c.jpg", 3);
  auto spinTransition = std::make_unique<tSpinTransitionC>();
  // Zoom and direction get different values, as do shape and direction further down, so fields
  // swapped on writing would change the bytes.
  spinTransition->fZoom = 1;
  spinTransition->fDirection = 2;
  spin->SetTransition(std::move(spinTransition));
  auto caption = std::make_unique<tTextOverlayC>();
  caption->fPosition = tTextOverlayC::eTop;
  caption->fSize = tTextOverlayC::eLarge;
  // The emoji lies outside the 16-bit range and takes two QChars, yet it has to come out as one
  // character reference, &#128512;.
  caption->fText = "Ελληνικά 😀 \"quoted\"";
  spin->SetOverlay(std::move(caption));
  rProject.AddEvent(4500, spin);

  // This path does not start with rRoot, so it is the same string whatever folder the project is
  // built for.
  tEventC *shape = NewEvent("C:\\Pictures\\d.jpg");
  auto shapeTransition = std::make_unique<tShapeTransitionC>();
  shapeTransition->fShape = 4;
  shapeTransition->fDirection = 1;
  shape->SetTransition(std::move(shapeTransition));
  auto zoom = std::make_unique<tKenBurnsEffectC>(576, 768);
  // The second way to a preset: applied to an effect that exists already, where the first event
  // gets a finished one from CreatePreset. This photo is upright, the first one is wide.
  zoom->ApplyPreset(1);
  shape->SetEffect(std::move(zoom));
  rProject.AddEvent(7000, shape);
}

// The folder the golden files were written for.
const QString kGoldenRoot = QStringLiteral("/srv/show");

// Each test gets a fixture object and so a new folder of its own, removed with its contents
// afterwards. Tests can therefore reuse file names and leave files behind.
class ProjectFileTest : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works with a folder that
  // could not be made.
  void SetUp() override { ASSERT_TRUE(fDir.isValid()); }
  QString Path(const QString &rName) const { return fDir.filePath(rName); }
  QTemporaryDir fDir;
};
} // namespace

// Pins down the whole layout: CRLF line ends, tabs, the order and spelling of the elements, and
// that empty values are written as empty elements instead of being left out.
TEST_F(ProjectFileTest, EmptyProjectIsWrittenExactly) {
  tProjectC project;
  // Needed for the expected text: a new project has start and stop 0 and no fade-out, while Clear
  // gives -1, -1 and a fade-out.
  project.Clear();
  project.SaveToFile(Path("empty.cpf"));
  const QByteArray expected = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                              "<CorvestaProject>\r\n"
                              "\t<Content>\r\n"
                              "\t\t<MusicID>-1</MusicID>\r\n"
                              "\t\t<MusicFile></MusicFile>\r\n"
                              "\t\t<MapFile></MapFile>\r\n"
                              "\t\t<LyricsFile></LyricsFile>\r\n"
                              "\t\t<Start>-1</Start>\r\n"
                              "\t\t<Stop>-1</Stop>\r\n"
                              "\t\t<FadeIn>0</FadeIn>\r\n"
                              "\t\t<FadeOut>1</FadeOut>\r\n"
                              "\t\t<UploadDescription></UploadDescription>\r\n"
                              "\t\t<UploadCategory></UploadCategory>\r\n"
                              "\t\t<Uploadmusicid>0</Uploadmusicid>\r\n"
                              "\t\t<UploadprivateFlag>0</UploadprivateFlag>\r\n"
                              "\t\t<Uploadtags></Uploadtags>\r\n"
                              "\t\t<Uploadtitle></Uploadtitle>\r\n"
                              "\t\t<Uploadvidid></Uploadvidid>\r\n"
                              "\t</Content>\r\n"
                              "\t<Events>\r\n"
                              "\t</Events>\r\n"
                              "</CorvestaProject>\r\n";
  EXPECT_EQ(testfiles::ReadBytes(Path("empty.cpf")), expected);
  // Saving leaves the project's own file name alone.
  EXPECT_EQ(project.fFileName, "");
}

TEST_F(ProjectFileTest, EveryKindMatchesTheGoldenFileAndReadsBack) {
  tProjectC project;
  FillEveryKind(project, kGoldenRoot);
  const QString out = Path("every_kind.cpf");
  project.SaveToFile(out);
  const QByteArray written = testfiles::ReadBytes(out);
  MaybeUpdateGolden("every_kind.cpf", written);
  EXPECT_EQ(written, testfiles::ReadBytes(Fixture("every_kind.cpf")));
  // Latin-1 bytes for what Latin-1 holds, references for the rest.
  EXPECT_TRUE(written.contains("Zo\xEB &#937;&#956;&#941;&#947;&#945; &#26085;&#26412;.jpg"));
  // One reference for the pair of 16-bit units, not one for each half.
  EXPECT_TRUE(written.contains("&#128512;"));
  EXPECT_TRUE(written.contains("<Uploadtitle>Tom &amp; Jerry &lt;live&gt; &#950;</Uploadtitle>"));

  tProjectC reread;
  reread.Clear();
  // Reads the checked-in file, not the one just written. Its paths are absolute, so the folder it
  // is read from does not change them.
  reread.LoadFromFile(Fixture("every_kind.cpf"));
  EXPECT_EQ(Model(reread), Model(project)) << Show(Model(reread));
  EXPECT_EQ(reread.fFileName, Fixture("every_kind.cpf"));
  // A new event starts with fNew set; loading has to turn it off.
  for (int i = 0; i < reread.Count(); ++i)
    EXPECT_FALSE(reread.EventAt(i)->fNew);
}

TEST_F(ProjectFileTest, RelativePathsMatchTheGoldenFileAndResolveAgainstTheFolder) {
  // The same project below a folder of this run, saved with relative paths:
  // the bytes cannot depend on where the folder is.
  const QString root = fDir.path();
  tProjectC project;
  FillEveryKind(project, root);
  // Has to follow FillEveryKind, whose Clear would reset it.
  project.fRelativePaths = true;
  const QString out = root + "/Work/a.cpf";
  // FillEveryKind just names paths and creates nothing, so the folder to save in is made here.
  QDir().mkpath(root + "/Work");
  project.SaveToFile(out);
  MaybeUpdateGolden("every_kind_relative.cpf", testfiles::ReadBytes(out));
  EXPECT_EQ(testfiles::ReadBytes(out), testfiles::ReadBytes(Fixture("every_kind_relative.cpf")));

  tProjectC reread;
  reread.Clear();
  reread.LoadFromFile(out);
  EXPECT_EQ(Model(reread), Model(project)) << Show(Model(reread));
  // This photo lies outside the project's folder, so its relative path had to step up from Work.
  // After loading it is a plain absolute path again, with no ".." left in it.
  EXPECT_EQ(reread.EventAtTime(2000)->fFileName, root + "/Pictures/Zoë Ωμέγα 日本.jpg");
}

TEST_F(ProjectFileTest, FileWrittenOnWindowsOpensHere) {
  const QString folder = fDir.path() + "/Work";
  // Mixes the forms a path can take: relative with backslashes, with "..", with ".\", with a drive
  // letter and with a server name. Spaces and a tab surround some values, and the title holds a
  // raw Latin-1 byte beside references.
  const QByteArray text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                          "<CorvestaProject>\r\n"
                          "\t<Content>\r\n"
                          "\t\t<MusicID>7</MusicID>\r\n"
                          "\t\t<MusicFile>  Media\\7.mp3 \t</MusicFile>\r\n"
                          "\t\t<MapFile>..\\Maps\\7.czm</MapFile>\r\n"
                          "\t\t<LyricsFile>D:\\Lyrics\\7.kml</LyricsFile>\r\n"
                          "\t\t<Uploadtitle> Caf\xE9 &amp; &#955; </Uploadtitle>\r\n"
                          "\t</Content>\r\n"
                          "\t<Events>\r\n"
                          "\t\t<Photo>\r\n"
                          "\t\t\t<Time>500</Time>\r\n"
                          "\t\t\t<File>.\\p.jpg</File>\r\n"
                          "\t\t</Photo>\r\n"
                          "\t\t<Event type=\"photo\">\r\n"
                          "\t\t\t<Time>1000</Time>\r\n"
                          "\t\t\t<File>\\\\srv\\share\\q.jpg</File>\r\n"
                          "\t\t</Event>\r\n"
                          "\t</Events>\r\n"
                          "</CorvestaProject>\r\n";
  WriteBytes(folder + "/w.cpf", text);
  tProjectC project;
  project.Clear();
  project.LoadFromFile(folder + "/w.cpf");
  EXPECT_EQ(project.fMusicID, 7);
  // The white space around the value is dropped, the backslash becomes a slash, and the rest is
  // taken from the project file's folder.
  EXPECT_EQ(project.fMusicFile, folder + "/Media/7.mp3");
  // The ".." goes from Work up to the temporary folder, which gives its Maps folder and not
  // Work/Maps.
  EXPECT_EQ(project.fMapFile, fDir.path() + "/Maps/7.czm");
  // A path with a drive letter counts as absolute and stays as it is, backslashes included.
  EXPECT_EQ(project.fLyricsFile, "D:\\Lyrics\\7.kml");
  EXPECT_EQ(project.fUploadTitle, QString::fromUtf8("Café & λ"));
  // The Photo element and the Event element of type photo both give an event.
  ASSERT_EQ(project.Count(), 2);
  EXPECT_EQ(project.EventAt(0)->fFileName, folder + "/p.jpg");
  // A server path counts as absolute too and is not put below the project's folder.
  EXPECT_EQ(project.EventAt(1)->fFileName, "\\\\srv\\share\\q.jpg");
}

TEST_F(ProjectFileTest, ReadingRules) {
  const QByteArray text =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
      "<CorvestaProject>\r\n"
      "<!-- a comment -->\r\n"
      "<Unknown><Start>5</Start></Unknown>\r\n"
      "<Content>\r\n"
      "<Start> 2500 </Start><Stop>99999999999</Stop><MusicID>12abc</MusicID>\r\n"
      "<FadeIn>257</FadeIn><FadeOut>512</FadeOut><UploadprivateFlag>TRUE</UploadprivateFlag>\r\n"
      "<Uploadmusicid>-2147483648</Uploadmusicid><musicfile>/x.mp3</musicfile>\r\n"
      "</Content>\r\n"
      "<Events>\r\n"
      "<Event type=\"video\"><Time>1000</Time><Rotate>x</Rotate><File>/p/one.jpg</File>\r\n"
      "  <Transition type=\"ALPHA_DISSOLVE\"/>\r\n"
      "  <Effect type=\"no_such_effect\"><Direction>1</Direction></Effect>\r\n"
      "  <Overlay><Text>no type</Text></Overlay>\r\n"
      "</Event>\r\n"
      "<Event type=\"Video\"><Time>1000</Time><File>/p/two.jpg</File></Event>\r\n"
      "<Event><Time>3000</Time><Rotate>2</Rotate><File>/p/three.jpg</File>\r\n"
      "  <Transition type=\"spin_transition\"><Zoom>1</Zoom></Transition>\r\n"
      "  <Transition type=\" alpha_dissolve\"/>\r\n"
      "  <Transition type=\"Shape_transition\"><Shape>2</Shape></Transition>\r\n"
      "</Event>\r\n"
      "<Other><Time>4000</Time></Other>\r\n"
      "</Events>\r\n"
      "<Content><FadeOut>-1</FadeOut></Content>\r\n"
      "</CorvestaProject>\r\n";
  WriteBytes(Path("r.cpf"), text);
  tProjectC project;
  project.Clear();
  // Gives the load an old value to replace, as the file has no element spelled MusicFile.
  project.fMusicFile = "/before.mp3";
  project.LoadFromFile(Path("r.cpf"));

  // The spaces around the number are ignored, and so is the Start of 5, which stands inside an
  // unknown element and not in Content.
  EXPECT_EQ(project.fStart, 2500);
  EXPECT_EQ(project.fStop, -1);    // does not fit 32 bits
  EXPECT_EQ(project.fMusicID, -1); // not an integer
  EXPECT_TRUE(project.fFadeIn);    // 257: low byte 1
  EXPECT_TRUE(project.fFadeOut);   // the second block's -1: low byte 255
  // The word TRUE is not a number and does not switch the flag on.
  EXPECT_FALSE(project.fUploadPrivate);
  // The lowest 32-bit value still has to be read. It is spelled as a subtraction because
  // 2147483648 does not fit an int, so a minus sign before it would give a wider type.
  EXPECT_EQ(project.fUploadMusicID, -2147483647 - 1);
  EXPECT_EQ(project.fMusicFile, ""); // emptied; names compare with case

  // Four entries give two events: the second one at 1000 is dropped because the time is taken, and
  // the Other element is not an event.
  ASSERT_EQ(project.Count(), 2);
  const tEventC *first = project.EventAt(0);
  EXPECT_EQ(first->fFileName, "/p/one.jpg"); // the first of two at 1000
  EXPECT_EQ(first->fKind, tEventKindE::eVideo);
  // A rotation that is not a number reads as -1, not as 0.
  EXPECT_EQ(first->fRotate, -1);
  ASSERT_NE(first->Transition(), nullptr);
  // The file says ALPHA_DISSOLVE: case does not matter when a kind is looked up, and the kind
  // reports its own spelling.
  EXPECT_EQ(first->Transition()->TypeName(), "alpha_dissolve");
  EXPECT_EQ(first->Transition()->fEvent, first);
  // An effect of unknown type is passed over without an error and the rest of the event is kept.
  // The same goes for the overlay below, which has no type.
  EXPECT_EQ(first->Effect(), nullptr);
  EXPECT_EQ(first->Overlay(), nullptr);

  const tEventC *third = project.EventAt(1);
  EXPECT_EQ(third->fTime, 3000);
  // An event without a type attribute is a photo.
  EXPECT_EQ(third->fKind, tEventKindE::ePhoto);
  ASSERT_NE(third->Transition(), nullptr);
  // The event has three Transition elements, and the last one is what remains; the spin transition
  // read first is gone.
  EXPECT_EQ(third->Transition()->TypeName(), "Shape_transition");
  // The cast relies on the type name checked just above.
  EXPECT_EQ(static_cast<const tShapeTransitionC *>(third->Transition())->fShape, 2);

  // A video event is written back as a video event.
  project.SaveToFile(Path("out.cpf"));
  const QByteArray out = testfiles::ReadBytes(Path("out.cpf"));
  EXPECT_EQ(out.count("<Event type=\"video\">"), 1);
  // The event that had no type in the file is written with an explicit one.
  EXPECT_EQ(out.count("<Event type=\"photo\">"), 1);
}

// The events of a file are added in one pass; the result is what adding them
// one at a time in file order gives: time order, the first of a time wins.
TEST_F(ProjectFileTest, EventsInAnyOrderReadIntoTimeOrderFirstOfATimeWins) {
  const int count = 2000;
  std::vector<int> times(count);
  // 7919 and 2000 share no factor, so each of the 2000 remainders turns up exactly once. For
  // example, i = 1 gives 1919 and the time 19190, and i = 2 gives 1838 and 18380. The largest
  // product is about 15.8 million and fits an int.
  for (int i = 0; i < count; ++i)
    times[i] = (i * 7919) % count * 10; // a fixed shuffle of 0, 10, ... 19990
  QByteArray text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<CorvestaProject>"
                    "<Events>\r\n";
  const auto event = [](int rTime, const QString &rFile) {
    return QString("<Event><Time>%1</Time><File>/p/%2.jpg</File></Event>\r\n")
        .arg(rTime)
        .arg(rFile)
        .toLatin1();
  };
  for (int i = 0; i < count; ++i) {
    text += event(times[i], QString::number(i));
    // True for i = 0, 500, 1000 and 1500, so the file holds 2004 events, four of which must be
    // dropped.
    if (i % 500 == 0) // a later event at a time already taken
      text += event(times[i], "late");
  }
  text += "</Events></CorvestaProject>\r\n";
  WriteBytes(Path("shuffled.cpf"), text);
  tProjectC project;
  project.LoadFromFile(Path("shuffled.cpf"));

  ASSERT_EQ(project.Count(), count);
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(project.TimeAt(i), i * 10) << i;
  // The file name carries the event's place in the file. The lookup at 19190 must give /p/1.jpg,
  // for example, and "late" must not turn up at any time.
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(project.EventAtTime(times[i])->fFileName, QString("/p/%1.jpg").arg(i)) << i;
}

TEST_F(ProjectFileTest, MalformedInputNeverCrashes) {
  const QByteArray valid = testfiles::ReadBytes(Fixture("every_kind.cpf"));
  // With an empty fixture, the truncated case would be no more than the empty case again.
  ASSERT_FALSE(valid.isEmpty());
  // Nests 5000 elements inside a title and closes none, so the text is both very deep and not well
  // formed.
  QByteArray deep = "<CorvestaProject><Content><Uploadtitle>";
  for (int i = 0; i < 5000; ++i)
    deep += "<a>";
  deep += "<CorvestaProject>";

  // An exact message is given where the text is well-formed XML with the wrong root; for the
  // others any text but an empty one will do. The binary case passes its length of 9, because its
  // first byte is zero and would otherwise end the string.
  const struct {
    const char *fName;
    QByteArray fText;
    const char *fMessage; // nullptr: any message
  } cases[] = {
      {"empty", "", nullptr},
      {"not XML", "this is not a project", nullptr},
      {"binary", QByteArray("\x00\x01\xFF\xFE junk", 9), nullptr},
      {"truncated", valid.left(valid.size() / 2), nullptr},
      {"wrong root", "<?xml version=\"1.0\"?><CorvestaMap><Content/></CorvestaMap>",
       "expected \"CorvestaProject\" node, not found"},
      {"root in other case", "<corvestaproject/>", "expected \"CorvestaProject\" node, not found"},
      {"deeply nested", deep, nullptr},
  };
  for (const auto &c : cases) {
    WriteBytes(Path("bad.cpf"), c.fText);
    tProjectC project;
    project.Clear();
    // A marker that a load must not touch. A truncated file could still offer readable elements in
    // its first half, so this and the count of 0 show that nothing is taken over before the whole
    // text has been parsed.
    project.fUploadTitle = "kept";
    try {
      project.LoadFromFile(Path("bad.cpf"));
      // Records the failure and goes on, so the remaining cases still run.
      ADD_FAILURE() << c.fName << ": no error";
    } catch (const std::runtime_error &e) {
      if (c.fMessage)
        EXPECT_STREQ(e.what(), c.fMessage) << c.fName;
      else
        EXPECT_STRNE(e.what(), "") << c.fName;
    }
    // Nothing was read, but the file name is already the new one.
    EXPECT_EQ(project.fUploadTitle, "kept") << c.fName;
    EXPECT_EQ(project.Count(), 0) << c.fName;
    EXPECT_EQ(project.fFileName, Path("bad.cpf")) << c.fName;
  }

  tProjectC project;
  EXPECT_THROW(project.LoadFromFile(Path("missing.cpf")), std::runtime_error);
}

TEST_F(ProjectFileTest, MissingElementsKeepOrDefault) {
  WriteBytes(Path("m.cpf"), "<CorvestaProject><Content/><Events><Event/>"
                            "<Event><Time>10</Time><Effect type=\"ken_burns\"/></Event>"
                            "</Events></CorvestaProject>");
  tProjectC project;
  project.Clear();
  project.fStart = 100;
  project.fMusicID = 5;
  project.fUploadTitle = "kept";
  project.LoadFromFile(Path("m.cpf"));
  // A missing Start leaves the old value, while a missing MusicID resets it: the 5 set above
  // becomes -1.
  EXPECT_EQ(project.fStart, 100);
  EXPECT_EQ(project.fMusicID, -1);
  EXPECT_EQ(project.fUploadTitle, "kept");
  ASSERT_EQ(project.Count(), 2);
  // An event without Time goes to 0, and one without File gets an empty name; neither is refused.
  EXPECT_EQ(project.EventAt(0)->fTime, 0);
  EXPECT_EQ(project.EventAt(0)->fFileName, "");
  // The cast is part of the check, as it gives null unless the effect is of this very kind.
  const auto *effect = dynamic_cast<const tKenBurnsEffectC *>(project.EventAt(1)->Effect());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->fPhotoWidth, 0);
  EXPECT_EQ(effect->fPhotoHeight, 0);
}

TEST_F(ProjectFileTest, FailedWriteLeavesTheOldFileIntact) {
  const QString target = Path("keep.cpf");
  // A known filling, so that even one changed byte or a new length would show afterwards.
  WriteBytes(target, QByteArray(4096, 'o'));
  tProjectC project;
  // Built for the golden root, so that the last save can be compared with the golden file.
  FillEveryKind(project, kGoldenRoot);

  // A write that the system refuses part way: the file size limit.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  // Lowers just the soft limit. The hard limit stays, which lets the process raise the soft one
  // again without special rights. The project needs more than 256 bytes, so its write is cut off
  // part way.
  small.rlim_cur = 256;
  // By default this signal ends the process. When it is ignored, the write fails with an error
  // instead, which the save can report. It has to be in place before the limit is lowered.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    project.SaveToFile(target);
  } catch (const std::runtime_error &e) {
    message = e.what();
  }
  // Restored before any result is checked, since the limit holds for every file this process
  // writes, and before the signal handler, so that no write meets the limit with the default
  // action in force.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previousHandler);

  // Also fails if the save threw nothing, as the message is then still empty.
  EXPECT_NE(message.find("keep.cpf"), std::string::npos) << message;
  EXPECT_NE(message.find("File too large"), std::string::npos) << message;
  EXPECT_EQ(testfiles::ReadBytes(target), QByteArray(4096, 'o'));
  // The old file is the only one in the folder: the failed save left no partial or temporary file
  // behind.
  EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files), QStringList{"keep.cpf"});

  // Once the write goes through, the file is replaced whole.
  project.SaveToFile(target);
  EXPECT_EQ(testfiles::ReadBytes(target), testfiles::ReadBytes(Fixture("every_kind.cpf")));
}

TEST_F(ProjectFileTest, SaveIntoReadOnlyFolderFails) {
  const QString folder = Path("ro");
  QDir().mkpath(folder);
  WriteBytes(folder + "/p.cpf", "old");
  // The folder can still be entered and read, but no file can be created in it. The old p.cpf
  // keeps its own permissions, so what stops the save is the folder alone.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
  tProjectC project;
  project.Clear();
  // Asked after the change, because a user such as root may write in spite of the permissions, and
  // the save would then succeed.
  const bool writable = QFileInfo(folder).isWritable();
  if (!writable) {
    try {
      project.SaveToFile(folder + "/p.cpf");
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find("p.cpf"), std::string::npos) << e.what();
    }
    EXPECT_EQ(testfiles::ReadBytes(folder + "/p.cpf"), "old");
  }
  // The rights come back before the skip, which leaves the test at once; without them the
  // temporary folder could not be emptied and removed.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (writable)
    GTEST_SKIP() << "running with rights that ignore folder permissions";
}

TEST_F(ProjectFileTest, SaveWhereNoFileCanBeMadeReportsTheSystemMessage) {
  // A plain file stands where the path needs a folder. This fails for every user, root included,
  // unlike a folder without write permission.
  WriteBytes(Path("plain"), "a file, not a folder");
  tProjectC project;
  project.Clear();
  try {
    project.SaveToFile(Path("plain/p.cpf"));
    FAIL() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find("Cannot create file"), std::string::npos) << e.what();
  }
}
