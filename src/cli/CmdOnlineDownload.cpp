// vantorel-cli online download track|template ID: what the library's
// download button does: find the archive's address in the listing, download
// it into the program's folder, unpack it safely and list its music and
// project in "TracksID" / "ProjectsID".

#include "Commands.h"
#include "OnlineSupport.h"

#include "media/AudioDecoder.h"
#include "online/downloads/LibraryDownload.h"
#include "project/ProgramFolder.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

// Pages through the whole listing (category 0 holds every track).
std::optional<tLibraryItemR> FindItem(const tOnlineArgsC &rArgs, const QString &rToken,
                                      tLibraryKindE rKind, int rId) {
  // Each request asks for up to 1000 records and a match returns at once, so further pages are
  // requested only while the ID has not turned up.
  const int page = 1000;
  for (int start = 0;; start += page) {
    int total = 0;
    if (rKind == tLibraryKindE::eTrack) {
      const ListMusicResultType list = rArgs.Port()->MusicList(rToken, 0, start, page);
      for (const MusicType &track : list.results)
        if (track.id == rId)
          return tLibraryItemR::From(track);
      total = list.totalResults;
      // An empty page ends the search even when the reported total promises more, so a total
      // larger than the real listing does not lead to a run of useless requests.
      if (list.results.isEmpty())
        break;
    } else {
      const ListTemplatesResultType list = rArgs.Port()->TemplatesList(rToken, start, page);
      for (const TemplateType &entry : list.results)
        if (entry.id == rId)
          return tLibraryItemR::From(entry);
      total = list.totalResults;
      if (list.results.isEmpty())
        break;
    }
    // With a total of 2500 the pages start at 0, 1000 and 2000: the first two end at 1000 and
    // 2000, short of the total, and the third reaches 3000, so no fourth request is made.
    if (start + page >= total)
      break;
  }
  return std::nullopt;
}

QByteArray Json(const QJsonValue &rValue) {
  // A one-element array, unwrapped: QJsonDocument writes no bare values.
  const QByteArray array = QJsonDocument(QJsonArray{rValue}).toJson(QJsonDocument::Compact);
  // Cuts off the two brackets: the number 42 is written as [42], four bytes, and mid(1, 2) leaves
  // 42. Strings keep their quotes and escapes.
  return array.mid(1, array.size() - 2);
}

// The keys in the order scripts read them: id, kind, files, then music or
// project.
void PrintResult(const tLibraryItemR &rItem, const tLibraryFilesR &rFiles) {
  QJsonArray files;
  for (const QString &file : rFiles.fFiles)
    files.append(file);
  // Put together as text because QJsonObject sorts its keys by name. The values still pass through
  // QJsonDocument, which escapes quotes and backslashes in paths.
  QByteArray line = "{\"id\":" + Json(rItem.fId) + ",\"kind\":" +
                    Json(rItem.fKind == tLibraryKindE::eTrack ? "track" : "template") +
                    ",\"files\":" + QJsonDocument(files).toJson(QJsonDocument::Compact);
  if (rItem.fKind == tLibraryKindE::eTrack) {
    // Stays null unless a music file is named after the ID: for track 123, "123.mp3" has the
    // complete base name "123" and matches, "123.live.mp3" gives "123.live" and does not. Of
    // several matches the last is printed.
    QJsonValue music = QJsonValue::Null;
    for (const QString &file : rFiles.fMusic)
      if (QFileInfo(file).completeBaseName() == QString::number(rItem.fId))
        music = file;
    line += ",\"music\":" + Json(music);
  } else {
    // Only the first project is reported; an empty list gives the string "none", not null as for
    // music.
    line += ",\"project\":" + Json(rFiles.fProjects.value(0, "none"));
  }
  line += "}\n";
  std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
  std::fflush(stdout);
}

} // namespace

int RunOnlineDownload(const QStringList &rArgs) {
  tOnlineArgsC args(
      "download",
      "Usage: vantorel-cli online download track|template ID [--user USER]\n"
      "Downloads the library track's or template's archive into the program's folder\n"
      "($VANTOREL_HOME), unpacks it (an archive with an entry outside its folder, a\n"
      "link, too many entries or bytes, or music that does not decode is refused and\n"
      "nothing of it kept) and records its music in \"TracksID\" and its project in\n"
      "\"ProjectsID\". Prints {\"id\", \"kind\", \"files\": [PATH...], \"music\"|\"project\": "
      "PATH}.\n",
      true);
  int exit = 0;
  if (!args.Parse(rArgs, exit))
    return exit;
  const QStringList positional = args.fParser.positionalArguments();
  bool isNumber = false;
  // A left-out ID makes value(1) an empty string, which toInt refuses, so this is fine before the
  // count is checked. The count is tested first below, which keeps positional[0] within the list.
  const int id = positional.value(1).toInt(&isNumber);
  if (positional.size() != 2 || !isNumber ||
      (positional[0] != "track" && positional[0] != "template"))
    return args.Fail("usage: vantorel-cli online download track|template ID");
  const tLibraryKindE kind =
      positional[0] == "track" ? tLibraryKindE::eTrack : tLibraryKindE::eTemplate;

  // Music that does not decode is one line of the refusal, not FFmpeg's.
  ShowDecoderMessages(false);
  // Inside this callback a failure is thrown, not returned: an unknown ID and a failed download
  // both leave as exceptions.
  return args.Run([&] {
    const QString token = args.SignIn();
    const std::optional<tLibraryItemR> item = FindItem(args, token, kind, id);
    if (!item)
      throw std::runtime_error(
          QString("the library has no %1 %2").arg(positional[0]).arg(id).toStdString());

    tLibraryDownloadC download(*item, ProgramFolder());
    QEventLoop loop;
    QString failure;
    std::optional<tLibraryFilesR> files;
    QObject::connect(
        &download, &tLibraryDownloadC::Progress, [](const tDownloadProgressR &rProgress) {
          if (rProgress.fTotal > 0)
            ReportProgress("Downloading", double(rProgress.fReceived) / double(rProgress.fTotal));
        });
    // Nothing may be thrown out of a handler that Qt calls for a signal, so the error is caught
    // here and becomes a warning.
    QObject::connect(&download, &tLibraryDownloadC::Downloaded, [&](int rMusicId) {
      // The count is the service's affair: a failure of it leaves the
      // download as it is.
      try {
        args.Port()->RecordMusicStat(token, rMusicId, "dl");
      } catch (const std::exception &e) {
        FinishProgress();
        PrintWarning("online download",
                     "the download was not counted: " + QString::fromStdString(e.what()));
      }
    });
    QObject::connect(&download, &tLibraryDownloadC::Finished, [&](const tLibraryFilesR &rFiles) {
      // Copied, since the result is printed only after the event loop has ended. A filled value is
      // also what marks success below.
      files = rFiles;
      loop.quit();
    });
    QObject::connect(&download, &tLibraryDownloadC::Failed, [&](const QString &rReason, bool) {
      failure = rReason;
      loop.quit();
    });
    download.Start();
    loop.exec();
    FinishProgress();
    // Neither handler sets both values: without files the loop was ended by Failed, and its reason
    // becomes the error.
    if (!files)
      throw std::runtime_error(failure.toStdString());
    PrintResult(*item, *files);
  });
}
