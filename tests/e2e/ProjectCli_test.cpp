// vantorel-cli project-info, project-resave and path run as a user runs
// them: JSON or one line on stdout, errors on stderr with exit status 1.

#include "support/CliRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A project written by the Windows program: relative backslash paths, a
// photo that does not exist, every kind.
const QByteArray kProject = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                            "<CorvestaProject>\r\n"
                            "\t<Content>\r\n"
                            "\t\t<MusicID>12</MusicID>\r\n"
                            "\t\t<MusicFile>Media\\12.mp3</MusicFile>\r\n"
                            "\t\t<MapFile></MapFile>\r\n"
                            "\t\t<LyricsFile></LyricsFile>\r\n"
                            "\t\t<Start>1500</Start>\r\n"
                            "\t\t<Stop>61000</Stop>\r\n"
                            "\t\t<FadeIn>1</FadeIn>\r\n"
                            "\t\t<FadeOut>0</FadeOut>\r\n"
                            "\t\t<UploadDescription>d</UploadDescription>\r\n"
                            "\t\t<UploadCategory>Music</UploadCategory>\r\n"
                            "\t\t<Uploadmusicid>12</Uploadmusicid>\r\n"
                            "\t\t<UploadprivateFlag>TRUE</UploadprivateFlag>\r\n"
                            "\t\t<Uploadtags>a, b</Uploadtags>\r\n"
                            "\t\t<Uploadtitle>Tom &amp; Jerry &#955;</Uploadtitle>\r\n"
                            "\t\t<Uploadvidid>v1</Uploadvidid>\r\n"
                            "\t</Content>\r\n"
                            "\t<Events>\r\n"
                            "\t\t<Event type=\"video\">\r\n"
                            "\t\t\t<Time>0</Time>\r\n"
                            "\t\t\t<Rotate>1</Rotate>\r\n"
                            "\t\t\t<File>Photos\\missing.jpg</File>\r\n"
                            "\t\t\t<Effect type=\"ken_burns\">\r\n"
                            "\t\t\t\t<Direction>2</Direction>\r\n"
                            "\t\t\t\t<Zoom>1</Zoom>\r\n"
                            "\t\t\t\t<Random>0</Random>\r\n"
                            "\t\t\t</Effect>\r\n"
                            "\t\t\t<Overlay type=\"text_overlay\">\r\n"
                            "\t\t\t\t<Position>2</Position>\r\n"
                            "\t\t\t\t<Size>1</Size>\r\n"
                            "\t\t\t\t<Text>Hi &lt;there&gt;</Text>\r\n"
                            "\t\t\t</Overlay>\r\n"
                            "\t\t</Event>\r\n"
                            "\t\t<Event type=\"photo\">\r\n"
                            "\t\t\t<Time>2000</Time>\r\n"
                            "\t\t\t<Rotate>0</Rotate>\r\n"
                            "\t\t\t<File>..\\elsewhere.jpg</File>\r\n"
                            "\t\t\t<Transition type=\"Shape_transition\">\r\n"
                            "\t\t\t\t<Shape>1</Shape>\r\n"
                            "\t\t\t\t<Direction>0</Direction>\r\n"
                            "\t\t\t</Transition>\r\n"
                            "\t\t</Event>\r\n"
                            "\t\t<Event type=\"photo\">\r\n"
                            "\t\t\t<Time>4000</Time>\r\n"
                            "\t\t\t<Rotate>0</Rotate>\r\n"
                            "\t\t\t<File>C:\\Pictures\\w.jpg</File>\r\n"
                            "\t\t\t<Transition type=\"ALPHA_DISSOLVE\"/>\r\n"
                            "\t\t</Event>\r\n"
                            "\t\t<Event type=\"photo\">\r\n"
                            "\t\t\t<Time>6000</Time>\r\n"
                            "\t\t\t<Rotate>0</Rotate>\r\n"
                            "\t\t\t<File>Photos\\s.jpg</File>\r\n"
                            "\t\t\t<Transition type=\"spin_transition\">\r\n"
                            "\t\t\t\t<Direction>1</Direction>\r\n"
                            "\t\t\t\t<Zoom>1</Zoom>\r\n"
                            "\t\t\t</Transition>\r\n"
                            "\t\t</Event>\r\n"
                            "\t</Events>\r\n"
                            "</CorvestaProject>\r\n";

