// Karaoke captions and the portrait profile in videos rendered by the real
// vantorel-cli: probes at the word boxes the captions' own layout gives,
// line changes at the lyrics file's times, circles that stay round.

#include "media/KMLParser.h"
#include "render/captions/KaraokeCaptionProducer.h"
#include "support/CliRunner.h"
#include "support/SampleProject.h"
#include "support/VideoPictures.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString cSample = VANTOREL_SOURCE_DIR "/resources/sample/sample.cpf";
const QString cLyrics = VANTOREL_SOURCE_DIR "/resources/sample/pulse.kml";

tKaraokeLinesC SampleLines() {
  tKMLParserC parser;
  parser.Load(cLyrics);
  return tKaraokeLinesC::FromPrompts(parser);
}

struct tCountsR {
  int fSung = 0, fUnsung = 0;
};
// Pixels of the sung colour (gold) and of white in a box of a decoded frame;
// the codec's colours are a little off, so the classes are wide.
tCountsR Count(const QImage &rFrame, const QRectF &rBox) {
  tCountsR counts;
  const QRect box = rBox.toAlignedRect().intersected(rFrame.rect());
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QRgb p = rFrame.pixel(x, y);
      counts.fSung += qRed(p) > 180 && qGreen(p) > 120 && qBlue(p) < 90;
      counts.fUnsung += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
    }
  return counts;
}

// The picture shown at project time rMs of a video that starts at rStart.
const tVideoPictureR &PictureAt(const QList<tVideoPictureR> &rPictures, int rMs, int rStart) {
  const double t = (rMs - rStart) / 1000.0;
  for (const tVideoPictureR &picture : rPictures)
    if (picture.fTime >= t - 1e-6)
      return picture;
  return rPictures.back();
}

double MeanDifference(const QImage &rA, const QImage &rB, const QRect &rBox) {
  double total = 0;
  int count = 0;
  for (int y = rBox.top(); y <= rBox.bottom(); ++y)
    for (int x = rBox.left(); x <= rBox.right(); ++x, ++count) {
      const QRgb a = rA.pixel(x, y), b = rB.pixel(x, y);
      total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b));
    }
  return count ? total / count / 3 : 0;
}
} // namespace

TEST(KaraokeVideo, SungWordsLightAtTheirTimesInEveryProfile) {
  const tKaraokeLinesC lines = SampleLines();
  ASSERT_EQ(lines.Lines().size(), 5u);
  // 3 s .. 10 s: the first line (4.0 s, a word every half second) and the
  // second (8.0 s).
  const int start = 3000;
  const struct {
    const char *fProfile, *fFile;
    int fWidth, fHeight;
  } cases[] = {{"local", "local.mp4", 640, 480}, {"portrait", "portrait.mp4", 1080, 1920}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fProfile);
    QTemporaryDir dir;
    const QString file = dir.filePath(c.fFile);
    const tCliRunR run = RunCli({"render", cSample, "-o", file, "--profile", c.fProfile, "--lyrics",
                                 "--range", QString::number(start), "10000"},
                                dir.filePath("home"));
    ASSERT_EQ(run.fStatus, 0) << run.fErr.constData();
    EXPECT_TRUE(run.Json()["lyrics"].toBool());
    const QList<tVideoPictureR> pictures = DecodePictures(file, 100);
    ASSERT_GE(pictures.size(), 60);

    // Half-way through each word of the first line: the words up to it in
    // the sung colour, the rest in the other.
    const tKaraokeLayoutR layout =
        tKaraokeCaptionProducerC::Layout(lines, 0, {}, c.fWidth, c.fHeight);
    const auto &boxes = layout.fCurrent.fWordBoxes;
    ASSERT_EQ(boxes.size(), 4u);
    for (int sung = 1; sung <= 4; ++sung) {
      const int time = lines.Lines()[0].fWords[size_t(sung - 1)].fTime + 250;
      const QImage &frame = PictureAt(pictures, time, start).fImage;
      ASSERT_EQ(frame.size(), QSize(c.fWidth, c.fHeight));
      for (int w = 0; w < 4; ++w) {
        const tCountsR counts = Count(frame, boxes[size_t(w)]);
        if (w < sung) {
          EXPECT_GT(counts.fSung, 10) << "word " << w << " at " << time;
          EXPECT_LT(counts.fUnsung, counts.fSung / 10 + 1) << "word " << w << " at " << time;
        } else {
          EXPECT_GT(counts.fUnsung, 10) << "word " << w << " at " << time;
          EXPECT_LT(counts.fSung, counts.fUnsung / 10 + 1) << "word " << w << " at " << time;
        }
      }
      // The next line, smaller, beneath, not yet sung.
      ASSERT_TRUE(layout.fHasNext);
      const tCountsR next = Count(frame, layout.fNext.fWordBoxes.front());
      EXPECT_GT(next.fUnsung, 5);
      EXPECT_EQ(next.fSung, 0);
    }
  }
}

