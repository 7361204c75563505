// vantorel-cli make --music SONG PHOTO|FOLDER... -o PROJECT.cpf
//   [--render OUT.wmv|OUT.mp4] [--profile local|upload|hd|fullhd|portrait|square]
//   [--lyrics] [--no-effects] [--order name|date]
// A project made the way the new-project wizard makes one: the song's beat
// map (found, or detected and saved), the photos spread over its markers
// with the default pan-and-zoom and dissolve; optionally its video.

#include "BeatMapDetection.h"
#include "Commands.h"
#include "ContentArgs.h"
#include "PhotoList.h"
#include "VideoRendering.h"

#include "media/AudioDecoder.h"
#include "media/BeatMap.h"
#include "media/MessageBox.h"
#include "media/TrackFiles.h"
#include "output/VideoProfile.h"
#include "project/Project.h"
#include "project/distribution/DistributionMgr.h"
#include "project/paths/NativePaths.h"
#include "render/kinds/RegisterKinds.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimer>
#include <cstdio>
#include <stdexcept>

namespace {
// Photos of a large set decode in seconds; this only stops a hang.
constexpr int cPhotoTimeoutMs = 10 * 60 * 1000;

void PrintMakeHelp() {
  std::printf(
      "Usage: vantorel-cli make --music SONG PHOTO|FOLDER... -o PROJECT.cpf\n"
      "         [--render OUT.wmv|OUT.mp4] [--profile local|upload|hd|fullhd|portrait|square]\n"
      "         [--lyrics] [--no-effects] [--order name|date]\n\n"
      "Makes a project as the new-project wizard does: the song's beat map from the\n"
      "program's metadata folder, or, when it has none, one detected and saved there;\n"
      "the photos spread over its photo positions with a pan-and-zoom and a dissolve\n"
      "where the spans allow.\n"
      "  --order       name (default): in the order given, each folder's pictures by\n"
      "                name; date: all by the date taken (EXIF), then name\n"
      "  --render      also write the project's video, as the render command does\n"
      "  --profile     the video's profile, as the render command takes it\n"
      "  --lyrics      show the track's lyrics as karaoke captions: stored in the\n"
      "                project and shown in its video\n"
      "  --no-effects  the video without effects, transitions or captions (the\n"
      "                project keeps them)\n"
      "Photos beyond the beat map's photo positions are left out with a warning.\n"
      "Prints {\"project\", \"music\", \"beat_map\", \"beat_map_detected\", \"meter\",\n"
      "\"downbeats\", \"photos\", \"unused\", \"dropped\", \"start\", \"stop\"} (the metre\n"
      "and the number of bar starts of a detected map, null for a map found), then\n"
      "the render command's line.\n"
      "Exit status 0 only when the project (and the video, when asked) was written.\n");
}

struct tMakeArgsR {
  QString fMusic, fOutput, fVideo, fProfile = "local";
  bool fNoEffects = false, fLyrics = false;
  tPhotoOrderE fOrder = tPhotoOrderE::eName;
  QStringList fPhotos;
};

QString parse(const QStringList &rArgs, tMakeArgsR &rResult) {
  for (int i = 0; i < rArgs.size(); ++i) {
    const QString &arg = rArgs[i];
    const bool takesValue = arg == "--music" || arg == "-o" || arg == "--render" ||
                            arg == "--profile" || arg == "--order";
    if (takesValue && (i + 1 >= rArgs.size() || rArgs[i + 1].isEmpty()))
      return QString("%1 needs a value").arg(arg);
    if (arg == "--music") {
      rResult.fMusic = rArgs[++i];
    } else if (arg == "-o") {
      rResult.fOutput = rArgs[++i];
    } else if (arg == "--render") {
      rResult.fVideo = rArgs[++i];
    } else if (arg == "--profile") {
      rResult.fProfile = rArgs[++i];
      tVideoProfileE profile;
      if (!VideoProfileByName(rResult.fProfile, profile))
        return "--profile must be local, upload, hd, fullhd, portrait or square";
    } else if (arg == "--order") {
      const QString order = rArgs[++i];
      if (order != "name" && order != "date")
        return "--order must be name or date";
      rResult.fOrder = order == "date" ? tPhotoOrderE::eDate : tPhotoOrderE::eName;
    } else if (arg == "--no-effects") {
      rResult.fNoEffects = true;
    } else if (arg == "--lyrics") {
      rResult.fLyrics = true;
    } else if (arg.startsWith('-') && arg.size() > 1) {
      return QString("unknown option \"%1\"").arg(arg);
    } else {
      rResult.fPhotos << arg;
    }
  }
  if (rResult.fMusic.isEmpty())
    return "--music SONG is required";
  if (rResult.fOutput.isEmpty())
    return "-o PROJECT.cpf is required";
  if (rResult.fPhotos.isEmpty())
    return "no photos given";
  return {};
}

// Fails unless rFile's folder exists and takes new files.
void checkWritableFolder(const QString &rFile) {
  const QFileInfo folder(QFileInfo(rFile).absolutePath());
  if (!folder.isDir() || !folder.isWritable())
    throw std::runtime_error(
        QString("cannot write into the folder \"%1\"").arg(folder.filePath()).toStdString());
}

// The decoded length of the music in ms, as the waveform view measures it.
int musicLength(const QString &rMusic) {
  tAudioDecoderC decoder(rMusic);
  tPcmBlockR block;
  int64_t frames = 0;
  int rate = 0;
  while (decoder.Next(block)) {
    frames += block.fFrames;
    rate = block.fSampleRate;
  }
  if (frames <= 0 || rate <= 0)
    throw std::runtime_error(
        QString("no sound could be decoded from \"%1\"").arg(rMusic).toStdString());
  return int(frames * 1000 / rate);
}

class tWarningsC final : public IMessageBox {
public:
  void ShowMessage(const QString &rText) override { PrintWarning("make", rText); }
};

// True when rPath lies in rFolder or below it.
bool isInside(const QString &rFolder, const QString &rPath) {
  const QString relative = QDir(rFolder).relativeFilePath(rPath);
  return !relative.startsWith("..") && !QDir::isAbsolutePath(relative);
}
} // namespace