// Each test starts with kProject saved as Work/a.cpf in a fresh temporary folder. The project sits
// one level down so that its "..\elsewhere.jpg" still points inside that folder.
class ProjectCli : public ::testing::Test {
protected:
  // A failed ASSERT here keeps the test body from running. The file is closed when f goes out of
  // scope, so the CLI sees the whole project.
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    QDir().mkpath(Path("Work"));
    QFile f(Path("Work/a.cpf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kProject);
  }

  // Builds a name without checking that it exists, so it also serves for files that are meant to
  // be missing or that the CLI is to create. The name must be relative.
  QString Path(const QString &rName) const { return fDir.filePath(rName); }

  // The settings path lies in the test's own folder, so no two tests share it, and none of them
  // creates the file beforehand.
  tCliRunR Run(const QStringList &rArgs) const {
    return RunCli(rArgs, fDir.path(), {{"VANTOREL_SETTINGS", Path("settings.ini")}});
  }

  // Deleted together with its contents when the fixture is destroyed, after each test.
  QTemporaryDir fDir;
};
} // namespace

TEST_F(ProjectCli, ProjectInfoPrintsTheProjectAsRead) {
  const tCliRunR run = Run({"project-info", Path("Work/a.cpf")});
  ASSERT_EQ(run.fStatus, 0) << run.fErr.toStdString();
  const QJsonObject json = run.Json();
  // Relative paths are expected back joined to the folder of the project file, with forward
  // slashes: "Media\12.mp3" becomes Work/Media/12.mp3 under the temporary folder.
  const QString work = Path("Work");
  EXPECT_EQ(json["file"].toString(), work + "/a.cpf");
  EXPECT_EQ(json["musicId"].toInt(), 12);
  EXPECT_EQ(json["musicFile"].toString(), work + "/Media/12.mp3");
  // An empty element must stay an empty string and not turn into the project's folder.
  EXPECT_EQ(json["mapFile"].toString(), "");
  EXPECT_EQ(json["lyricsFile"].toString(), "");
  EXPECT_EQ(json["start"].toInt(), 1500);
  EXPECT_EQ(json["stop"].toInt(), 61000);
  EXPECT_EQ(json["fadeIn"], true);
  EXPECT_EQ(json["fadeOut"], false);
  // The flag is written as TRUE in the file yet reads as false; the resave test relies on the same
  // reading when it expects 0. The title shows that both &amp; and the numeric reference &#955;
  // are decoded, the latter to a letter that ISO-8859-1 lacks.
  EXPECT_EQ(json["upload"].toObject(), (QJsonObject{{"description", "d"},
                                                    {"category", "Music"},
                                                    {"musicId", 12},
                                                    {"private", false},
                                                    {"tags", "a, b"},
                                                    {"title", QString::fromUtf8("Tom & Jerry λ")},
                                                    {"vidId", "v1"}}));

  const QJsonArray events = json["events"].toArray();
  // Stops the test on a wrong count, since the checks below look up events 0 to 3.
  ASSERT_EQ(events.size(), 4);
  const QJsonObject first = events[0].toObject();
  EXPECT_EQ(first["time"].toInt(), 0);
  EXPECT_EQ(first["kind"].toString(), "video");
  EXPECT_EQ(first["rotate"].toInt(), 1);
  EXPECT_EQ(first["file"].toString(), work + "/Photos/missing.jpg"); // listed though missing
  // Direction and zoom stay numbers, while random turns from 0 into a boolean. The descriptor key
  // is present even though the file gives none.
  EXPECT_EQ(first["effect"].toObject(), (QJsonObject{{"type", "ken_burns"},
                                                     {"direction", 2},
                                                     {"zoom", 1},
                                                     {"random", false},
                                                     {"descriptor", QJsonValue::Null}}));
  // isNull() is false for a key that is absent, so the key has to be there with an explicit null.
  EXPECT_TRUE(first["transition"].isNull());
  EXPECT_EQ(first["overlay"].toObject(),
            (QJsonObject{
                {"type", "text_overlay"}, {"position", 2}, {"size", 1}, {"text", "Hi <there>"}}));
  const QJsonObject second = events[1].toObject();
  // The ".." is resolved, not just appended: from Work it leads to the temporary folder itself.
  EXPECT_EQ(second["file"].toString(), Path("elsewhere.jpg"));
  EXPECT_TRUE(second["effect"].isNull());
  EXPECT_TRUE(second["overlay"].isNull());
  // This type keeps its capital S, whereas ALPHA_DISSOLVE in the next event is reported in lower
  // case.
  EXPECT_EQ(second["transition"].toObject(),
            (QJsonObject{{"type", "Shape_transition"}, {"shape", 1}, {"direction", 0}}));
  // A path with a drive letter counts as absolute and comes back untouched, backslashes included,
  // instead of being joined to Work.
  EXPECT_EQ(events[2].toObject()["file"].toString(), "C:\\Pictures\\w.jpg");
  EXPECT_EQ(events[2].toObject()["transition"].toObject(),
            (QJsonObject{{"type", "alpha_dissolve"}}));
  // The file has Direction before Zoom; QJsonObject compares by key, so the order does not matter
  // here.
  EXPECT_EQ(events[3].toObject()["transition"].toObject(),
            (QJsonObject{{"type", "spin_transition"}, {"zoom", 1}, {"direction", 1}}));
}

