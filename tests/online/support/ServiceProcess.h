#pragma once
// The reference service, run for real: PHP's built-in web server with the
// service's router on a free 127.0.0.1 port, its database and files in a
// fresh folder of its own.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class tServiceProcessC {
public:
  // rSeed: fill the library as a fresh install does (takes a few seconds).
  explicit tServiceProcessC(bool rSeed);
  ~tServiceProcessC();
  tServiceProcessC(const tServiceProcessC &) = delete;
  tServiceProcessC &operator=(const tServiceProcessC &) = delete;

  QString Endpoint() const; // the SOAP address
  QString Base() const;     // http://127.0.0.1:PORT
  QString DataFolder() const { return fData.path(); }
  // Stops the server and its workers; calls fail from then on.
  void Stop();
  // Runs service/bin/vnadmin.php on this service's data; its output, or
  // throws with it when the command fails.
  QString Admin(const QStringList &rArgs) const;

private:
  QTemporaryDir fData;
  int fPort = 0;
  QProcess fServer;
};

// The built vantorel-cli.
QString CliProgram();

// The command line of a program run to its end, as a script would.
struct tRunR {
  int fStatus = -1; // -1: crashed or did not finish in time
  QByteArray fOut, fErr;
};
tRunR RunProgram(
    const QString &rProgram, const QStringList &rArgs, const QByteArray &rInput = {},
    const QProcessEnvironment &rEnvironment = QProcessEnvironment::systemEnvironment());
