#include "TestPhotos.h"
#include "imaging/PhotoBox.h"
#include "imaging/PhotoDecoder.h"
#include "support/HeifFile.h"

#include <QDir>

#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testphotos;
using namespace std::chrono_literals;

namespace {
class PhotoDecoderTest : public ::testing::Test {
protected:
  QString Path(const QString &rName) const { return fDir.filePath(rName); }
  // Clears fError first, so that a test decoding several files in a loop never reads the reason
  // left by an earlier one.
  QImage Decode(const QString &rName, bool rFit = true) {
    fError.clear();
    tDecodeOptionsR options;
    options.fFitPhotoBox = rFit;
    return DecodePhoto(Path(rName), options, fError);
  }
  QTemporaryDir fDir;
  QString fError;
};

// Quadrant colours of MakePicture.
bool IsRed(QRgb c) {
  // The wide limits leave room for JPEG loss, which keeps colours close but not exact.
  return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100;
}
bool IsBlue(QRgb c) {
  return qBlue(c) > 150 && qRed(c) < 100 && qGreen(c) < 100;
}

// Overwrites the frame size in the SOF0 header of a baseline JPEG.
QByteArray WithFrameSize(QByteArray rJpeg, int rWidth, int rHeight) {
  // After the two marker bytes come two for the length and one for the precision, so the height
  // starts at offset 5 and the width at 7, high byte first: 10000 is written as 0x27, 0x10. The
  // array was passed by value, so the caller's picture keeps its true size.
  const int sof = rJpeg.indexOf("\xFF\xC0");
  rJpeg[sof + 5] = char(rHeight >> 8);
  rJpeg[sof + 6] = char(rHeight & 0xFF);
  rJpeg[sof + 7] = char(rWidth >> 8);
  rJpeg[sof + 8] = char(rWidth & 0xFF);
  return rJpeg;
}
} // namespace

TEST_F(PhotoDecoderTest, LargeJpegDecodesStraightToTheBoxSize) {
  ASSERT_TRUE(WriteJpeg(Path("big.jpg"), 3000, 2000));
  const QImage image = Decode("big.jpg");
  ASSERT_FALSE(image.isNull()) << fError.toStdString();
  // The width sets the scale here: 2000 * 1024 / 3000 is 682.67, so the expected size is 1024x683.
  EXPECT_EQ(image.size(), FitPhotoBox({3000, 2000}));
  EXPECT_TRUE(IsRed(image.pixel(50, 50)));
  // Without the option the photo comes at full size.
  EXPECT_EQ(Decode("big.jpg", false).size(), QSize(3000, 2000));
}

TEST_F(PhotoDecoderTest, ExifOrientationIsApplied) {
  // Orientation 6: the stored picture is turned a quarter clockwise for
  // display, so its top-left (red) lands top-right and bottom-left (blue)
  // top-left.
  const QByteArray jpeg = EncodeJpeg(MakePicture(2000, 1500));
  ASSERT_TRUE(WriteFile(Path("turned.jpg"), WithExifOrientation(jpeg, 6)));
  for (bool fit : {true, false}) {
    const QImage image = Decode("turned.jpg", fit);
    ASSERT_FALSE(image.isNull()) << fError.toStdString();
    // The box applies to the turned picture: 1500x2000 scaled by 768/2000 gives 576x768. Fitting
    // before turning would give 768x1024, which is too high for the box.
    EXPECT_EQ(image.size(), fit ? QSize(576, 768) : QSize(1500, 2000));
    EXPECT_TRUE(IsBlue(image.pixel(10, 10)));
    EXPECT_TRUE(IsRed(image.pixel(image.width() - 10, 10)));
  }
}

TEST_F(PhotoDecoderTest, SmallPhotosAndOtherFormatsComeAtTheirOwnSize) {
  ASSERT_TRUE(WriteJpeg(Path("small.JPG"), 400, 300)); // capitals: still JPEG
  // FitPhotoBox alone would enlarge this to 1024x768; the decoder leaves small photos as they are
  // even with the option set.
  EXPECT_EQ(Decode("small.JPG").size(), QSize(400, 300));
  ASSERT_TRUE(MakePicture(320, 200).save(Path("pic.png")));
  EXPECT_EQ(Decode("pic.png").size(), QSize(320, 200));
}

