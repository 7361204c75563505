// Encoder benchmark: a 60-second project of 20 photos of 4000x3000, pan and
// zoom on every photo and dissolves between them, written at the local
// profile (WMV2 640x480 30 fps 1000 kbit/s + WMA 2 128 kbit/s in ASF).
// Beside it, in the same run and on the same photos and music:
//  (a) FFmpeg's command line making a comparable slideshow its fastest way
//      (photos scaled to 1024x768 first, then zoompan at 640x480/30 fps and
//      0.5 s xfades, same codecs and rates);
//  (b) FFmpeg encoding 60 s of ready 640x480 frames with the same settings,
//      the encoder's lower bound.
//  (c) end to end, as a person waits for it: `vantorel-cli render` of the
//      project from the command line (photos and music decoded included)
//      against FFmpeg encoding the very frames it wrote (raw YUV) and the
//      music (WAV) with the same codecs and settings, in turns.
//  (d) the same at full HD: `vantorel-cli render --profile fullhd` (1920x1080
//      30 fps, libx264 veryfast 10 Mbit/s + AAC 192 kbit/s, MP4) against
//      FFmpeg's libx264 with the same preset and rates on the frames it
//      wrote, in turns, and the real-time factor (seconds of video per wall
//      second; pin the bench with taskset to see it on fewer cores).
// The photos look like camera photos to a JPEG decoder (soft shapes under
// fine grain, about 5 MB each) and carry an EXIF block as cameras write it.
// Prints seconds of video per wall second and the ratios.
//   encode_bench [--keep DIR] [--end-to-end] [--full-hd]   (only (c) / only (d))

#include "cli/ProjectLoading.h"
#include "output/Encoder.h"
#include "project/Project.h"
#include "render/content/BuildContent.h"
#include "render/content/Content.h"
#include "render/content/ContentMediaProvider.h"
#include "render/content/Overlays.h"
#include "support/ExifJpeg.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// The values depend on each other: cPhotos * cPhotoMs must equal cSeconds * 1000 (20 * 3000 =
// 60000), since the photo times come from the one and the project's end from the other.
constexpr int cPhotos = 20, cSeconds = 60, cRate = 44100, cPhotoMs = 3000, cRuns = 3;

