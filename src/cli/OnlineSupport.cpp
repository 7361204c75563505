/*
 * Gives the online commands their common frame: option parsing, sign-in, error reporting and JSON
 * output. A command constructs tOnlineArgsC, calls Parse, and then does its work inside Run, which
 * turns exceptions into one error line and an exit status. SignIn and IntOption report trouble by
 * throwing, so they belong inside that body. The ToJson overloads build on each other, from
 * category ids up to whole result lists.
 */
#include "OnlineSupport.h"

#include "Commands.h"
#include "online/ServiceSettings.h"
#include "online/VnConnectErrors.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

// Options of a command's own have to be added to fParser after this and before Parse. Without
// rNeedsAuth, --user is not defined and is refused as unknown.
tOnlineArgsC::tOnlineArgsC(const QString &rCommand, const char *rUsage, bool rNeedsAuth)
    : fCommand(rCommand), fUsage(rUsage), fNeedsAuth(rNeedsAuth) {
  // With this mode "-endpoint" is read as "--endpoint" and not as a row of one-letter options.
  fParser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  fParser.addOption({"endpoint", "service address", "URL"});
  fParser.addOption({"help", "help"});
  if (fNeedsAuth)
    fParser.addOption({"user", "account to sign in with", "USER"});
}

bool tOnlineArgsC::Parse(const QStringList &rArgs, int &rExit) {
  // The parser skips the first entry as the program's name, so "online" is put in front to keep
  // the first real argument. Errors are tested before help: an unknown option next to --help gives
  // the error.
  if (!fParser.parse(QStringList{"online"} + rArgs)) {
    rExit = Fail(fParser.errorText());
    return false;
  }
  if (fParser.isSet("help")) {
    std::fputs(fUsage, stdout);
    std::fputs("\nEvery online command takes --endpoint URL (default: the option \"ServiceURL\", "
               "else\nhttp://127.0.0.1:8642/soap/vnconnect; plain http:// only for loopback).\n",
               stdout);
    if (fNeedsAuth)
      std::fputs("--user USER signs in with that account, its password taken from\n"
                 "VANTOREL_PASSWORD or one line of stdin; without it, the guest account.\n",
                 stdout);
    rExit = 0;
    return false;
  }
  return true;
}

// Without --endpoint the value is empty, and GetVnConnectPort picks the address.
std::shared_ptr<VnConnectPort> tOnlineArgsC::Port() const {
  return GetVnConnectPort(false, fParser.value("endpoint"));
}

// The client made here serves the login alone; later calls use another Port() and carry the
// returned token. Only --user leads to ReadPassword, so a guest sign-in does not touch stdin.
QString tOnlineArgsC::SignIn() const {
  if (fParser.isSet("user"))
    return Port()->Login(fParser.value("user"), ReadPassword());
  return Port()->Login(GuestUser(), GuestPassword());
}

int tOnlineArgsC::Fail(const QString &rMessage) const {
  return FailWith("online " + fCommand + ": " + rMessage);
}

// Returns 0 only when rBody comes back normally. The first matching handler takes an exception, so
// the general std::exception one has to stay last or the service's own messages would lose their
// special wording.
int tOnlineArgsC::Run(const std::function<void()> &rBody) const {
  try {
    rBody();
    return 0;
  } catch (const EVnConnectFault &e) {
    // The service's own words, as the editor shows them.
    return Fail(e.fFaultString.isEmpty() ? "the service answered with a fault " + e.fFaultCode
                                         : e.fFaultString);
  } catch (const EVnConnectTransport &e) {
    return Fail("cannot reach the service: " + QString::fromStdString(e.what()));
  } catch (const std::exception &e) {
    return Fail(QString::fromStdString(e.what()));
  }
}

