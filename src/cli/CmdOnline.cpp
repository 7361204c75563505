// vantorel-cli online COMMAND ...: the service's operations from a script.
// Every command prints one JSON line; a fault of the service or a failure
// to reach it is one line on stderr and exit status 1.

#include "Commands.h"
#include "OnlineSupport.h"

#include "project/options/Options.h"

#include <cstdio>

// Declared outside the unnamed namespace on purpose: inside it they would name separate functions
// with internal linkage, and the table below could not reach the definitions in other source
// files.
int RunOnlinePostVideo(const QStringList &rArgs);
int RunOnlineWhoAmI(const QStringList &rArgs);
int RunOnlineForget(const QStringList &rArgs);
int RunOnlineDownload(const QStringList &rArgs);

namespace {

// The pattern the commands below share: build the argument object, add the options, let Parse read
// the list, check the positional arguments, and only then do the work inside Run, whose result is
// the exit status.
int RunCheckUpdate(const QStringList &rArgs) {
  tOnlineArgsC args("check-update",
                    "Usage: vantorel-cli online check-update [--product NAME --version V]\n"
                    "Prints {\"updateAvailable\": 0..3, \"updateVersion\": TEXT}; the product\n"
                    "defaults to \"vantorel\" and the version to this program's.\n",
                    false);
  // Options must be added before Parse, which knows only those. The product carries its default
  // here, so value() can be read without asking isSet.
  args.fParser.addOption({"product", "product", "NAME", "vantorel"});
  args.fParser.addOption({"version", "version", "V"});
  int exit = 0;
  // When Parse returns false the command is over, and exit holds the status to return.
  if (!args.Parse(rArgs, exit))
    return exit;
  if (!args.fParser.positionalArguments().isEmpty())
    return args.Fail("takes no arguments besides its options");
  return args.Run([&] {
    // The version option has no default of its own, so isSet decides between the given text and
    // this program's version.
    const QString version =
        args.fParser.isSet("version") ? args.fParser.value("version") : GetVersionString();
    const VersionType answer = args.Port()->CheckUpdate(args.fParser.value("product"), version);
    PrintJsonLine(QJsonObject{{"updateAvailable", answer.updateAvailable},
                              {"updateVersion", answer.updateVersion}});
  });
}

// Signs in with the name and password directly and doesn't go through SignIn, which is why the
// last constructor argument is false here, as it is for register.
int RunLogin(const QStringList &rArgs) {
  tOnlineArgsC args("login",
                    "Usage: vantorel-cli online login USER\n"
                    "Signs in with the password from VANTOREL_PASSWORD or one line of stdin.\n"
                    "Prints {\"token\": TOKEN, \"verified\": BOOL}.\n",
                    false);
  int exit = 0;
  if (!args.Parse(rArgs, exit))
    return exit;
  const QStringList positional = args.fParser.positionalArguments();
  if (positional.size() != 1)
    return args.Fail("usage: vantorel-cli online login USER");
  return args.Run([&] {
    // The password is read only now, after the argument count was checked, so a wrong call ends
    // without waiting for input on stdin.
    const QString token = args.Port()->Login(positional[0], ReadPassword());
    // Asks about the token just received, so a failed login throws before this and prints no JSON.
    const bool verified = args.Port()->IsVerified(token);
    PrintJsonLine(QJsonObject{{"token", token}, {"verified", verified}});
  });
}

int RunRegister(const QStringList &rArgs) {
  tOnlineArgsC args("register",
                    "Usage: vantorel-cli online register EMAIL NAME\n"
                    "Creates an account with the password from VANTOREL_PASSWORD or one line\n"
                    "of stdin. Prints {\"result\": TEXT} (the service's answer).\n",
                    false);
  int exit = 0;
  if (!args.Parse(rArgs, exit))
    return exit;
  const QStringList positional = args.fParser.positionalArguments();
  // Exactly two arguments: a name with a space must be quoted by the shell, or it counts as two
  // and is refused.
  if (positional.size() != 2)
    return args.Fail("usage: vantorel-cli online register EMAIL NAME");
  return args.Run([&] {
    const QString result = args.Port()->Register(positional[0], positional[1], ReadPassword());
    PrintJsonLine(QJsonObject{{"result", result}});
  });
}

// Needs a signed-in token. In this file the commands that pass true as the last constructor
// argument are the ones that call SignIn and offer --user in their usage text.
int RunCategories(const QStringList &rArgs) {
  tOnlineArgsC args("categories",
                    "Usage: vantorel-cli online categories music|video [--user USER]\n"
                    "Prints {\"categories\": [{\"name\", \"catid\", \"subCategories\"}, ...]}.\n",
                    true);
  int exit = 0;
  if (!args.Parse(rArgs, exit))
    return exit;
  const QStringList positional = args.fParser.positionalArguments();
  // The size is tested first, so positional[0] is read only when it exists. The word must match
  // exactly, since it is passed on to the service call as it stands.
  if (positional.size() != 1 || (positional[0] != "music" && positional[0] != "video"))
    return args.Fail("usage: vantorel-cli online categories music|video");
  return args.Run([&] {
    const QString token = args.SignIn();
    PrintJsonLine(
        QJsonObject{{"categories", ToJson(args.Port()->CategoryList(token, positional[0]))}});
  });
}

int RunMusicList(const QStringList &rArgs) {
  tOnlineArgsC args("music-list",
                    "Usage: vantorel-cli online music-list --category ID [--start N --max N]\n"
                    "         [--user USER]\n"
                    "Prints one page of the category's tracks (start 0 and 1000 entries by\n"
                    "default) with totalResults, startIndex, endIndex, hasLastResult and\n"
                    "results.\n",
                    true);
  args.fParser.addOption({"category", "category", "ID"});
  args.fParser.addOption({"start", "start", "N"});
  args.fParser.addOption({"max", "max", "N"});
  int exit = 0;
  if (!args.Parse(rArgs, exit))
    return exit;
  // The category is required although it is written as an option, and a stray positional argument
  // is refused instead of being ignored.
  if (!args.fParser.isSet("category") || !args.fParser.positionalArguments().isEmpty())
    return args.Fail("usage: vantorel-cli online music-list --category ID [--start N --max N]");
  return args.Run([&] {
    // The three numbers are read before SignIn, so whatever IntOption does with unusable text
    // happens before the account is used. The category's fallback of 0 doesn't come into play,
    // because isSet was checked above.
    const int category = IntOption(args.fParser, "category", 0);
    const int start = IntOption(args.fParser, "start", 0);
    const int max = IntOption(args.fParser, "max", 1000);
    const QString token = args.SignIn();
    PrintJsonLine(ToJson(args.Port()->MusicList(token, category, start, max)));
  });
}

int RunTemplates(const QStringList &rArgs) {
  tOnlineArgsC args("templates",
                    "Usage: vantorel-cli online templates [--start N --max N] [--user USER]\n"
                    "Prints one page of the project templates (start 0 and 1000 entries by\n"
                    "default) with totalResults, startIndex, endIndex, hasLastResult and\n"
                    "results.\n",
                    true);
  args.fParser.addOption({"start", "start", "N"});
  args.fParser.addOption({"max", "max", "N"});
  int exit = 0;
  if (!args.Parse(rArgs, exit))
    return exit;
  if (!args.fParser.positionalArguments().isEmpty())
    return args.Fail("usage: vantorel-cli online templates [--start N --max N]");
  return args.Run([&] {
    // With neither option given this asks for start 0 and at most 1000 entries; a caller wanting
    // more moves --start on and runs the command again.
    const int start = IntOption(args.fParser, "start", 0);
    const int max = IntOption(args.fParser, "max", 1000);
    const QString token = args.SignIn();
    PrintJsonLine(ToJson(args.Port()->TemplatesList(token, start, max)));
  });
}

int RunStat(const QStringList &rArgs) {
  tOnlineArgsC args("stat",
                    "Usage: vantorel-cli online stat MUSICID dl|rendered|uploaded [--user USER]\n"
                    "Records a use of a library track. Prints {\"result\": BOOL}.\n",
                    true);
  int exit = 0;
  if (!args.Parse(rArgs, exit))
    return exit;
  const QStringList positional = args.fParser.positionalArguments();
  bool isNumber = false;
  // value(0) gives an empty string when there are no arguments, and toInt then leaves isNumber
  // false, so this line needs no size check. "12" gives 12 and true; "12a" gives 0 and false.
  const int musicId = positional.value(0).toInt(&isNumber);
  // The size test must stay first: it keeps positional[1] from being read when only the number was
  // given.
  if (positional.size() != 2 || !isNumber ||
      !QStringList{"dl", "rendered", "uploaded"}.contains(positional[1]))
    return args.Fail("usage: vantorel-cli online stat MUSICID dl|rendered|uploaded");
  return args.Run([&] {
    const QString token = args.SignIn();
    PrintJsonLine(
        QJsonObject{{"result", args.Port()->RecordMusicStat(token, musicId, positional[1])}});
  });
}

// One row of the command table. The names are plain literals, and fRun receives the arguments
// after the command's name.
struct tOnlineCommandR {
  const char *fName;
  const char *fSummary;
  int (*fRun)(const QStringList &rArgs);
};

// Serves both the help listing and the dispatch in RunOnline, so a new command needs only a row
// here and its function. The rows are printed in this order.
const tOnlineCommandR kCommands[] = {
    {"check-update", "Ask whether a newer version exists", &RunCheckUpdate},
    {"login", "Sign in and print the token", &RunLogin},
    {"register", "Create an account", &RunRegister},
    {"categories", "Print the music or video category tree", &RunCategories},
    {"music-list", "Print a page of a category's tracks", &RunMusicList},
    {"templates", "Print a page of the project templates", &RunTemplates},
    {"post-video", "Post a video, upload it by HTTP PUT and finish the post", &RunOnlinePostVideo},
    {"stat", "Record a download, render or upload of a library track", &RunStat},
    {"whoami", "Print the stored account and the sign-in it reaches now", &RunOnlineWhoAmI},
    {"forget", "Erase the stored account and its password", &RunOnlineForget},
    {"download", "Download and unpack a library track or template", &RunOnlineDownload},
};

void PrintOnlineHelp() {
  std::printf("Usage: vantorel-cli online COMMAND [ARGS...] [--endpoint URL]\n\nCommands:\n");
  // Names are padded to 14 characters to line up the summaries; the longest now, "check-update",
  // has 12. A name over 14 would push its summary out of the column.
  for (const auto &command : kCommands)
    std::printf("  %-14s %s\n", command.fName, command.fSummary);
  std::printf("\nRun 'vantorel-cli online COMMAND --help' for a command's options.\n");
}

} // namespace

int RunOnline(const QStringList &rArgs) {
  if (rArgs.isEmpty() || rArgs[0] == "--help" || rArgs[0] == "-h") {
    PrintOnlineHelp();
    // The help is printed in both cases, but a call without a command counts as wrong use and
    // gives 2, while an asked-for help gives 0.
    return rArgs.isEmpty() ? 2 : 0;
  }
  // Names are compared exactly, case included. mid(1) drops the command's name, so "stat 12 dl"
  // reaches RunStat as "12", "dl", and a --help after the name is left to the command.
  for (const auto &command : kCommands)
    if (rArgs[0] == QLatin1String(command.fName))
      return command.fRun(rArgs.mid(1));
  return FailWith(
      QString("online: unknown command \"%1\"; see vantorel-cli online --help").arg(rArgs[0]));
}