// CPU seconds (user + system) of this process or of its waited-for children:
// on a busy machine these say more than wall time.
double CpuSeconds(int rWho) {
  rusage usage{};
  getrusage(rWho, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
// Overwritten by RunFfmpeg, EncodeOurs and RenderOnly, so it must be read before the next of them
// runs. A failed ffmpeg command leaves the old value.
double gLastCpu = 0; // CPU seconds of the last measured step

// The encoder's own per-stage CPU times of one run, plus what the process
// spent beyond them (thread hand-over, the muxer's flush, the content).
struct tStagesR {
  // Indexed by the value of tStageE, in seconds.
  double fSeconds[size_t(tStageE::eCount)] = {};
  double fTotalCpu = 0;
};

// Call this after Encode() has returned and while the encoder still exists. The stage counters are
// in nanoseconds and become seconds here.
tStagesR StagesOf(const tEncoderC &rEncoder, double rTotalCpu) {
  tStagesR stages;
  for (size_t i = 0; i < size_t(tStageE::eCount); ++i)
    stages.fSeconds[i] = rEncoder.StageTimes().Ns(tStageE(i)) / 1e9;
  stages.fTotalCpu = rTotalCpu;
  return stages;
}

void PrintStages(const char *rTitle, const tStagesR &rStages, double rPhotoCpu) {
  // Indexed by the value of tStageE, so there must be one name for each stage below eCount, in the
  // order of the enum.
  static const char *const cNames[] = {"rendering", "colour conversion", "sound reading",
                                       "audio encoding (resample + wmav2)",
                                       "video encoding (wmv2 + muxing)"};
  std::printf("  CPU time per stage, %s:\n", rTitle);
  std::printf("    %-36s %6.2f s  (loading, before the encoding)\n", "photo decoding", rPhotoCpu);
  double sum = 0;
  for (size_t i = 0; i < size_t(tStageE::eCount); ++i) {
    std::printf("    %-36s %6.2f s\n", cNames[i], rStages.fSeconds[i]);
    sum += rStages.fSeconds[i];
  }
  // What the stages don't explain: a run of 5.00 s with stages adding up to 4.20 s prints 0.80 s.
  // Photo decoding is left out of the sum because it happened before the run.
  std::printf("    %-36s %6.2f s\n", "other (hand-over, flush, content)", rStages.fTotalCpu - sum);
  std::printf("    %-36s %6.2f s\n", "encoding run in all", rStages.fTotalCpu);
}

// A 4000x3000 photo as a camera's JPEG decodes: soft shapes of several
// sizes (small random pictures resampled up, like fractal plasma) under
// per-pixel grain, so that the entropy decoding has a real photo's work.
QImage MakePhoto(int rIndex) {
  std::mt19937 random(quint32(rIndex * 7919 + 17));
  QImage photo(4000, 3000, QImage::Format_RGB32);
  photo.fill(Qt::black);
  QPainter p(&photo);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const struct {
    int fW, fH;
    double fOpacity;
  } octaves[] = {{8, 6, 1.0}, {40, 30, 0.45}, {200, 150, 0.25}};
  for (const auto &octave : octaves) {
    QImage small(octave.fW, octave.fH, QImage::Format_RGB32);
    const int hue = int(random() % 360);
    for (int y = 0; y < octave.fH; ++y)
      for (int x = 0; x < octave.fW; ++x)
        small.setPixel(x, y,
                       QColor::fromHsv((hue + int(random() % 90)) % 360, 80 + int(random() % 150),
                                       60 + int(random() % 190))
                           .rgb());
    p.setOpacity(octave.fOpacity);
    p.drawImage(photo.rect(), small);
  }
  p.end();
  for (int y = 0; y < photo.height(); ++y) {
    auto *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
    for (int x = 0; x < photo.width(); ++x) {
      const int grain = int(random() % 25) - 12;
      const QRgb c = row[x];
      row[x] = qRgb(std::clamp(qRed(c) + grain, 0, 255), std::clamp(qGreen(c) + grain, 0, 255),
                    std::clamp(qBlue(c) + grain, 0, 255));
    }
  }
  return photo;
}

void MakePhotos(const QString &rDir) {
  QList<int> indices;
  for (int i = 0; i < cPhotos; ++i)
    indices << i;
  QtConcurrent::blockingMap(indices, [&rDir](int rIndex) {
    tExifR exif;
    exif.fDateTaken = QString("2019:07:%1 10:%2:00")
                          .arg(1 + rIndex / 10, 2, 10, QChar('0'))
                          .arg(rIndex % 60, 2, 10, QChar('0'))
                          .toLatin1();
    exif.fOrientation = 1;
    const QImage photo = MakePhoto(rIndex);
    exif.fThumbnail = photo.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QFile file(QString("%1/p%2.jpg").arg(rDir).arg(rIndex, 2, 10, QChar('0')));
    file.open(QIODevice::WriteOnly);
    file.write(JpegWithExif(photo, 90, exif));
  });
}

// 60 s of 16-bit stereo at 44100 Hz: a kick every 500 ms over a low tone.
void MakeMusic(const QString &rPath) {
  const int frames = cRate * cSeconds;
  // May start uninitialized because the loop below writes both samples of every frame.
  QByteArray data(frames * 4, Qt::Uninitialized);
  auto *out = reinterpret_cast<int16_t *>(data.data());
  for (int i = 0; i < frames; ++i) {
    const double t = double(i) / cRate, beat = std::fmod(t, 0.5);
    // The kick restarts with each beat and has faded to about 2 % (e^-4) after 0.5 s, so the
    // restart is hardly a jump. The amplitudes add up to at most 0.75, which keeps the samples
    // within 22500 and clear of the 16-bit limit.
    const double v = 0.6 * std::sin(2 * M_PI * 55 * beat) * std::exp(-8 * beat) +
                     0.15 * std::sin(2 * M_PI * 220 * t);
    out[2 * i] = out[2 * i + 1] = int16_t(std::lround(30000 * v));
  }
  QFile file(rPath);
  file.open(QIODevice::WriteOnly);
  // Writes the bytes in the machine's own order, which is the order of a WAV file on a
  // little-endian machine.
  auto u32 = [&](quint32 v) { file.write(reinterpret_cast<const char *>(&v), 4); };
  auto u16 = [&](quint16 v) { file.write(reinterpret_cast<const char *>(&v), 2); };
  file.write("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's head make 36.
  u32(36 + data.size());
  file.write("WAVEfmt ");
  u32(16);
  u16(1);
  u16(2);
  u32(cRate);
  // Bytes per second, at 4 bytes per stereo frame: 176400.
  u32(cRate * 4);
  u16(4);
  u16(16);
  file.write("data");
  u32(data.size());
  file.write(data);
}

// Writes bench.cpf, which names the music and photos without a folder, so it must lie in the
// folder that MakeMusic and MakePhotos wrote to.
void MakeProject(const QString &rDir) {
  QStringList lines{"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
                    "<CorvestaProject>",
                    "\t<Content>",
                    "\t\t<MusicFile>music.wav</MusicFile>",
                    "\t\t<Start>0</Start>",
                    QString("\t\t<Stop>%1</Stop>").arg(cSeconds * 1000),
                    "\t\t<FadeIn>0</FadeIn>",
                    "\t\t<FadeOut>0</FadeOut>",
                    "\t</Content>",
                    "\t<Events>"};
  // Direction and zoom repeat every four photos: (0, 1), (1, 1), (0, 2), (1, 2).
  for (int i = 0; i < cPhotos; ++i) {
    // Pans right and left with zooms in and out, in turn.
    lines << "\t\t<Event type=\"photo\">" << QString("\t\t\t<Time>%1</Time>").arg(i * cPhotoMs)
          << "\t\t\t<Rotate>0</Rotate>"
          << QString("\t\t\t<File>p%1.jpg</File>").arg(i, 2, 10, QChar('0'))
          << "\t\t\t<Effect type=\"ken_burns\">"
          << QString("\t\t\t\t<Direction>%1</Direction>").arg(i % 2)
          << QString("\t\t\t\t<Zoom>%1</Zoom>").arg(1 + (i / 2) % 2) << "\t\t\t\t<Random>0</Random>"
          << "\t\t\t</Effect>";
    // The first photo has nothing before it to dissolve from, so 20 photos have 19 transitions.
    if (i > 0)
      lines << "\t\t\t<Transition type=\"alpha_dissolve\"/>";
    lines << "\t\t</Event>";
  }
  lines << "\t</Events>"
        << "</CorvestaProject>";
  QFile file(rDir + "/bench.cpf");
  file.open(QIODevice::WriteOnly);
  // Latin-1, to match the encoding declared in the XML header.
  file.write(lines.join("\r\n").toLatin1() + "\r\n");
}

// Runs ffmpeg quietly; returns the wall seconds, or -1 when it failed.
double RunFfmpeg(const QStringList &rArgs, const QString &rDir) {
  QProcess process;
  process.setWorkingDirectory(rDir);
  // Merges the error output into the normal one, so that readAll() below gets the message of a
  // failed command.
  process.setProcessChannelMode(QProcess::MergedChannels);
  QElapsedTimer clock;
  clock.start();
  // The counter covers all children waited for so far, so the difference before and after is this
  // command's share. It is complete only once waitForFinished has returned.
  const double cpu = CpuSeconds(RUSAGE_CHILDREN);
  process.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + rArgs);
  if (!process.waitForFinished(-1) || process.exitCode() != 0) {
    std::fprintf(stderr, "ffmpeg failed: %s\n", process.readAll().constData());
    return -1;
  }
  gLastCpu = CpuSeconds(RUSAGE_CHILDREN) - cpu;
  return clock.nsecsElapsed() / 1e9;
}

// (a): the photos scaled to 1024x768 first, then one filter graph.
double FfmpegSlideshow(const QString &rDir, double &rScaleSeconds) {
  QDir().mkpath(rDir + "/small");
  QElapsedTimer clock;
  clock.start();
  // One ffmpeg process per photo, so the scaling time includes twenty process starts. The first
  // failure ends the whole slideshow.
  for (int i = 0; i < cPhotos; ++i) {
    const QString name = QString("p%1.jpg").arg(i, 2, 10, QChar('0'));
    if (RunFfmpeg({"-i", name, "-vf", "scale=1024:768", "-q:v", "3", "small/" + name}, rDir) < 0)
      return -1;
  }
  rScaleSeconds = clock.nsecsElapsed() / 1e9;

  const int clipFrames = 105; // 3.5 s at 30 fps: 3 s plus the 0.5 s overlap
  QStringList args;
  QString graph;
  for (int i = 0; i < cPhotos; ++i) {
    args << "-i" << QString("small/p%1.jpg").arg(i, 2, 10, QChar('0'));
    // Zooms from 1 to 1.2, or back, in pairs of photos, while the pan below changes direction with
    // each photo. This is the same four-photo pattern as in MakeProject.
    const QString zoom = (i / 2) % 2 ? QString("1.2-0.2*on/%1").arg(clipFrames)
                                     : QString("1+0.2*on/%1").arg(clipFrames);
    // The term iw-iw/zoom is the room left for panning: at zoom 1.2 a photo 1024 pixels wide
    // leaves about 171. The window moves across this room, or back, over the clip.
    const QString x = i % 2 ? QString("(iw-iw/zoom)*(1-on/%1)").arg(clipFrames)
                            : QString("(iw-iw/zoom)*on/%1").arg(clipFrames);
    // Each photo becomes a clip labelled s0, s1 and so on, for the fades below to join. The zoom
    // and x texts fill %2 and %3 in one call.
    graph += QString("[%1:v]zoompan=z='%2':x='%3':y='(ih-ih/zoom)/2':d=%4:s=640x480:fps=30,"
                     "format=yuv420p[s%1];")
                 .arg(i)
                 .arg(zoom, x)
                 .arg(clipFrames);
  }
  // Joins the clips in a chain in which each fade takes the result of the one before: [s0][s1]
  // gives x1, [x1][s2] gives x2, up to [x18][s19], which gives v.
  QString last = "s0";
  for (int i = 1; i < cPhotos; ++i) {
    const QString out = i == cPhotos - 1 ? "v" : QString("x%1").arg(i);
    // The offset counts from the start of the chain so far. The first clip lasts 3.5 s, so a fade
    // at 3.0 uses up its last 0.5 s; the result lasts 6.5 s and the next fade starts at 6.0. The
    // last one starts at 57.0.
    graph += QString("[%1][s%2]xfade=transition=fade:duration=0.5:offset=%3[%4]%5")
                 .arg(last)
                 .arg(i)
                 .arg(i * cPhotoMs / 1000.0 - 0.0, 0, 'f', 1)
                 .arg(out, i == cPhotos - 1 ? "" : ";");
    last = out;
  }
  // The music follows the photos as input number cPhotos, which the audio map below relies on. The
  // joined clips last 60.5 s, so -t cuts them to the length of the music.
  args << "-i"
       << "music.wav"
       << "-filter_complex" << graph << "-map"
       << "[v]"
       << "-map" << QString("%1:a").arg(cPhotos) << "-t" << QString::number(cSeconds) << "-c:v"
       << "wmv2"
       << "-b:v"
       << "1000k"
       << "-g"
       << "120"
       << "-c:a"
       << "wmav2"
       << "-b:a"
       << "128k"
       << "-ar"
       << "44100"
       << "-ac"
       << "2"
       << "ffmpeg_a.wmv";
  const double slideshow = RunFfmpeg(args, rDir);
  // The scaling counts as part of the slideshow's time, since it is work this way of making it
  // can't do without.
  return slideshow < 0 ? -1 : rScaleSeconds + slideshow;
}

// (b): 60 s of ready frames. Five seconds of raw 640x480 frames (taken from
// the slideshow), read five times from memory, plus the music.
double FfmpegEncodeOnly(const QString &rDir) {
  // Needs the ffmpeg_a.wmv that FfmpegSlideshow leaves in the folder. The 150 raw frames take
  // 460800 bytes each, about 69 MB in all.
  if (RunFfmpeg({"-i", "ffmpeg_a.wmv", "-t", "5", "-an", "-f", "rawvideo", "-pix_fmt", "yuv420p",
                 "frames.yuv"},
                rDir) < 0)
    return -1;
  // Only this command's time is returned, and gLastCpu is its CPU time too, so making the raw
  // frames isn't counted. The input repeats without end and -t stops it.
  return RunFfmpeg({"-f",           "rawvideo",  "-pix_fmt",    "yuv420p",
                    "-s",           "640x480",   "-r",          "30",
                    "-stream_loop", "-1",        "-i",          "frames.yuv",
                    "-i",           "music.wav", "-t",          QString::number(cSeconds),
                    "-c:v",         "wmv2",      "-b:v",        "1000k",
                    "-g",           "120",       "-c:a",        "wmav2",
                    "-b:a",         "128k",      "-ar",         "44100",
                    "-ac",          "2",         "ffmpeg_b.wmv"},
                   rDir);
}

// (c): `vantorel-cli render` as a person runs it; the wall seconds, or -1.
double CliRender(const QString &rDir, const QStringList &rOutput = {"-o", "cli.wmv"}) {
  QProcess process;
  process.setWorkingDirectory(rDir);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer clock;
  clock.start();
  const double cpu = CpuSeconds(RUSAGE_CHILDREN);
  process.start(VANTOREL_CLI, QStringList{"render", "bench.cpf"} + rOutput);
  if (!process.waitForFinished(-1) || process.exitCode() != 0) {
    std::fprintf(stderr, "vantorel-cli render failed\n");
    return -1;
  }
  gLastCpu = CpuSeconds(RUSAGE_CHILDREN) - cpu;
  return clock.nsecsElapsed() / 1e9;
}

// (c): FFmpeg encoding the frames the command line wrote, from raw YUV, and
// the music from its WAV, with the local profile's codecs and settings.
double FfmpegRawFrames(const QString &rDir) {
  return RunFfmpeg(
      {"-f",   "rawvideo",       "-pix_fmt", "yuv420p",   "-s",   "640x480", "-r",          "30",
       "-i",   "cli_frames.yuv", "-i",       "music.wav", "-map", "0:v",     "-map",        "1:a",
       "-c:v", "wmv2",           "-b:v",     "1000k",     "-g",   "120",     "-c:a",        "wmav2",
       "-b:a", "128k",           "-ar",      "44100",     "-ac",  "2",       "ffmpeg_c.wmv"},
      rDir);
}

// (c) in turns, so that the machine's busy moments fall on both alike.
void EndToEnd(const QString &rDir) {
  const double first = CliRender(rDir);
  if (first < 0 ||
      RunFfmpeg({"-i", "cli.wmv", "-an", "-f", "rawvideo", "-pix_fmt", "yuv420p", "cli_frames.yuv"},
                rDir) < 0)
    return;
  std::printf("  (c) end to end, command line against ffmpeg on its raw frames, in turns:\n");
  std::vector<double> ratios;
  double cliBest = first, ffBest = 1e9;
  for (int run = 0; run < cRuns; ++run) {
    const double cli = CliRender(rDir);
    const double cliCpu = gLastCpu;
    const double ff = FfmpegRawFrames(rDir);
    if (cli < 0 || ff < 0)
      return;
    std::printf("      vantorel-cli render %6.2f s (cpu %6.2f s)   ffmpeg %6.2f s (cpu %6.2f s)   "
                "ratio %.2f\n",
                cli, cliCpu, ff, gLastCpu, cli / ff);
    ratios.push_back(cli / ff);
    cliBest = std::min(cliBest, cli);
    ffBest = std::min(ffBest, ff);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("  (c) vantorel-cli render / ffmpeg on raw frames: median %.2f, best against best "
              "%.2f (aim: at most 1.25)\n",
              ratios[ratios.size() / 2], cliBest / ffBest);
  std::fflush(stdout);
  QFile::remove(rDir + "/cli_frames.yuv");
}

// (d): FFmpeg's libx264 on the full-HD frames the command line wrote, with
// the fullhd profile's preset, rates and key frame spacing.
double FfmpegRawFramesFullHd(const QString &rDir) {
  return RunFfmpeg({"-f",        "rawvideo",  "-pix_fmt",   "yuv420p",     "-s",
                    "1920x1080", "-r",        "30",         "-i",          "cli_hd_frames.yuv",
                    "-i",        "music.wav", "-map",       "0:v",         "-map",
                    "1:a",       "-c:v",      "libx264",    "-preset",     "veryfast",
                    "-b:v",      "10M",       "-maxrate",   "15M",         "-bufsize",
                    "20M",       "-g",        "60",         "-c:a",        "aac",
                    "-b:a",      "192k",      "-ar",        "44100",       "-ac",
                    "2",         "-movflags", "+faststart", "ffmpeg_d.mp4"},
                   rDir);
}

// (d) in turns, as (c).
void FullHd(const QString &rDir) {
  const QStringList output = {"-o", "cli_hd.mp4", "--profile", "fullhd"};
  const double first = CliRender(rDir, output);
  if (first < 0 || RunFfmpeg({"-i", "cli_hd.mp4", "-an", "-f", "rawvideo", "-pix_fmt", "yuv420p",
                              "cli_hd_frames.yuv"},
                             rDir) < 0)
    return;
  std::printf("  (d) full HD end to end, command line against ffmpeg's libx264 on its raw "
              "frames, in turns:\n");
  std::vector<double> ratios;
  double cliBest = first, ffBest = 1e9;
  for (int run = 0; run < cRuns; ++run) {
    const double cli = CliRender(rDir, output);
    const double cliCpu = gLastCpu;
    const double ff = FfmpegRawFramesFullHd(rDir);
    if (cli < 0 || ff < 0)
      return;
    std::printf("      vantorel-cli render %6.2f s (cpu %6.2f s, %.2fx real time)   ffmpeg "
                "%6.2f s (cpu %6.2f s)   ratio %.2f\n",
                cli, cliCpu, cSeconds / cli, ff, gLastCpu, cli / ff);
    ratios.push_back(cli / ff);
    cliBest = std::min(cliBest, cli);
    ffBest = std::min(ffBest, ff);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("  (d) full HD: median ratio %.2f, best against best %.2f (aim: at most 1.25); "
              "best %.2fx real time on %d cores\n",
              ratios[ratios.size() / 2], cliBest / ffBest, cSeconds / cliBest,
              QThread::idealThreadCount());
  std::fflush(stdout);
  QFile::remove(rDir + "/cli_hd_frames.yuv");
}

// Encodes the project once and returns the wall seconds. A negative rThreads keeps the encoder's
// own default, and 0 puts all work on the encoding thread. The content and provider are built
// before the clock starts and so aren't counted.
double EncodeOurs(tLoadedProjectC &rLoaded, const QString &rFile, int rThreads, int &rFrames,
                  tStagesR *rStages = nullptr) {
  std::unique_ptr<tContentC> content =
      BuildContent(rLoaded.Project(), rLoaded.SoundBuffer(), eLarge, 0, cSeconds * 1000);
  // The content is declared before the provider and the encoder, so it is destroyed after both.
  auto provider = std::make_shared<tContentMediaProviderC>(*content, OverlayImage(640, 480));
  tEncoderC encoder(true);
  encoder.fFileName = rFile;
  encoder.fProvider = provider;
  if (rThreads >= 0)
    encoder.fRenderThreads = rThreads;
  QElapsedTimer clock;
  clock.start();
  // Covers all threads of the process, so with render threads the CPU time can exceed the wall
  // time.
  const double cpu = CpuSeconds(RUSAGE_SELF);
  encoder.Encode();
  gLastCpu = CpuSeconds(RUSAGE_SELF) - cpu;
  rFrames = encoder.FramesWritten();
  // Copied out here because the encoder, with its counters, ends with this function.
  if (rStages)
    *rStages = StagesOf(encoder, gLastCpu);
  return clock.nsecsElapsed() / 1e9;
}

// Draws the frames one after another on the calling thread and throws them away, which shows the
// share of rendering in an encoding run.
double RenderOnly(tLoadedProjectC &rLoaded) {
  std::unique_ptr<tContentC> content =
      BuildContent(rLoaded.Project(), rLoaded.SoundBuffer(), eLarge, 0, cSeconds * 1000);
  const tContentMediaProviderC provider(*content, OverlayImage(640, 480));
  QImage frame;
  QElapsedTimer clock;
  clock.start();
  const double cpu = CpuSeconds(RUSAGE_SELF);
  // Frame count and times come from the encoder's own functions, so the same moments are drawn as
  // in a real run. Frame k is asked for at the point where the sound of frame k - 1 ends; the
  // first one passes -1.
  const int frames = tEncoderC::FrameCountFor(provider.GetSampleCount(), cRate, 30);
  for (int k = 0; k < frames; ++k)
    provider.GetFrame(tEncoderC::FrameTime(tEncoderC::SoundEndOfFrame(k - 1, cRate, 30), cRate),
                      frame);
  gLastCpu = CpuSeconds(RUSAGE_SELF) - cpu;
  return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char *argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  av_log_set_level(AV_LOG_ERROR);
  QTemporaryDir temp;
  QString dir = temp.path();
  const int keep = app.arguments().indexOf("--keep");
  if (keep > 0 && keep + 1 < app.arguments().size()) {
    dir = app.arguments()[keep + 1];
    QDir().mkpath(dir);
  }
  qputenv("VANTOREL_HOME", (dir + "/home").toLocal8Bit());
  QDir().mkpath(dir + "/home");

  std::printf("encode_bench: %d s, %d photos of 4000x3000, pan and zoom on every photo, "
              "dissolves; local profile (wmv2 640x480 30 fps 1000k + wmav2 128k, ASF); "
              "%d cores\n",
              cSeconds, cPhotos, QThread::idealThreadCount());
  std::fflush(stdout);
  MakePhotos(dir);
  MakeMusic(dir + "/music.wav");
  MakeProject(dir);
  if (app.arguments().contains("--full-hd")) {
    FullHd(dir);
    return 0;
  }
  EndToEnd(dir);
  if (app.arguments().contains("--end-to-end"))
    return 0;
  FullHd(dir);

  QElapsedTimer clock;
  clock.start();
  const double loadCpu0 = CpuSeconds(RUSAGE_SELF);
  tLoadedProjectC loaded(dir + "/bench.cpf", "encode_bench", false);
  // Nearly all of it is decoding and scaling the twenty 12-megapixel JPEGs.
  const double photoCpu = CpuSeconds(RUSAGE_SELF) - loadCpu0;
  std::printf(
      "  loading the project's photos and music  %6.2f s  cpu %6.2f s (not counted below)\n",
      clock.nsecsElapsed() / 1e9, photoCpu);
  std::fflush(stdout);

  // The best of a few runs each, for ours and for (b): both take only a few
  // seconds, and a busy moment elsewhere on the machine would decide a
  // single run.
  int frames = 0;
  double ours = 1e9, oursCpu = 0;
  tStagesR oursStages;
  for (int run = 0; run < cRuns; ++run) {
    tStagesR stages;
    const double wall = EncodeOurs(loaded, dir + "/ours.wmv", -1, frames, &stages);
    if (wall < ours) {
      ours = wall;
      oursCpu = gLastCpu;
      oursStages = stages;
    }
  }
  tEncoderC defaults(true);
  std::printf("  vantorel, %d render threads               %6.2f s  %5.2f s of video per second  "
              "cpu %6.2f s  (%d frames, best of %d)\n",
              defaults.fRenderThreads, ours, cSeconds / ours, oursCpu, frames, cRuns);
  std::fflush(stdout);
  tStagesR sequentialStages;
  const double sequential = EncodeOurs(loaded, dir + "/ours_seq.wmv", 0, frames, &sequentialStages);
  std::printf("  vantorel, all on the encoding thread     %6.2f s  %5.2f s of video per second  "
              "cpu %6.2f s\n",
              sequential, cSeconds / sequential, gLastCpu);
  const double render = RenderOnly(loaded);
  std::printf("  vantorel, rendering the frames only      %6.2f s                               "
              "cpu %6.2f s\n",
              render, gLastCpu);
  std::fflush(stdout);

  double scale = 0;
  const double childCpu = CpuSeconds(RUSAGE_CHILDREN);
  const double a = FfmpegSlideshow(dir, scale);
  const double aCpu = CpuSeconds(RUSAGE_CHILDREN) - childCpu;
  std::printf("  (a) ffmpeg slideshow, scale + zoompan    %6.2f s  %5.2f s of video per second  "
              "cpu %6.2f s  (scaling %.2f s)\n",
              a, a > 0 ? cSeconds / a : 0.0, aCpu, scale);
  double b = -1, bCpu = 0;
  for (int run = 0; a > 0 && run < cRuns; ++run) {
    const double wall = FfmpegEncodeOnly(dir);
    if (wall < 0) {
      b = -1;
      break;
    }
    if (b < 0 || wall < b) {
      b = wall;
      bCpu = gLastCpu;
    }
  }
  std::printf("  (b) ffmpeg encoding ready frames         %6.2f s  %5.2f s of video per second  "
              "cpu %6.2f s  (best of %d)\n",
              b, b > 0 ? cSeconds / b : 0.0, bCpu, cRuns);
  if (a > 0 && b > 0) {
    std::printf("  wall: vantorel / (b) = %.2f (aim: at most 1.25), (a) / vantorel = %.2f (aim: at "
                "least 2.5)\n",
                ours / b, a / ours);
    std::printf("  cpu:  vantorel / (b) = %.2f, (a) / vantorel = %.2f\n", oursCpu / bCpu,
                aCpu / oursCpu);
  }
  PrintStages("render threads (best run)", oursStages, photoCpu);
  PrintStages("all on the encoding thread (conversion counted with video encoding)",
              sequentialStages, photoCpu);
  return 0;
}
