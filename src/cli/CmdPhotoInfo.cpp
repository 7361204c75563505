// vantorel-cli photo-info FILE...: loads the photos the way a project does
// (ten workers, the image cache, the 1024x768 box) and prints, per file, the
// size the project holds it at.

#include "Commands.h"

#include "project/Event.h"
#include "project/Project.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

namespace {
void PrintUsage() {
  std::printf("Usage: vantorel-cli photo-info FILE...\n\n"
              "Loads each photo through the image loader and cache and prints one JSON object\n"
              "per line: {\"file\", \"loaded\", \"width\", \"height\", \"error\"}, where width x "
              "height\nis the picture as a project holds it (EXIF orientation applied, fitted to "
              "the\n1024x768 box). Exits 1 when a photo could not be loaded.\n");
}
// A JSON string literal for rText.
QByteArray JsonString(const QString &rText) {
  const QByteArray array = QJsonDocument(QJsonArray{rText}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);
}

// One line with the fields in the documented order.
void PrintPhotoLine(const QString &rFile, bool rLoaded, int rWidth, int rHeight,
                    const QString &rError) {
  const QByteArray line =
      "{\"file\":" + JsonString(rFile) + ",\"loaded\":" + (rLoaded ? "true" : "false") +
      ",\"width\":" + QByteArray::number(rWidth) + ",\"height\":" + QByteArray::number(rHeight) +
      ",\"error\":" + (rLoaded ? QByteArray("null") : JsonString(rError)) + "}\n";
  std::fwrite(line.constData(), 1, line.size(), stdout);
  std::fflush(stdout);
}
} // namespace

int RunPhotoInfo(const QStringList &rArgs) {
  if (rArgs.contains("--help") || rArgs.contains("-h")) {
    PrintUsage();
    return 0;
  }
  if (rArgs.isEmpty())
    return FailWith("photo-info: no FILE given; see vantorel-cli photo-info --help");

  tProjectC project;
  project.Clear();
  QHash<QString, QString> errors;
  QObject::connect(&project, &tProjectC::OnPhotoFailed,
                   [&errors](tProjectC *, const QString &rPath, const QString &rError) {
                     errors.insert(rPath, rError);
                   });
  QEventLoop loop;
  bool done = false;
  QObject::connect(&project, &tProjectC::OnEmptyQueue, [&] {
    done = true;
    loop.quit();
  });

  // One event per argument, one second apart, so that repeated files stay
  // separate events.
  constexpr int kSpacing = 1000;
  QStringList paths;
  for (int i = 0; i < rArgs.size(); ++i) {
    paths << QFileInfo(rArgs[i]).absoluteFilePath();
    auto *event = new tEventC;
    event->fFileName = paths.last();
    project.AddEvent(i * kSpacing, event);
  }
  if (!done && !project.AllLoaded())
    loop.exec();

  int failed = 0;
  for (int i = 0; i < rArgs.size(); ++i) {
    const tEventC *event = project.EventAtTime(i * kSpacing);
    const bool loaded = event && event->fLoaded;
    if (!loaded)
      ++failed;
    PrintPhotoLine(rArgs[i], loaded, loaded ? event->PhotoWidth() : 0,
                   loaded ? event->PhotoHeight() : 0,
                   errors.value(paths[i], QStringLiteral("cannot load photo")));
  }
  if (failed > 0)
    return FailWith(
        QString("photo-info: %1 of %2 photos could not be loaded").arg(failed).arg(rArgs.size()));
  return 0;
}
