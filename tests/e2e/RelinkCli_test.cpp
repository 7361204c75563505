// vantorel-cli relink on copies of the sample project whose files moved, and
// the renders that follow: every photo found is in the video, none dropped.

#include "support/CliRunner.h"
#include "support/Files.h"
#include "support/SampleProject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Renders a short stretch of rProject; returns the photos it dropped.
QStringList RenderDropped(const QString &rProject, const QString &rHome) {
  const tCliRunR run = RunCli({"render", rProject, "-o", rHome + "/check.mp4", "--profile",
                               "upload", "--no-effects", "--range", "0", "1000"},
                              rHome);
  EXPECT_EQ(run.fStatus, 0) << run.fErr.constData();
  QStringList dropped;
  for (const QJsonValue &photo : run.Json()["dropped"].toArray())
    dropped << photo.toString();
  return dropped;
}

QStringList Photos(const QString &rFolder) {
  return QDir(rFolder).entryList(QDir::Files, QDir::Name);
}
} // namespace

// The sample's photos moved into nested folders, half of them renamed in
// capitals, the music beside them: found again with --ignore-case, saved as
// OUT with paths relative to it, and rendered without a dropped photo.
TEST(RelinkCli, MovedAndRenamedFilesAreAllFound) {
  QTemporaryDir dir;
  const QString home = dir.filePath("home");
  const QString project = testfiles::CopySample(dir.path());
  const QString sample = QFileInfo(project).absolutePath();
  const QString moved = dir.filePath("disk/pictures");
  const QStringList photos = Photos(sample + "/photos");
  ASSERT_EQ(photos.size(), 10);
  for (qsizetype i = 0; i < photos.size(); ++i) {
    const QString folder = moved + (i % 2 ? "/2019/summer" : "/2020");
    QDir().mkpath(folder);
    const QString name = i < 5 ? photos[i].toUpper() : photos[i];
    ASSERT_TRUE(QFile::rename(sample + "/photos/" + photos[i], folder + "/" + name));
  }
  ASSERT_TRUE(QFile::rename(sample + "/pulse.mp3", moved + "/pulse.mp3"));
  // The beat map went along with the music; it is not searched for but
  // follows it.
  ASSERT_TRUE(QFile::rename(sample + "/pulse.czm", moved + "/pulse.czm"));
  const QByteArray before = testfiles::ReadBytes(project);

  // A dry run finds the exact names, writes nothing.
  tCliRunR run = RunCli({"relink", project, "--search", dir.filePath("disk"), "--dry-run"}, home);
  ASSERT_EQ(run.fStatus, 0) << run.fErr.constData();
  EXPECT_EQ(run.fOut.trimmed().left(23), "{\"found\":6,\"missing\":5,");
  EXPECT_EQ(testfiles::ReadBytes(project), before);

  const QString out = dir.filePath("out/relinked.cpf");
  QDir().mkpath(dir.filePath("out"));
  run = RunCli({"relink", project, "--search", dir.filePath("disk"), "--ignore-case", "-o", out},
               home);
  ASSERT_EQ(run.fStatus, 0) << run.fErr.constData();
  const QJsonObject result = run.Json();
  EXPECT_EQ(result.keys(), (QStringList{"found", "missing", "relinked"}));
  EXPECT_EQ(result["found"].toInt(), 11);
  EXPECT_EQ(result["missing"].toInt(), 0);
  const QJsonArray relinked = result["relinked"].toArray();
  ASSERT_EQ(relinked.size(), 12);
  EXPECT_EQ(relinked[11].toObject()["to"].toString(), moved + "/pulse.czm");
  EXPECT_EQ(relinked[0].toObject()["from"].toString(), sample + "/pulse.mp3");
  EXPECT_EQ(relinked[0].toObject()["to"].toString(), moved + "/pulse.mp3");
  EXPECT_EQ(relinked[1].toObject()["to"].toString(), moved + "/2020/" + photos[0].toUpper());
  EXPECT_EQ(testfiles::ReadBytes(project), before);
  // Relative, as the sample was: to OUT's folder.
  const QByteArray saved = testfiles::ReadBytes(out);
  EXPECT_TRUE(saved.contains("<MusicFile>../disk/pictures/pulse.mp3</MusicFile>"))
      << saved.constData();
  EXPECT_TRUE(saved.contains("<MapFile>../disk/pictures/pulse.czm</MapFile>"));
  EXPECT_TRUE(RenderDropped(out, home).isEmpty());

  // Nothing is missing any more.
  run = RunCli({"relink", out, "--search", dir.filePath("disk")}, home);
  EXPECT_EQ(run.fOut.trimmed(), "{\"found\":0,\"missing\":0,\"relinked\":[]}");
}