TEST(KaraokeVideo, LinesChangeAtTheLyricsTimesWithinAFrame) {
  const tKaraokeLinesC lines = SampleLines();
  QTemporaryDir dir;
  const int start = 3000, stop = 12500;
  const auto render = [&](const QString &rName, bool rLyrics) {
    QStringList args{"render",
                     cSample,
                     "-o",
                     dir.filePath(rName),
                     "--range",
                     QString::number(start),
                     QString::number(stop)};
    if (rLyrics)
      args << "--lyrics";
    const tCliRunR run = RunCli(args, dir.filePath("home"));
    EXPECT_EQ(run.fStatus, 0) << run.fErr.constData();
    return DecodePictures(dir.filePath(rName), 1);
  };
  const QList<tVideoPictureR> with = render("with.mp4", true);
  const QList<tVideoPictureR> without = render("without.mp4", false);
  ASSERT_EQ(with.size(), without.size());
  ASSERT_GE(with.size(), 280);

  // Where the captions differ from the plain video, in the current line's
  // box of each line: from the frame after its start (it fades in from
  // nothing) to its end.
  const double frame = 1.0 / 30;
  for (const int line : {0, 1}) {
    const tKaraokeLayoutR layout = tKaraokeCaptionProducerC::Layout(lines, line, {}, 640, 480);
    const QRect box = layout.fCurrent.fWordBoxes.front().toAlignedRect();
    // Each line's own stretch: the sample's lines have half a second or
    // more between them.
    const double from = (lines.Lines()[size_t(line)].fStart - start - 250) / 1000.0;
    const double to = (lines.Lines()[size_t(line)].fEnd - start + 250) / 1000.0;
    double first = -1, last = -1;
    for (qsizetype i = 0; i < with.size(); ++i)
      if (with[i].fTime >= from && with[i].fTime <= to &&
          MeanDifference(with[i].fImage, without[i].fImage, box) > 12) {
        if (first < 0)
          first = with[i].fTime;
        last = with[i].fTime;
      }
    const double lineStart = (lines.Lines()[size_t(line)].fStart - start) / 1000.0;
    const double lineEnd = (lines.Lines()[size_t(line)].fEnd - start) / 1000.0;
    EXPECT_NEAR(first, lineStart, frame + 1e-3) << "line " << line;
    EXPECT_NEAR(last, lineEnd, frame + 1e-3) << "line " << line;
  }
}

TEST(KaraokeVideo, AProjectWithoutLyricsShownRendersAsBefore) {
  // lyrics="0" stored in the project, and no element at all: the same frames.
  QTemporaryDir dir;
  const QString plain = testfiles::CopySample(dir.path(), {}, "plain");
  const QString off = testfiles::CopySample(
      dir.path(),
      {{"</Events>\r?\n",
        "</Events>\r\n\t<Captions lyrics=\"0\" position=\"top\" font=\"\"/>\r\n"}},
      "off");
  const auto hashes = [&](const QString &rProject, const QString &rOut) {
    const tCliRunR run =
        RunCli({"render", rProject, "-o", dir.filePath(rOut), "--range", "3500", "9000"},
               dir.filePath("home"));
    EXPECT_EQ(run.fStatus, 0) << run.fErr.constData();
    EXPECT_FALSE(run.Json()["lyrics"].toBool());
    QList<QByteArray> list;
    for (const tVideoPictureR &picture : DecodePictures(dir.filePath(rOut), 1))
      list << QCryptographicHash::hash(
          QByteArrayView(picture.fImage.constBits(), picture.fImage.sizeInBytes()),
          QCryptographicHash::Sha1);
    return list;
  };
  const QList<QByteArray> a = hashes(plain, "plain.mp4");
  ASSERT_GE(a.size(), 160);
  EXPECT_EQ(hashes(off, "off.mp4"), a);

  // Shown when the project asks, without --lyrics.
  const QString on = testfiles::CopySample(
      dir.path(), {{"</Events>\r?\n", "</Events>\r\n\t<Captions lyrics=\"1\"/>\r\n"}}, "on");
  const tCliRunR run =
      RunCli({"render", on, "-o", dir.filePath("on.mp4"), "--range", "3500", "4500"},
             dir.filePath("home"));
  ASSERT_EQ(run.fStatus, 0) << run.fErr.constData();
  EXPECT_TRUE(run.Json()["lyrics"].toBool());

  // --lyrics on a project without a lyrics file: a warning, a plain video.
  const QString none = testfiles::CopySample(
      dir.path(), {{"<LyricsFile>pulse.kml</LyricsFile>", "<LyricsFile></LyricsFile>"}}, "none");
  const tCliRunR bare = RunCli(
      {"render", none, "-o", dir.filePath("none.mp4"), "--lyrics", "--range", "3500", "4500"},
      dir.filePath("home"));
  ASSERT_EQ(bare.fStatus, 0) << bare.fErr.constData();
  EXPECT_TRUE(bare.fErr.contains("render: warning: the project has no readable lyrics file"))
      << bare.fErr.constData();
  EXPECT_FALSE(bare.Json()["lyrics"].toBool());
}