TEST_F(ProjectCli, ProjectInfoErrors) {
  QFile f(Path("wrong.cpf"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Well-formed XML, so the failure can come only from the root's name.
  f.write("<?xml version=\"1.0\"?><CadenzMap/>");
  // f is still in scope when the CLI runs, so it has to be closed by hand for the buffered text to
  // reach the disk.
  f.close();
  tCliRunR run = Run({"project-info", Path("wrong.cpf")});
  EXPECT_EQ(run.fStatus, 1);
  EXPECT_TRUE(run.fOut.isEmpty());
  EXPECT_TRUE(run.fErr.contains("expected \"CorvestaProject\" node, not found"))
      << run.fErr.toStdString();

  // This file was never created; the error must name it.
  run = Run({"project-info", Path("none.cpf")});
  EXPECT_EQ(run.fStatus, 1);
  EXPECT_TRUE(run.fErr.contains("none.cpf")) << run.fErr.toStdString();
}

TEST_F(ProjectCli, ResaveWritesThroughTheProjectCode) {
  // Resaving with relative paths gives back the paths as they were written,
  // with this system's separator; a path on another root stays absolute.
  tCliRunR run = Run({"project-resave", Path("Work/a.cpf"), Path("Work/b.cpf"), "--relative"});
  // Later steps open the written file, so a failed run ends the test here.
  ASSERT_EQ(run.fStatus, 0) << run.fErr.toStdString();
  QFile f(Path("Work/b.cpf"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Starting from the original bytes means that whatever is not replaced below must come back
  // identical: tabs, CRLF line ends, entities, empty elements and the order of tags.
  QByteArray expected = kProject;
  // Besides the separators, two values are normalised by the round trip: the private flag becomes
  // 0 and the dissolve type becomes lower case. The C:\Pictures path has no replacement because it
  // is written back as it was.
  expected.replace("Media\\12.mp3", "Media/12.mp3")
      .replace("Photos\\missing.jpg", "Photos/missing.jpg")
      .replace("Photos\\s.jpg", "Photos/s.jpg")
      .replace("..\\elsewhere.jpg", "../elsewhere.jpg")
      .replace("<UploadprivateFlag>TRUE", "<UploadprivateFlag>0")
      .replace("ALPHA_DISSOLVE", "alpha_dissolve");
  EXPECT_EQ(f.readAll(), expected);

  // Without --relative every path is written in full.
  run = Run({"project-resave", Path("Work/a.cpf"), Path("c.cpf")});
  ASSERT_EQ(run.fStatus, 0) << run.fErr.toStdString();
  QFile c(Path("c.cpf"));
  ASSERT_TRUE(c.open(QIODevice::ReadOnly));
  // The copy is saved outside Work, yet the music path still leads into Work/Media, so paths are
  // resolved against the source project's folder and not the target's.
  EXPECT_TRUE(
      c.readAll().contains(("<MusicFile>" + Path("Work/Media/12.mp3") + "</MusicFile>").toUtf8()));

  // The target's parent folders do not exist, and resaving must fail and name the file, not create
  // them.
  run = Run({"project-resave", Path("Work/a.cpf"), Path("no/such/folder/d.cpf")});
  EXPECT_EQ(run.fStatus, 1);
  EXPECT_TRUE(run.fErr.contains("d.cpf")) << run.fErr.toStdString();
}

TEST_F(ProjectCli, PathCommands) {
  const struct {
    QStringList fArgs;
    // The exact bytes on stdout, including the newline.
    QByteArray fOut;
  } cases[] = {
      {{"path", "relative", "C:\\Work\\Sub\\", "C:\\Pictures\\p.jpg"}, "..\\..\\Pictures\\p.jpg\n"},
      {{"path", "relative", "C:\\Work\\", "C:\\Work\\"}, "\n"},
      {{"path", "relative", "C:\\Work\\", "c:\\Work\\p.jpg"}, "c:\\Work\\p.jpg\n"},
      {{"path", "absolute", "C:\\Work\\Sub\\", "..\\..\\..\\p.jpg"}, "C:\\p.jpg\n"},
      {{"path", "absolute", "C:\\Work\\", "Photos/p.jpg"}, "C:\\Work\\Photos\\p.jpg\n"},
      {{"path", "absolute", "", "..\\p.jpg"}, "\\p.jpg\n"},
  };
  for (const auto &c : cases) {
    const tCliRunR run = Run(c.fArgs);
    EXPECT_EQ(run.fStatus, 0) << c.fArgs.join(' ').toStdString();
    EXPECT_EQ(run.fOut, c.fOut) << c.fArgs.join(' ').toStdString();
  }
  // An unknown subcommand must fail, but its exact status is left open.
  EXPECT_NE(Run({"path", "sideways", "a", "b"}).fStatus, 0);
}