int RunMake(const QStringList &rArgs) {
  if (rArgs.contains("--help") || rArgs.contains("-h")) {
    PrintMakeHelp();
    return 0;
  }
  tMakeArgsR args;
  if (const QString error = parse(rArgs, args); !error.isEmpty())
    return FailWith("make: " + error);
  // FFmpeg's own lines would break the one-line errors.
  ShowDecoderMessages(false);

  const QString output = QFileInfo(args.fOutput).absoluteFilePath();
  try {
    // Everything that can be refused is refused before anything is written.
    checkWritableFolder(output);
    if (!args.fVideo.isEmpty())
      checkWritableFolder(args.fVideo);
    const QStringList photos = ExpandPhotos(args.fPhotos, args.fOrder);
    if (photos.isEmpty())
      throw std::runtime_error("no photos found in the folders given");
    const QString music = QFileInfo(args.fMusic).absoluteFilePath();
    if (!QFileInfo(music).isFile())
      throw std::runtime_error(
          QString("cannot open music file \"%1\"").arg(args.fMusic).toStdString());

    registerBuiltinKinds();
    tTrackFilesR trackFiles = FindTrackFiles(music);
    const bool detected = trackFiles.fMapFile.isEmpty();
    int length = 0;
    QJsonValue meter, downbeats; // what a found map does not tell
    if (detected) {
      // Detection decodes the whole track and measures it on the way. The
      // map goes under a key of the song's content, where the lookup finds
      // it again for this song and for no other of the same name.
      const tDetectedMapR map =
          DetectAndSaveBeatMapWithProgress(music, QString(), tPhotoDensityR{});
      length = map.fDurationMs;
      meter = map.fMeter;
      downbeats = map.fDownbeats;
      trackFiles.fMapFile = QDir::toNativeSeparators(map.fFile);
    } else {
      length = musicLength(music);
    }
    // The ruler's list, filled as the main window fills it.
    tIntegerListC<int> markers;
    markers.SetSorted(true);
    markers.SetDuplicates(false);
    tWarningsC warnings;
    LoadBeatMap(trackFiles.fMapFile, markers, &warnings);
    markers.Add(0, eBeatMarker);

    tProjectC project;
    project.Clear();
    project.fMusicFile = music;
    project.fMapFile = trackFiles.fMapFile;
    project.fLyricsFile = trackFiles.fLyricsFile;
    // As the music's loading sets them before the wizard spreads photos; a
    // map without photo positions leaves the start alone.
    project.fStart = 0;
    project.fStop = length;

    QEventLoop loop;
    QObject::connect(&project, &tProjectC::OnEmptyQueue, &loop, &QEventLoop::quit);
    QHash<QString, QString> failures;
    QObject::connect(&project, &tProjectC::OnPhotoFailed, &loop,
                     [&failures](tProjectC *, const QString &rPhoto, const QString &rError) {
                       failures.insert(rPhoto, rError);
                     });

    tDistributionMgrC distribution(project, nullptr, markers, length);
    distribution.Redistribute();
    distribution.BeginUpdate();
    // Once the map is full the rest are refused; they are reported with
    // any other photo the project did not keep, below.
    for (const QString &photo : photos)
      if (!distribution.AddPhoto(photo))
        break;
    distribution.EndUpdate();

    // The defaults need each photo's size: wait for all of them.
    QTimer timeout;
    timeout.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
      timedOut = true;
      loop.quit();
    });
    timeout.start(cPhotoTimeoutMs);
    while (!project.AllLoaded() && !timedOut)
      loop.exec();
    if (timedOut)
      throw std::runtime_error("timed out waiting for the photos");
    QStringList dropped;
    for (const QString &photo : photos) {
      if (const auto failure = failures.constFind(photo); failure != failures.cend()) {
        dropped << photo;
        PrintWarning("make", QString("photo \"%1\" dropped: %2").arg(photo, *failure));
      }
    }
    // The project removed the photos it could not decode; the others close
    // the gaps.
    if (!dropped.isEmpty())
      distribution.Redistribute();
    project.Changed();
    if (project.Count() == 0)
      throw std::runtime_error("none of the photos could be loaded");

    QStringList placed;
    QHash<QString, int> kept;
    for (int i = 0; i < project.Count(); ++i) {
      placed << project.FileNameAt(i);
      ++kept[placed.back()];
    }
    // Left out is every photo given that is neither in the project nor
    // dropped: the ones the map had no room for, and any the project
    // refused for meeting another photo's time. None goes missing unsaid.
    QStringList unused;
    for (const QString &photo : photos) {
      if (failures.contains(photo))
        continue;
      if (int &count = kept[photo]; count > 0)
        --count;
      else
        unused << photo;
    }
    if (!unused.isEmpty())
      PrintWarning("make", "You have added too many photos for this slide show. Some photos "
                           "will not be used");
    const QString folder = QFileInfo(output).absolutePath();
    project.fRelativePaths =
        std::all_of(placed.cbegin(), placed.cend(),
                    [&](const QString &rPhoto) { return isInside(folder, rPhoto); });
    project.fFileName = output;
    if (args.fLyrics) {
      project.fCaptions.fLyrics = true;
      project.fCaptions.fStored = true;
    }
    project.SaveToFile(output);

    PrintJsonLine(QJsonObject{{"project", output},
                              {"music", music},
                              {"beat_map", trackFiles.fMapFile},
                              {"beat_map_detected", detected},
                              {"meter", meter},
                              {"downbeats", downbeats},
                              {"photos", QJsonArray::fromStringList(placed)},
                              {"unused", QJsonArray::fromStringList(unused)},
                              {"dropped", QJsonArray::fromStringList(dropped)},
                              {"start", project.fStart},
                              {"stop", project.fStop},
                              {"relative_paths", project.fRelativePaths}});
  } catch (const std::exception &e) {
    return FailWith("make: " + QString::fromUtf8(e.what()));
  }
  if (args.fVideo.isEmpty())
    return 0;

  QStringList renderArgs{output, "-o", args.fVideo, "--profile", args.fProfile};
  if (args.fNoEffects)
    renderArgs << "--no-effects";
  if (args.fLyrics)
    renderArgs << "--lyrics";
  tContentArgsR render;
  if (const QString error = ParseContentArgs(renderArgs, eArgOutput | eArgProfile, render);
      !error.isEmpty())
    return FailWith("make: " + error);
  return RenderProjectVideo("make", render);
}
