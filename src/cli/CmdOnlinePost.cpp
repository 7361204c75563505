// vantorel-cli online post-video FILE --title T ...: what the editor's
// sharing does once the video is rendered: post its details, send the file
// by HTTP PUT to the address the service gives, and finish the post.

#include "Commands.h"
#include "OnlineSupport.h"

#include "online/HttpUpload.h"
#include "online/upload/VideoPage.h"

#include <QFileInfo>

// Checks the arguments and the file first, then works in a fixed order: sign in, post the details,
// upload the file, finish the post, print the result. The reply to the posted details links the
// later steps, as its url is where the file is sent and its vidid names the post to finish. An
// exception in one step skips those after it, so a post whose upload failed is not finished.
int RunOnlinePostVideo(const QStringList &rArgs) {
  tOnlineArgsC args(
      "post-video",
      "Usage: vantorel-cli online post-video FILE --title T [--description D --tags T\n"
      "         --category-index N --private --music-id N --replace VIDID] [--user USER]\n"
      "Posts the video's details, uploads FILE (.wmv or .mp4) and finishes the post.\n"
      "  --category-index  position of the category in \"categories video\" (default 0)\n"
      "  --music-id        library id of the video's track (default -1: none)\n"
      "  --replace         the vidid of an earlier upload of yours to replace\n"
      "Prints {\"vidid\": VIDID, \"page\": the address of the video's web page}.\n",
      true);
  args.fParser.addOption({"title", "title", "T"});
  args.fParser.addOption({"description", "description", "D"});
  args.fParser.addOption({"tags", "tags", "T"});
  args.fParser.addOption({"category-index", "category index", "N"});
  args.fParser.addOption({"private", "private"});
  args.fParser.addOption({"music-id", "music id", "N"});
  args.fParser.addOption({"replace", "vidid to replace", "VIDID"});
  int exit = 0;
  if (!args.Parse(rArgs, exit))
    return exit;
  const QStringList positional = args.fParser.positionalArguments();
  // A title that is left out and one given as an empty string both read as empty here, and both
  // are refused.
  if (positional.size() != 1 || args.fParser.value("title").isEmpty())
    return args.Fail("usage: vantorel-cli online post-video FILE --title T [options]");
  const QString file = positional[0];
  // Tested before signing in, so a mistyped path fails before the service is contacted or a post
  // is begun.
  if (!QFileInfo(file).isFile())
    return args.Fail(QString("\"%1\" is not a file").arg(file));

  return args.Run([&] {
    PostVideoType video;
    video.title = args.fParser.value("title");
    video.description = args.fParser.value("description");
    video.tags = args.fParser.value("tags");
    // The list holds exactly one category, given by position and not by name; without the option
    // it is position 0.
    video.categories = {IntOption(args.fParser, "category-index", 0)};
    video.privateFlag = args.fParser.isSet("private");
    video.musicId = IntOption(args.fParser, "music-id", -1);
    const QString token = args.SignIn();
    // Without --replace the last argument is an empty string.
    const PostVideoResultType posted =
        args.Port()->PostVideo(token, video, args.fParser.value("replace"));
    try {
      UploadFile(QUrl(posted.url), file, [](qint64 rSent, qint64 rTotal) {
        // A total of 0 is shown as 0.0 to avoid dividing by it; 3 MB sent of 12 MB gives 0.25.
        ReportProgress("Uploading", rTotal > 0 ? double(rSent) / rTotal : 0.0);
      });
    } catch (...) {
      // Ends the progress display on failure too, then passes the same exception on.
      FinishProgress();
      throw;
    }
    FinishProgress();
    args.Port()->FinishPostVideo(token, posted.vidid);
    PrintJsonLine(
        QJsonObject{{"vidid", posted.vidid}, {"page", VideoPageAddress(posted.url, posted.vidid)}});
  });
}