// A picture with transparency lies over black: the colours a file keeps
// under transparent pixels never show, half-transparent ones are mixed.
TEST_F(PhotoDecoderTest, TransparentPixelsShowBlack) {
  QImage picture(200, 100, QImage::Format_ARGB32);
  picture.fill(qRgba(255, 0, 0, 0)); // red, but fully transparent
  for (int y = 0; y < 100; ++y)
    for (int x = 100; x < 150; ++x)
      picture.setPixel(x, y, qRgba(255, 255, 255, 128)); // half-transparent white
  for (int y = 0; y < 100; ++y)
    for (int x = 150; x < 200; ++x)
      picture.setPixel(x, y, qRgba(30, 200, 30, 255)); // opaque green
  ASSERT_TRUE(picture.save(Path("alpha.png")));
  const QImage image = Decode("alpha.png", false);
  ASSERT_FALSE(image.isNull()) << fError.toStdString();
  EXPECT_FALSE(image.hasAlphaChannel());
  EXPECT_EQ(image.pixel(50, 50) & 0xFFFFFF, 0u);
  EXPECT_NEAR(qGray(image.pixel(125, 50)), 128, 2);
  EXPECT_EQ(image.pixel(175, 50) & 0xFFFFFF, QColor(30, 200, 30).rgb() & 0xFFFFFF);
  // Scaled into the photo box (the image cache's form), it stays black.
  const QImage boxed = ScaleToPhotoBox(image);
  EXPECT_LT(qGray(boxed.pixel(10, boxed.height() / 2)), 3);
}

// WebP (wallpapers) through Qt's plugin, HEIC (phones) through libheif:
// decoded by their content, fitted into the photo box like a JPEG, the
// right way up; a damaged file fails with a reason.
TEST_F(PhotoDecoderTest, WebpAndHeicPhotosDecode) {
  const QImage picture = MakePicture(1600, 1200);
  ASSERT_TRUE(picture.save(Path("wall.webp"), "webp", 90));
  ASSERT_TRUE(testfiles::WriteHeic(picture, Path("phone.heic")));
  QFile::copy(Path("phone.heic"), Path("phone.jpg")); // a wrong name changes nothing
  for (const char *name : {"wall.webp", "phone.heic", "phone.jpg"}) {
    const QImage image = Decode(name);
    ASSERT_FALSE(image.isNull()) << name << ": " << fError.toStdString();
    EXPECT_EQ(image.size(), QSize(1024, 768)) << name;
    EXPECT_TRUE(IsRed(image.pixel(100, 100))) << name;
    EXPECT_TRUE(IsBlue(image.pixel(100, 700))) << name;
    // Thumbnails are fitted too.
    fError.clear();
    tDecodeOptionsR thumbnail;
    thumbnail.fFitBox = QSize(160, 120);
    EXPECT_EQ(DecodePhoto(Path(name), thumbnail, fError).size(), QSize(160, 120)) << name;
  }
  QFile heic(Path("phone.heic"));
  ASSERT_TRUE(heic.open(QIODevice::ReadOnly));
  ASSERT_TRUE(WriteFile(Path("cut.heic"), heic.read(heic.size() / 2)));
  EXPECT_TRUE(Decode("cut.heic").isNull());
  EXPECT_FALSE(fError.isEmpty());
}

TEST_F(PhotoDecoderTest, TheContentChoosesTheDecoderNotTheName) {
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    MakePicture(320, 200).save(&buffer, "png");
  }
  const QByteArray jpeg = EncodeJpeg(MakePicture(3000, 2000));
  // A few kilobytes that claim a picture of the largest allowed size.
  const QByteArray claim = WithFrameSize(EncodeJpeg(MakePicture(640, 480)), 10000, 10000);
  const struct {
    const char *name;
    QByteArray bytes;
    QSize size; // invalid: refused
  } cases[] = {
      // JPEGs under other names are decoded reduced all the same.
      {"jpeg.png", jpeg, FitPhotoBox({3000, 2000})},
      {"jpeg.img", jpeg, FitPhotoBox({3000, 2000})},
      {"jpeg", jpeg, FitPhotoBox({3000, 2000})},
      {"claim.png", claim, QSize(768, 768)},
      {"cut-jpeg.png", jpeg.left(jpeg.size() / 2), QSize()}, // the JPEG checks apply
      {"png.jpg", png, QSize(320, 200)},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(WriteFile(Path(c.name), c.bytes));
    const QImage image = Decode(c.name);
    // A null QImage reports 0x0 while QSize() is -1x-1, so a refused photo has to be mapped to
    // QSize() before the comparison.
    EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.size)
        << c.name << ": " << fError.toStdString();
    EXPECT_EQ(fError.isEmpty(), c.size.isValid()) << c.name;
  }
}

