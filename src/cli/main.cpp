// vantorel-cli: the rendering engine without a window.

#include "Commands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

namespace {
QtMessageHandler gQtHandler = nullptr;

// Qt says this on every start as root without a login session (CI,
// containers) and then uses a folder of its own; a script reading stderr
// would take it for the command's error. Every other message goes through.
void FilterQtMessages(QtMsgType rType, const QMessageLogContext &rContext,
                      const QString &rMessage) {
  if (rMessage.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  if (gQtHandler) {
    gQtHandler(rType, rContext, rMessage);
    return;
  }
  const QByteArray text = qFormatLogMessage(rType, rContext, rMessage).toLocal8Bit();
  std::fprintf(stderr, "%s\n", text.constData());
}

void PrintHelp() {
  std::printf("Usage: vantorel-cli COMMAND [ARGS...]\n"
              "       vantorel-cli --help | --version\n\n"
              "Commands:\n");
  for (const auto &command : CliCommands())
    std::printf("  %-16s %s\n", command.fName, command.fSummary);
  std::printf("\nRun 'vantorel-cli COMMAND --help' for a command's options.\n");
}
} // namespace

int main(int argc, char *argv[]) {
  // Text rendering needs a GUI application; the offscreen platform keeps it
  // headless.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  gQtHandler = qInstallMessageHandler(FilterQtMessages);
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName("Vantorel");
  QCoreApplication::setOrganizationName("Vantorel");
  QCoreApplication::setApplicationVersion(VANTOREL_VERSION);

  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) {
    PrintHelp();
    return 2;
  }
  const QString first = args.first();
  if (first == "--help" || first == "-h" || first == "help") {
    PrintHelp();
    return 0;
  }
  if (first == "--version") {
    std::printf("%s\n", VANTOREL_VERSION);
    return 0;
  }
  for (const auto &command : CliCommands())
    if (first == QLatin1String(command.fName))
      return command.fRun(args.mid(1));
  return FailWith(QString("unknown command \"%1\"; see vantorel-cli --help").arg(first));
}
