// Files a project names that moved: which are missing, and the search that
// finds them again below a folder, on real files.

#include "ProgramHome.h"

#include "project/Project.h"
#include "project/relink/KnownFiles.h"
#include "project/relink/Relink.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
bool WriteFile(const QString &rPath, const QByteArray &rBytes) {
  QDir().mkpath(QFileInfo(rPath).absolutePath());
  QFile file(rPath);
  return file.open(QIODevice::WriteOnly) && file.write(rBytes) == rBytes.size();
}

QString Native(const QString &rPath) {
  return QDir::toNativeSeparators(rPath);
}
} // namespace

// The file's own paths, resolved as the reader resolves them (relative and
// Windows-style), each missing file once: the music's files, then photos.
TEST(RelinkMissing, ListsEachMissingFileOnceMusicFirst) {
  QTemporaryDir dir;
  ASSERT_TRUE(WriteFile(dir.filePath("here.jpg"), "x"));
  ASSERT_TRUE(WriteFile(dir.filePath("song.czm"), "x"));
  const QByteArray project = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                             "<CorvestaProject><Content>"
                             "<MusicFile>Media\\song.mp3</MusicFile>"
                             "<MapFile>song.czm</MapFile><LyricsFile></LyricsFile>"
                             "</Content><Events>"
                             "<Event><Time>0</Time><File>Photos\\a.jpg</File></Event>"
                             "<Event><Time>10</Time><File>here.jpg</File></Event>"
                             "<Photo><Time>20</Time><File>Photos\\a.jpg</File></Photo>"
                             "<Event><Time>30</Time><File>b.jpg</File></Event>"
                             "</Events></CorvestaProject>";
  const QString path = dir.filePath("p.cpf");
  ASSERT_TRUE(WriteFile(path, project));
  QDomDocument document;
  ASSERT_TRUE(document.setContent(project));
  const QList<tMissingFileR> missing = MissingFilesOf(document, path);
  ASSERT_EQ(missing.size(), 3);
  EXPECT_EQ(missing[0].fPath, dir.filePath("Media/song.mp3"));
  EXPECT_EQ(missing[0].fKind, tMissingKindE::eMusic);
  EXPECT_EQ(missing[1].fPath, dir.filePath("Photos/a.jpg"));
  EXPECT_EQ(missing[1].fKind, tMissingKindE::ePhoto);
  EXPECT_EQ(missing[2].fPath, dir.filePath("b.jpg"));

  // The project read from the same file names the same files.
  tProjectC read;
  read.Clear();
  read.HoldPhotoRequests();
  read.LoadFromFile(path);
  QStringList fromProject, fromDocument;
  for (const tMissingFileR &file : MissingFiles(read))
    fromProject << file.fPath;
  for (const tMissingFileR &file : missing)
    fromDocument << file.fPath;
  EXPECT_EQ(fromProject, fromDocument);
}

// Photos moved into nested folders, some renamed in other letter case:
// exact names are found anywhere below the folder, the others only when
// asked to ignore case; a file that is nowhere stays missing.
TEST(RelinkSearch, FindsNamesBelowTheFolderAndLetterCaseOnRequest) {
  QTemporaryDir dir;
  const QString to = dir.filePath("new");
  ASSERT_TRUE(WriteFile(to + "/2019/summer/dawn.jpg", "1"));
  ASSERT_TRUE(WriteFile(to + "/2019/OCEAN.JPG", "2"));
  ASSERT_TRUE(WriteFile(to + "/song.mp3", "3"));
  const QStringList missing = {"/old/photos/dawn.jpg", "/old/photos/ocean.jpg", "/old/song.mp3",
                               "/old/photos/gone.jpg"};
  const struct {
    bool fIgnoreCase;
    QHash<QString, QString> fExpected;
  } cases[] = {
      {false,
       {{"/old/photos/dawn.jpg", Native(to + "/2019/summer/dawn.jpg")},
        {"/old/song.mp3", Native(to + "/song.mp3")}}},
      {true,
       {{"/old/photos/dawn.jpg", Native(to + "/2019/summer/dawn.jpg")},
        {"/old/photos/ocean.jpg", Native(to + "/2019/OCEAN.JPG")},
        {"/old/song.mp3", Native(to + "/song.mp3")}}},
  };
  for (const auto &c : cases) {
    tSearchOptionsR options;
    options.fIgnoreCase = c.fIgnoreCase;
    EXPECT_EQ(SearchFolder(missing, to, options), c.fExpected) << c.fIgnoreCase;
  }
  EXPECT_TRUE(SearchFolder(missing, dir.filePath("nowhere")).isEmpty());
}

