#pragma once
// Shared parts of the "vantorel-cli online" commands: the options every
// command takes, the password, the sign-in and the JSON of the results.

#include "online/VnConnectPort.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

class tOnlineArgsC {
public:
  // rCommand: the command's name, for messages; rUsage: its --help text.
  tOnlineArgsC(const QString &rCommand, const char *rUsage, bool rNeedsAuth);

  // Parses the arguments; false after printing help (rExit 0) or an error
  // (rExit 1).
  bool Parse(const QStringList &rArgs, int &rExit);

  QCommandLineParser fParser;
  QString fCommand;

  // A fresh client for one operation, on --endpoint or the "ServiceURL"
  // option.
  std::shared_ptr<VnConnectPort> Port() const;
  // The token of --user (its password as ReadPassword gives it) or, without
  // --user, of the guest account.
  QString SignIn() const;

  // Runs rBody and turns its failures into the command's one-line error
  // and exit status 1.
  int Run(const std::function<void()> &rBody) const;
  // An error of the command's own (bad argument): one line, exit status 1.
  int Fail(const QString &rMessage) const;

private:
  const char *fUsage;
  bool fNeedsAuth;
};

// VANTOREL_PASSWORD when set, else one line of stdin (not echoed on a
// terminal); throws std::runtime_error when there is none.
QString ReadPassword();

// An integer option, or rDefault when absent; throws std::invalid_argument
// naming the option when it is not an integer.
int IntOption(const QCommandLineParser &rParser, const QString &rName, int rDefault);

QJsonArray ToJson(const CategoryArrayType &rIds);
QJsonArray ToJson(const CategoryMapArrayType &rCategories);
QJsonObject ToJson(const ListMusicResultType &rList);
QJsonObject ToJson(const ListTemplatesResultType &rList);