TEST_F(PhotoDecoderTest, ReadsOnlyRegularFilesOfBoundedSize) {
  ASSERT_EQ(mkfifo(QFile::encodeName(Path("pipe.jpg")).constData(), 0600), 0);
  ASSERT_TRUE(QDir(fDir.path()).mkdir("folder.jpg"));
  {
    // Sparse: its size costs no disk.
    QFile big(Path("big.png"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte past the limit is the smallest size that must be refused.
    ASSERT_TRUE(big.resize(kMaxPhotoFileBytes + 1));
  }
  const struct {
    QString path;
    const char *reason;
  } cases[] = {
      {Path("pipe.jpg"), "not a regular file"}, // no writer: an open would wait for one
      {"/dev/zero", "not a regular file"},      // a read would never end
      {Path("folder.jpg"), "not a regular file"},
      {Path("big.png"), "too large"},
  };
  for (const auto &c : cases) {
    // Decoding on another thread turns an endless read into a failure after 20 s. The error string
    // is local to that thread and comes back with the result, so fError is not shared.
    auto decoding = std::async(std::launch::async, [&] {
      QString error;
      const QImage image = DecodePhoto(c.path, {}, error);
      return std::pair(image.isNull(), error);
    });
    if (decoding.wait_for(20s) != std::future_status::ready) {
      // Lets a reader blocked on the pipe go, so that the test can end.
      const int fd = ::open(QFile::encodeName(Path("pipe.jpg")).constData(), O_WRONLY | O_NONBLOCK);
      // A non-blocking open for writing succeeds only if someone has the pipe open for reading;
      // closing it then gives that reader its end of file. Without this, FAIL would return into
      // the future's destructor, which waits for the thread.
      if (fd >= 0)
        ::close(fd);
      FAIL() << c.path.toStdString() << " still being read after 20 s";
    }
    const auto [failed, error] = decoding.get();
    EXPECT_TRUE(failed) << c.path.toStdString();
    EXPECT_TRUE(error.contains(c.reason)) << c.path.toStdString() << ": " << error.toStdString();
  }
}

TEST_F(PhotoDecoderTest, BadInputFailsWithAReason) {
  const QByteArray jpeg = EncodeJpeg(MakePicture(640, 480));
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    MakePicture(64, 48).save(&buffer, "png");
  }
  // The bomb differs from a good JPEG only in its four size bytes, so the claimed 20000x20000 is
  // what must get it refused: at 4 bytes a pixel it would take 1.6 GB.
  struct {
    const char *name;
    QByteArray bytes; // nothing written when null
  } cases[] = {
      {"missing.jpg", QByteArray()},
      {"empty.jpg", QByteArray("")},
      {"truncated.jpg", jpeg.left(jpeg.size() / 2)},
      {"header-only.jpg", jpeg.left(200)},
      {"text.jpg", QByteArray("this is not a picture\n")},
      {"noise.xyz", QByteArray(5000, '\x5A')},
      {"bomb.jpg", WithFrameSize(jpeg, 20000, 20000)},
      {"truncated.png", png.left(png.size() / 2)},
  };
  for (const auto &c : cases) {
    // Tests for null, not for empty: an array of length zero still makes a file, and only a null
    // one leaves the path missing.
    if (!c.bytes.isNull())
      ASSERT_TRUE(WriteFile(Path(c.name), c.bytes));
    const QImage image = Decode(c.name);
    EXPECT_TRUE(image.isNull()) << c.name;
    EXPECT_FALSE(fError.isEmpty()) << c.name;
  }
}

TEST(JpegIsComplete, FollowsTheMarkersToTheEnd) {
  const QByteArray jpeg = EncodeJpeg(MakePicture(200, 100));
  EXPECT_TRUE(JpegIsComplete(jpeg));
  EXPECT_TRUE(JpegIsComplete(jpeg + QByteArray(1000, 'x'))); // data after EOI is fine
  // The cuts run from the bare start marker to one byte short of the end. Taking off two bytes
  // removes the whole EOI marker, taking off one leaves half of it, and neither may pass.
  for (qsizetype cut :
       {qsizetype(2), qsizetype(10), jpeg.size() / 3, jpeg.size() - 2, jpeg.size() - 1})
    EXPECT_FALSE(JpegIsComplete(jpeg.left(cut))) << cut;
  EXPECT_FALSE(JpegIsComplete(QByteArray("GIF89a")));
  // Progressive files have several scans with tables between them.
  QByteArray progressive;
  {
    QBuffer buffer(&progressive);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(MakePicture(300, 200)));
  }
  EXPECT_TRUE(JpegIsComplete(progressive));
  // The part that is left may already hold finished scans, so reaching the end of one scan is not
  // enough: only EOI completes the file.
  EXPECT_FALSE(JpegIsComplete(progressive.left(progressive.size() * 2 / 3)));
}