// The program saw the photo before it moved; of two namesakes found, the one
// of its size is taken, not the first by name.
TEST(RelinkCli, NamesakesOfOtherSizesArePassedOver) {
  QTemporaryDir dir;
  const QString home = dir.filePath("home");
  const QString project = testfiles::CopySample(dir.path());
  const QString sample = QFileInfo(project).absolutePath();
  // Seen where it was, by a run over the whole project.
  tCliRunR run = RunCli({"relink", project, "--search", sample}, home);
  ASSERT_EQ(run.fStatus, 0) << run.fErr.constData();
  EXPECT_EQ(run.Json()["missing"].toInt(), 0);

  const QString photo = sample + "/photos/03-tower.jpg";
  QDir().mkpath(dir.filePath("disk/a"));
  QDir().mkpath(dir.filePath("disk/b"));
  // Another photo under the same name, first by path.
  ASSERT_TRUE(QFile::copy(sample + "/photos/04-garden.jpg", dir.filePath("disk/a/03-tower.jpg")));
  ASSERT_TRUE(QFile::rename(photo, dir.filePath("disk/b/03-tower.jpg")));
  run = RunCli({"relink", project, "--search", dir.filePath("disk")}, home);
  ASSERT_EQ(run.fStatus, 0) << run.fErr.constData();
  const QJsonArray relinked = run.Json()["relinked"].toArray();
  ASSERT_EQ(relinked.size(), 1);
  EXPECT_EQ(relinked[0].toObject()["from"].toString(), photo);
  EXPECT_EQ(relinked[0].toObject()["to"].toString(), dir.filePath("disk/b/03-tower.jpg"));
  EXPECT_TRUE(RenderDropped(project, home).isEmpty());
}

// A folder that holds the project and its photos together moves as one: its
// relative paths still name every file, nothing to search for.
TEST(RelinkCli, AMovedProjectFolderNeedsNoSearch) {
  QTemporaryDir dir;
  const QString home = dir.filePath("home");
  const QString project = testfiles::CopySample(dir.path());
  const QString moved = dir.filePath("elsewhere/deeper/show");
  QDir().mkpath(dir.filePath("elsewhere/deeper"));
  ASSERT_TRUE(QDir().rename(QFileInfo(project).absolutePath(), moved));
  const QString movedProject = moved + "/sample.cpf";
  EXPECT_TRUE(RenderDropped(movedProject, home).isEmpty());
  const tCliRunR run = RunCli({"relink", movedProject, "--search", dir.path()}, home);
  EXPECT_EQ(run.fOut.trimmed(), "{\"found\":0,\"missing\":0,\"relinked\":[]}");
}

TEST(RelinkCli, BadArgumentsFail) {
  QTemporaryDir dir;
  const QString project = testfiles::CopySample(dir.path());
  const struct {
    QStringList fArgs;
    const char *fError;
  } cases[] = {
      {{"relink", project}, "usage: vantorel-cli relink"},
      {{"relink", project, "--search"}, "--search needs a value"},
      {{"relink", project, "--search", dir.filePath("none")}, "is not a folder"},
      {{"relink", dir.filePath("none.cpf"), "--search", dir.path()}, "cannot open project"},
      {{"relink", project, "--search", dir.path(), "--fast"}, "unknown option"},
  };
  for (const auto &c : cases) {
    const tCliRunR run = RunCli(c.fArgs, dir.filePath("home"));
    EXPECT_EQ(run.fStatus, 1) << c.fError;
    EXPECT_TRUE(run.fErr.contains(c.fError)) << run.fErr.constData();
    EXPECT_TRUE(run.fOut.isEmpty());
  }
}