TEST(PortraitVideo, CirclesStayRoundAndNoFrameHasAnEmptySide) {
  // The sample with its first photo (a pan to the right) replaced by blue
  // circles on a light ground.
  QTemporaryDir dir;
  const QString project = testfiles::CopySample(dir.path());
  QImage photo(1600, 1200, QImage::Format_RGB32);
  photo.fill(qRgb(225, 225, 215));
  {
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 40, 200));
    painter.drawEllipse(QPointF(800, 600), 220, 220);
  }
  ASSERT_TRUE(photo.save(dir.filePath("sample/photos/01-dawn.jpg"), "JPG", 95));
  const QString file = dir.filePath("portrait.mp4");
  const tCliRunR run =
      RunCli({"render", project, "-o", file, "--profile", "portrait"}, dir.filePath("home"));
  ASSERT_EQ(run.fStatus, 0) << run.fErr.constData();
  const QList<tVideoPictureR> pictures = DecodePictures(file, 500);
  ASSERT_GE(pictures.size(), 79);

  // Half-way through the pan the circle is in the frame, round.
  const QImage &middle = pictures[4].fImage; // 2 s
  int left = middle.width(), right = -1, top = middle.height(), bottom = -1;
  for (int y = 0; y < middle.height(); ++y)
    for (int x = 0; x < middle.width(); ++x) {
      const QRgb p = middle.pixel(x, y);
      // Blue well above the other two, also where the caption's band
      // darkens it.
      if (qBlue(p) - std::max(qRed(p), qGreen(p)) > 50) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  ASSERT_GT(right, left);
  EXPECT_NEAR(double(right - left + 1) / (bottom - top + 1), 1.0, 0.03)
      << right - left + 1 << "x" << bottom - top + 1;

  // No side of any frame is the white outside a photo (the fades to and
  // from black aside, every frame is photo to its edges).
  for (const tVideoPictureR &picture : pictures) {
    if (picture.fTime < 0.5 || picture.fTime > 39.4)
      continue;
    const QImage &image = picture.fImage;
    const int w = image.width(), h = image.height();
    const auto share = [&](int rX0, int rY0, int rDx, int rDy, int rCount) {
      int blank = 0;
      for (int i = 0; i < rCount; ++i) {
        const QRgb p = image.pixel(rX0 + i * rDx, rY0 + i * rDy);
        const int lo = std::min({qRed(p), qGreen(p), qBlue(p)});
        blank += lo >= 240;
      }
      return double(blank) / rCount;
    };
    EXPECT_LT(share(2, 0, 0, 1, h), 0.6) << "left at " << picture.fTime;
    EXPECT_LT(share(w - 3, 0, 0, 1, h), 0.6) << "right at " << picture.fTime;
    EXPECT_LT(share(0, 2, 1, 0, w), 0.6) << "top at " << picture.fTime;
    EXPECT_LT(share(0, h - 3, 1, 0, w), 0.6) << "bottom at " << picture.fTime;
  }
}

TEST(KaraokeVideo, MakeWithLyricsStoresThemInTheProject) {
  QTemporaryDir dir;
  const QDir sample(VANTOREL_SOURCE_DIR "/resources/sample");
  // The song with its beat map and lyrics beside it, as the library keeps them.
  ASSERT_TRUE(QDir(dir.path()).mkpath("home/metadata"));
  ASSERT_TRUE(QFile::copy(sample.filePath("pulse.mp3"), dir.filePath("pulse.mp3")));
  ASSERT_TRUE(QFile::copy(sample.filePath("pulse.czm"), dir.filePath("home/metadata/pulse.czm")));
  ASSERT_TRUE(QFile::copy(sample.filePath("pulse.kml"), dir.filePath("home/metadata/pulse.kml")));
  const tCliRunR run =
      RunCli({"make", "--music", dir.filePath("pulse.mp3"), sample.filePath("photos"), "-o",
              dir.filePath("made.cpf"), "--lyrics"},
             dir.filePath("home"));
  ASSERT_EQ(run.fStatus, 0) << run.fErr.constData();
  QFile made(dir.filePath("made.cpf"));
  ASSERT_TRUE(made.open(QIODevice::ReadOnly));
  const QByteArray text = made.readAll();
  EXPECT_TRUE(text.contains("\t<Captions lyrics=\"1\" position=\"bottom\" font=\"\"/>\r\n"
                            "</CorvestaProject>"))
      << text.right(200).constData();
}
