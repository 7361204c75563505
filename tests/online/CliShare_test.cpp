// vantorel-cli share on a copy of the sample project against the real
// reference service: the upload video is rendered, sent and recorded in the
// project, and a second share with --replace keeps the one video.

#include "support/SampleProject.h"
#include "support/ServiceProcess.h"

#include "online/VnConnectPort.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Asks the service's own database file through the sqlite3 program, so the checks see what was
// stored and not what the client printed. The exit status is not looked at here; a failed query
// shows as text that differs from the expected one.
QString Sqlite(const tServiceProcessC &rService, const QString &rQuery) {
  const tRunR run = RunProgram("sqlite3", {rService.DataFolder() + "/vnconnect.sqlite", rQuery});
  return QString::fromUtf8(run.fOut).trimmed();
}

// A file that cannot be opened gives an empty array, so the contains() checks on it fail instead
// of crashing.
QByteArray ReadAll(const QString &rFile) {
  QFile file(rFile);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(CliShare, SharesTheSampleAndReplacesItsUpload) {
  tServiceProcessC service(false);
  // The order counts: the refusal below lists the names in it, and Family, the second of three, is
  // expected at index 1.
  for (const char *name : {"Travel", "Family", "Humor"})
    service.Admin({"add-category", "video", name});
  const QString user = "cli" + QUuid::createUuid().toString(QUuid::Id128).left(10);
  GetVnConnectPort(false, service.Endpoint())->Register(user + "@example.org", user, "pw-1234");
  // The service refuses posts from an unverified account, so this has to come before the first
  // share that should succeed.
  service.Admin({"verify", user});

  QTemporaryDir dir;
  const QString project = testfiles::CopySample(dir.path());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Home and settings lie in the temporary folder, which keeps the run apart from the user's own.
  // The home folder is also where the rendered upload.wmv is looked for below.
  environment.insert("VANTOREL_HOME", dir.filePath("home"));
  environment.insert("VANTOREL_SETTINGS", dir.filePath("settings.ini"));
  environment.insert("VANTOREL_PASSWORD", "pw-1234");
  const auto share = [&](const QStringList &rMore) {
    return RunProgram(
        CliProgram(),
        QStringList{"share", project, "--endpoint", service.Endpoint(), "--user", user} + rMore, {},
        environment);
  };

  // An unknown category is refused before anything is rendered or posted.
  const tRunR unknown = share({"--title", "x", "--category", "Cooking"});
  EXPECT_EQ(unknown.fStatus, 1);
  EXPECT_TRUE(
      unknown.fErr.contains("no video category \"Cooking\" (offered: Travel, Family, Humor)"))
      << unknown.fErr.constData();
  EXPECT_EQ(unknown.fOut, "");
  EXPECT_EQ(Sqlite(service, "SELECT COUNT(*) FROM videos"), "0");

  const tRunR first = share({"--title", "Sample day", "--category", "Family", "--tags", "sample",
                             "--description", "The sample", "--private"});
  ASSERT_EQ(first.fStatus, 0) << first.fErr.constData();
  // One newline means one line of output, so the whole of stdout can be parsed as a single JSON
  // object.
  ASSERT_EQ(first.fOut.count('\n'), 1) << first.fOut.constData();
  const QJsonObject made = QJsonDocument::fromJson(first.fOut).object();
  const QString vidid = made["vidid"].toString();
  ASSERT_FALSE(vidid.isEmpty());
  EXPECT_EQ(made["replaced"], false);
  EXPECT_EQ(made["category_index"], 1);
  // The video's page, at the service's own address.
  EXPECT_EQ(made["page"].toString(), service.Endpoint().replace("/soap/vnconnect", "/v/" + vidid));
  // The last column ties both sides together: if the command printed 20000 bytes, the row must
  // read "Sample day|sample|Family|1|published|20000". The 1 comes from --private.
  EXPECT_EQ(Sqlite(service, "SELECT title || '|' || tags || '|' || category_name || '|' || "
                            "private_flag || '|' || status || '|' || file_size FROM videos"),
            QString("Sample day|sample|Family|1|published|%1").arg(made["bytes"].toInteger()));
  EXPECT_GT(made["bytes"].toInteger(), 10000);
  const QByteArray saved = ReadAll(project);
  EXPECT_TRUE(saved.contains("<Uploadvidid>" + vidid.toUtf8() + "</Uploadvidid>"))
      << saved.constData();
  EXPECT_TRUE(saved.contains("<UploadCategory>Family</UploadCategory>"));
  EXPECT_FALSE(QFile::exists(dir.filePath("home/upload.wmv"))) << "the sent file is deleted";

  // The replacement takes the stored details, not the new title.
  const tRunR second = share({"--title", "Ignored", "--category", "Travel", "--replace"});
  // No video id is passed here; the project saved by the first share holds it.
  ASSERT_EQ(second.fStatus, 0) << second.fErr.constData();
  const QJsonObject replaced = QJsonDocument::fromJson(second.fOut).object();
  EXPECT_EQ(replaced["vidid"].toString(), vidid);
  EXPECT_EQ(replaced["replaced"], true);
  EXPECT_EQ(replaced["category_index"], 1);
  // COUNT(*) folds the table into one row, so the leading 1 proves that no second video was added.
  EXPECT_EQ(Sqlite(service, "SELECT COUNT(*) || '|' || title || '|' || category_name FROM videos"),
            "1|Sample day|Family");
  EXPECT_TRUE(ReadAll(project).contains("<Uploadvidid>" + vidid.toUtf8() + "</Uploadvidid>"));
}

} // namespace
