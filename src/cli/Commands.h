#pragma once
// The subcommands of vantorel-cli. Each lives in its own Cmd*.cpp file and
// is listed once in Commands.cpp.

#include <QJsonObject>
#include <QString>
#include <QStringList>

struct tCliCommandR {
  const char *fName;
  const char *fSummary;
  // rArgs: the arguments after the subcommand's name. Returns the exit status.
  int (*fRun)(const QStringList &rArgs);
};

// All subcommands, in the order --help lists them.
const QList<tCliCommandR> &CliCommands();

// Shared helpers for the subcommands.
void PrintJsonLine(const QJsonObject &rObject); // one compact object + "\n" on stdout
int FailWith(const QString &rMessage);          // one line on stderr, returns 1
// "COMMAND: warning: MESSAGE" as one line on stderr.
void PrintWarning(const QString &rCommand, const QString &rMessage);
// Progress on stderr: a bar on a terminal, plain percentage lines otherwise.
void ReportProgress(const QString &rWhat, double rFraction);
void FinishProgress();
