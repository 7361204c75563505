// vantorel-cli project-info FILE.cpf: the project as read from its file, as
// one JSON object. Photos are not waited for; a missing photo is listed.

#include "Commands.h"

#include "project/Project.h"
#include "render/kinds/RegisterKinds.h"

#include <QFileInfo>
#include <QJsonArray>
#include <cstdio>
#include <exception>

namespace {
// A null pointer gives JSON null instead of dropping the key, so an event without an effect,
// transition or overlay still prints all three.
QJsonValue KindJson(const tKindC *rKind) {
  return rKind ? QJsonValue(rKind->SettingsJson()) : QJsonValue(QJsonValue::Null);
}

// The events are copied into JSON between Lock and Unlock, while the pointers from EventAt are in
// use. A return added inside the loop would have to unlock first.
QJsonObject ProjectJson(tProjectC &rProject) {
  QJsonArray events;
  rProject.Lock();
  for (int i = 0; i < rProject.Count(); ++i) {
    const tEventC *event = rProject.EventAt(i);
    // Any kind other than eVideo is printed as "photo".
    events.append(QJsonObject{
        {"time", event->fTime},
        {"kind", event->fKind == tEventKindE::eVideo ? "video" : "photo"},
        {"rotate", event->fRotate},
        {"file", event->fFileName},
        {"effect", KindJson(event->Effect())},
        {"transition", KindJson(event->Transition())},
        {"overlay", KindJson(event->Overlay())},
    });
  }
  rProject.Unlock();
  return QJsonObject{
      {"file", rProject.fFileName},
      {"musicId", rProject.fMusicID},
      {"musicFile", rProject.fMusicFile},
      {"mapFile", rProject.fMapFile},
      {"lyricsFile", rProject.fLyricsFile},
      {"start", rProject.fStart},
      {"stop", rProject.fStop},
      {"fadeIn", rProject.fFadeIn},
      {"fadeOut", rProject.fFadeOut},
      {"upload", QJsonObject{{"description", rProject.fUploadDescription},
                             {"category", rProject.fUploadCategory},
                             {"musicId", rProject.fUploadMusicID},
                             {"private", rProject.fUploadPrivate},
                             {"tags", rProject.fUploadTags},
                             {"title", rProject.fUploadTitle},
                             {"vidId", rProject.fUploadVidID}}},
      {"events", events},
  };
}
} // namespace

// --help counts only as the sole argument: "--help a.cpf" has two and gives the usage error, with
// exit status 1.
int RunProjectInfo(const QStringList &rArgs) {
  if (rArgs.size() == 1 && rArgs[0] == "--help") {
    std::printf(
        "Usage: vantorel-cli project-info FILE.cpf\n"
        "Prints the project as read, without waiting for its photos:\n"
        "{\"file\", \"musicId\", \"musicFile\", \"mapFile\", \"lyricsFile\", \"start\", \"stop\",\n"
        " \"fadeIn\", \"fadeOut\", \"upload\": {\"description\", \"category\", \"musicId\",\n"
        " \"private\", \"tags\", \"title\", \"vidId\"}, \"events\": [{\"time\", \"kind\",\n"
        " \"rotate\", \"file\", \"effect\", \"transition\", \"overlay\"}]}\n");
    return 0;
  }
  if (rArgs.size() != 1)
    return FailWith("usage: vantorel-cli project-info FILE.cpf");
  // The built-in kinds are registered before the file is read, in the same order as in
  // project-resave.
  registerBuiltinKinds();
  tProjectC project;
  project.Clear(); // as the editor does before it opens a file
  try {
    // A relative argument is resolved against the current folder, so the project is handed an
    // absolute path.
    project.LoadFromFile(QFileInfo(rArgs[0]).absoluteFilePath());
  } catch (const std::exception &e) {
    // What LoadFromFile throws becomes one line on stderr and exit status 1. The JSON is built
    // only after a complete load, so a failed one leaves stdout empty.
    return FailWith(QString::fromStdString(e.what()));
  }
  PrintJsonLine(ProjectJson(project));
  return 0;
}