// Two namesakes: the one whose size is what was last seen of the missing
// file wins, whichever folder it sorts in; with nothing known, the one
// whose folders end like the missing path's.
TEST(RelinkSearch, NamesakesAreToldApartBySizeThenFolders) {
  for (const bool rightIsLarger : {false, true}) {
    QTemporaryDir dir;
    const QString photo = dir.filePath("album/trip/img_0001.jpg");
    const QByteArray right = rightIsLarger ? QByteArray(3000, 'r') : QByteArray(1000, 'r');
    const QByteArray other = rightIsLarger ? QByteArray(1000, 'o') : QByteArray(3000, 'o');
    ASSERT_TRUE(WriteFile(photo, right));
    tKnownFilesC(dir.filePath("home")).Remember({photo});

    // The album moves; another camera's photo of the same name turns up.
    const QString to = dir.filePath("disk");
    ASSERT_TRUE(WriteFile(to + "/a/img_0001.jpg", other));
    ASSERT_TRUE(WriteFile(to + "/b/img_0001.jpg", right));
    ASSERT_TRUE(QFile::remove(photo));

    const tKnownFilesC known(dir.filePath("home")); // as stored
    ASSERT_TRUE(known.Facts(photo).has_value());
    EXPECT_EQ(known.Facts(photo)->fSize, right.size());
    tSearchOptionsR options;
    options.fKnown = &known;
    EXPECT_EQ(SearchFolder({photo}, to, options).value(photo), Native(to + "/b/img_0001.jpg"))
        << rightIsLarger;
  }

  QTemporaryDir dir;
  const QString to = dir.filePath("disk");
  ASSERT_TRUE(WriteFile(to + "/other/img.jpg", "1"));
  ASSERT_TRUE(WriteFile(to + "/backup/trip/img.jpg", "2"));
  EXPECT_EQ(SearchFolder({"/home/me/trip/img.jpg"}, to).value("/home/me/trip/img.jpg"),
            Native(to + "/backup/trip/img.jpg"));
}

// Every reference to a moved file follows it; others stay as they were.
TEST(RelinkApply, MovesEveryReferenceOnce) {
  tProjectC project;
  project.Clear();
  project.HoldPhotoRequests();
  project.fMusicFile = "/old/song.mp3";
  project.fMapFile = "/old/song.czm";
  for (const auto &[time, file] :
       {std::pair{0, "/old/a.jpg"}, std::pair{100, "/keep/b.jpg"}, std::pair{200, "/old/a.jpg"}}) {
    auto *event = new tEventC;
    event->fFileName = file;
    project.AddEvent(time, event);
  }
  const int changed =
      ApplyMoves(project, {{"/old/song.mp3", "/new/song.mp3"}, {"/old/a.jpg", "/new/a.jpg"}});
  EXPECT_EQ(changed, 3);
  EXPECT_EQ(project.fMusicFile, "/new/song.mp3");
  EXPECT_EQ(project.fMapFile, "/old/song.czm");
  EXPECT_EQ(project.FileNameAt(0), "/new/a.jpg");
  EXPECT_EQ(project.FileNameAt(1), "/keep/b.jpg");
  EXPECT_EQ(project.FileNameAt(2), "/new/a.jpg");
}

// A missing beat map or lyrics file follows the music when a file of its
// name stands beside the music found; one that is there stays as it is.
TEST(RelinkApply, TheMusicsFilesFollowIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(WriteFile(dir.filePath("new/song.mp3"), "m"));
  ASSERT_TRUE(WriteFile(dir.filePath("new/song.czm"), "b"));
  ASSERT_TRUE(WriteFile(dir.filePath("here.kml"), "l"));
  const struct {
    QString fCompanion;
    QString fExpected; // empty: not moved
  } cases[] = {
      {"/old/song.czm", Native(dir.filePath("new/song.czm"))},
      {"/old/song.kml", {}},          // not beside the music
      {dir.filePath("here.kml"), {}}, // still there
  };
  for (const auto &c : cases) {
    QHash<QString, QString> moves{{"/old/song.mp3", Native(dir.filePath("new/song.mp3"))}};
    AddCompanions(moves, "/old/song.mp3", {c.fCompanion});
    EXPECT_EQ(moves.value(c.fCompanion), c.fExpected) << c.fCompanion.toStdString();
  }
  // Without the music moved, nothing follows.
  QHash<QString, QString> none;
  AddCompanions(none, "/old/song.mp3", {"/old/song.czm"});
  EXPECT_TRUE(none.isEmpty());
}