namespace {
// Turns terminal echo off while it lives.
class tNoEchoC {
public:
  // Active only when stdin is a terminal and its settings could be read. Piped input gets no
  // prompt and no change of settings.
  tNoEchoC() : fActive(isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &fSaved) == 0) {
    if (!fActive)
      return;
    termios quiet = fSaved;
    // Only echo is cleared, so the terminal's line editing still works while the password is
    // typed.
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    // The prompt goes to stderr to keep stdout for the command's result.
    std::fputs("Password: ", stderr);
    std::fflush(stderr);
  }
  // Runs when the read throws as well, so the terminal gets its echo back either way. The newline
  // stands in for the user's Enter, which was not shown.
  ~tNoEchoC() {
    if (!fActive)
      return;
    tcsetattr(STDIN_FILENO, TCSANOW, &fSaved);
    std::fputc('\n', stderr);
  }
  // A copy would restore the terminal and print the newline a second time.
  tNoEchoC(const tNoEchoC &) = delete;
  tNoEchoC &operator=(const tNoEchoC &) = delete;

private:
  // Must stay declared before fActive: members are initialized in this order, and fActive's
  // initializer fills fSaved through tcgetattr. The other way round, the saved settings would be
  // zeroed again.
  termios fSaved{};
  bool fActive;
};
} // namespace

// A variable that is set but empty counts as an empty password, and stdin is not read.
QString ReadPassword() {
  if (qEnvironmentVariableIsSet("VANTOREL_PASSWORD"))
    return qEnvironmentVariable("VANTOREL_PASSWORD");
  std::string line;
  {
    const tNoEchoC noEcho;
    // Fails only when input ends before any character. A last line without a newline is accepted,
    // and an empty line gives an empty password.
    if (!std::getline(std::cin, line))
      throw std::runtime_error(
          "no password: set VANTOREL_PASSWORD or give it as one line of stdin");
  }
  // Input with Windows line ends leaves a carriage return that would otherwise become part of the
  // password.
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return QString::fromStdString(line);
}

// The value has to be a whole int: "5x" or a number too large throws. rDefault is returned
// unchecked.
int IntOption(const QCommandLineParser &rParser, const QString &rName, int rDefault) {
  if (!rParser.isSet(rName))
    return rDefault;
  bool ok = false;
  const int value = rParser.value(rName).toInt(&ok);
  if (!ok)
    throw std::invalid_argument(QString("--%1 wants an integer, not \"%2\"")
                                    .arg(rName, rParser.value(rName))
                                    .toStdString());
  return value;
}

QJsonArray ToJson(const CategoryArrayType &rIds) {
  QJsonArray ids;
  for (int id : rIds)
    ids.append(id);
  return ids;
}

QJsonArray ToJson(const CategoryMapArrayType &rCategories) {
  QJsonArray list;
  for (const CategoryMapType &category : rCategories)
    list.append(QJsonObject{{"name", category.name},
                            {"catid", category.catid},
                            {"subCategories", ToJson(category.subCategories)}});
  return list;
}

namespace {
// Works for both list types because they share these four field names; the callers add "results"
// themselves.
template <class tListR> QJsonObject ListHead(const tListR &rList) {
  return QJsonObject{{"totalResults", rList.totalResults},
                     {"startIndex", rList.startIndex},
                     {"endIndex", rList.endIndex},
                     {"hasLastResult", rList.hasLastResult}};
}
} // namespace

QJsonObject ToJson(const ListMusicResultType &rList) {
  QJsonArray results;
  for (const MusicType &music : rList.results)
    results.append(QJsonObject{{"id", music.id},
                               {"url", music.url},
                               {"previewUrl", music.previewUrl},
                               {"dateAdded", music.dateAdded},
                               {"artist", music.artist},
                               {"songname", music.songname},
                               {"songlength", music.songlength},
                               {"tags", music.tags},
                               {"description", music.description},
                               {"provider", music.provider},
                               {"categories", ToJson(music.categories)}});
  QJsonObject object = ListHead(rList);
  object["results"] = results;
  return object;
}

// Same shape as the music list, with "musicid" and "thumbnailUrl" added to each entry.
QJsonObject ToJson(const ListTemplatesResultType &rList) {
  QJsonArray results;
  for (const TemplateType &entry : rList.results)
    results.append(QJsonObject{{"id", entry.id},
                               {"musicid", entry.musicid},
                               {"url", entry.url},
                               {"previewUrl", entry.previewUrl},
                               {"thumbnailUrl", entry.thumbnailUrl},
                               {"dateAdded", entry.dateAdded},
                               {"artist", entry.artist},
                               {"songname", entry.songname},
                               {"songlength", entry.songlength},
                               {"tags", entry.tags},
                               {"description", entry.description},
                               {"provider", entry.provider},
                               {"categories", ToJson(entry.categories)}});
  QJsonObject object = ListHead(rList);
  object["results"] = results;
  return object;
}
