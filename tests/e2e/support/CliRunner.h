#pragma once
// Runs the built vantorel-cli as a separate process, as a script would.

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

struct tCliRunR {
  int fStatus = -1; // exit status; -1 when it crashed or did not finish in time
  QByteArray fOut, fErr;
  // Standard output as one JSON object (empty when it is none).
  QJsonObject Json() const;
};

class QProcess;

// Runs vantorel-cli rArgs with VANTOREL_HOME = rHome, no display needed, and
// rEnvironment added to the environment (a null value removes the variable).
tCliRunR RunCli(const QStringList &rArgs, const QString &rHome,
                const QMap<QString, QString> &rEnvironment = {});
// Starts vantorel-cli the same way in rProcess and returns at once.
void StartCli(QProcess &rProcess, const QStringList &rArgs, const QString &rHome,
              const QMap<QString, QString> &rEnvironment = {});
