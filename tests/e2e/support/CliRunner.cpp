/*
 * Launches the command-line program in a prepared environment and gathers its exit status and
 * output. RunCli starts it through StartCli and waits, and Json parses the output it stored.
 */
#include "CliRunner.h"

#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

QJsonObject tCliRunR::Json() const {
  return QJsonDocument::fromJson(fOut.trimmed()).object();
}

void StartCli(QProcess &rProcess, const QStringList &rArgs, const QString &rHome,
              const QMap<QString, QString> &rEnvironment) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VANTOREL_HOME", rHome);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // Applied after the two defaults, so a caller can replace or remove even VANTOREL_HOME.
  for (auto it = rEnvironment.begin(); it != rEnvironment.end(); ++it) {
    if (it.value().isNull())
      env.remove(it.key());
    else
      env.insert(it.key(), it.value());
  }
  rProcess.setProcessEnvironment(env);
  rProcess.start(VANTOREL_CLI, rArgs);
}

tCliRunR RunCli(const QStringList &rArgs, const QString &rHome,
                const QMap<QString, QString> &rEnvironment) {
  QProcess process;
  StartCli(process, rArgs, rHome, rEnvironment);
  tCliRunR run;
  // Rendering a whole project can take a while on a loaded machine.
  if (!process.waitForFinished(300000)) {
    // The second wait lets the killed process end before its QProcess is destroyed. The result
    // keeps status -1 and empty outputs.
    process.kill();
    process.waitForFinished();
    return run;
  }
  if (process.exitStatus() == QProcess::NormalExit)
    run.fStatus = process.exitCode();
  run.fOut = process.readAllStandardOutput();
  run.fErr = process.readAllStandardError();
  return run;
}
