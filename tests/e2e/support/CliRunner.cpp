#include "CliRunner.h"

#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

QJsonObject tCliRunR::Json() const {
  return QJsonDocument::fromJson(fOut.trimmed()).object();
}

tCliRunR RunCli(const QStringList &rArgs, const QString &rHome,
                const QMap<QString, QString> &rEnvironment) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VANTOREL_HOME", rHome);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  for (auto it = rEnvironment.begin(); it != rEnvironment.end(); ++it)
    env.insert(it.key(), it.value());
  process.setProcessEnvironment(env);
  process.start(VANTOREL_BINARY_DIR "/src/vantorel-cli", rArgs);
  tCliRunR run;
  // Rendering a whole project can take a while on a loaded machine.
  if (!process.waitForFinished(300000)) {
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
