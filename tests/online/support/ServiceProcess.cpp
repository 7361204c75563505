#include "ServiceProcess.h"

#include "support/TestApp.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <stdexcept>

namespace {
const QString cServiceDir = VANTOREL_SOURCE_DIR "/service";

int FreePort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0))
    throw std::runtime_error("no free port on 127.0.0.1");
  return probe.serverPort();
}

// Inherited VNCONNECT_ settings are dropped, so values from the developer's shell do not reach the
// child.
QProcessEnvironment ServiceEnvironment(const QString &rData) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VNCONNECT_DATA", rData);
  environment.remove("VNCONNECT_CONFIG");
  environment.remove("VNCONNECT_DSN");
  environment.remove("VNCONNECT_BASE_URL");
  // Several workers, so that one stalled request does not hold up the rest.
  environment.insert("PHP_CLI_SERVER_WORKERS", "3");
  return environment;
}
} // namespace

QString CliProgram() {
  return VANTOREL_CLI;
}

tRunR RunProgram(const QString &rProgram, const QStringList &rArgs, const QByteArray &rInput,
                 const QProcessEnvironment &rEnvironment) {
  QProcess process;
  process.setProcessEnvironment(rEnvironment);
  process.start(rProgram, rArgs);
  tRunR run;
  if (!process.waitForStarted(20000))
    return run;
  process.write(rInput);
  // End of input lets a program that reads stdin to its end finish.
  process.closeWriteChannel();
  if (!process.waitForFinished(180000)) {
    process.kill();
    process.waitForFinished();
  } else if (process.exitStatus() == QProcess::NormalExit) {
    // Set after a normal exit only: a failed start, a crash or a timeout leaves -1, though output
    // read before a crash or timeout is still returned.
    run.fStatus = process.exitCode();
  }
  run.fOut = process.readAllStandardOutput();
  run.fErr = process.readAllStandardError();
  return run;
}

tServiceProcessC::tServiceProcessC(bool rSeed) {
  if (!fData.isValid())
    throw std::runtime_error("no temporary folder");
  Admin({"init"});
  if (rSeed)
    Admin({"seed"});
  fServer.setProcessEnvironment(ServiceEnvironment(fData.path()));
  fServer.setProcessChannelMode(QProcess::MergedChannels);
  // Its own process group: the server forks its workers, and stopping it
  // must reach them all.
  fServer.setChildProcessModifier([] { ::setsid(); });
  // A free port can be taken by a test beside this one before the server
  // binds it: the server then exits, and the port answers for someone else.
  // Listening counts only while our server still runs; else another port.
  QString output;
  for (int attempt = 0; attempt < 5; ++attempt) {
    fPort = FreePort();
    fServer.start("php", {"-d", "post_max_size=0", "-S", QString("127.0.0.1:%1").arg(fPort),
                          cServiceDir + "/router.php"});
    if (!fServer.waitForStarted(20000))
      throw std::runtime_error("cannot start php");
    const bool listening = testapp::WaitUntil([this] {
      if (fServer.state() != QProcess::Running)
        return true;
      QTcpSocket probe;
      probe.connectToHost(QHostAddress::LocalHost, quint16(fPort));
      return probe.waitForConnected(200);
    });
    testapp::ProcessFor(100);
    if (listening && fServer.state() == QProcess::Running)
      return;
    output = QString::fromLocal8Bit(fServer.readAll());
    Stop();
  }
  throw std::runtime_error("the service did not start: " + output.toStdString());
}

tServiceProcessC::~tServiceProcessC() {
  Stop();
}

// setsid made the server's process id its group id, so the negated id signals the workers too. The
// state check makes a second call harmless, and it matters: a stopped process has id 0, and kill
// with 0 would signal the test's own group.
void tServiceProcessC::Stop() {
  if (fServer.state() == QProcess::NotRunning)
    return;
  ::kill(-static_cast<pid_t>(fServer.processId()), SIGTERM);
  if (!fServer.waitForFinished(10000)) {
    ::kill(-static_cast<pid_t>(fServer.processId()), SIGKILL);
    fServer.waitForFinished();
  }
}

QString tServiceProcessC::Endpoint() const {
  return Base() + "/soap/vnconnect";
}

QString tServiceProcessC::Base() const {
  return QString("http://127.0.0.1:%1").arg(fPort);
}

QString tServiceProcessC::Admin(const QStringList &rArgs) const {
  const tRunR run = RunProgram("php", QStringList{cServiceDir + "/bin/vnadmin.php"} + rArgs, {},
                               ServiceEnvironment(fData.path()));
  // A crash or timeout counts as a failure too, since its status is -1.
  if (run.fStatus != 0)
    throw std::runtime_error("vnadmin " + rArgs.join(' ').toStdString() +
                             " failed: " + run.fOut.toStdString() + run.fErr.toStdString());
  return QString::fromUtf8(run.fOut);
}
