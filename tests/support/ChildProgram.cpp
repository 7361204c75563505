/*
 * Starts other programs without QProcess, either run to their end for an exit code or kept as a
 * child whose output comes through a pipe. Both ways turn the Qt strings into an exec argument
 * array first and collect the ended process with waitpid.
 */
#include "ChildProgram.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace testapp {
namespace {
// The program's name and arguments as exec wants them; rArgs holds the bytes.
std::vector<char *> ArgumentVector(const QString &rProgram, const QStringList &rArguments,
                                   std::vector<QByteArray> &rArgs) {
  rArgs = {rProgram.toLocal8Bit()};
  for (const QString &argument : rArguments)
    rArgs.push_back(argument.toLocal8Bit());
  std::vector<char *> argv;
  // These pointers lead into the byte arrays of rArgs, so the caller keeps rArgs alive and
  // unchanged until the program is started.
  for (QByteArray &arg : rArgs)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}
} // namespace

int RunProgram(const QString &rProgram, const QStringList &rArguments) {
  std::vector<QByteArray> args;
  std::vector<char *> argv = ArgumentVector(rProgram, rArguments, args);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return -1;
  int status = 0;
  // A signal handled in the test can interrupt the wait; only then is it repeated.
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR)
      return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

tChildProgramC::tChildProgramC(const QString &rProgram, const QStringList &rArguments) {
  std::vector<QByteArray> args;
  // Built before the fork, since allocating memory in the child is not async-signal-safe.
  std::vector<char *> argv = ArgumentVector(rProgram, rArguments, args);
  int out[2];
  if (::pipe(out) != 0)
    return;
  fPid = ::fork();
  if (fPid == 0) {
    // Only async-signal-safe calls until the program runs.
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (fPid < 0)
    ::close(out[0]);
  else
    fOut = out[0];
}

tChildProgramC::~tChildProgramC() {
  Kill();
  if (fOut >= 0)
    ::close(fOut);
}

QString tChildProgramC::ReadLine() {
  if (fOut < 0)
    return {};
  // Unbuffered reads of one byte: nothing after the line is taken away.
  QByteArray line;
  char c = 0;
  // read returns 0 once no process holds the write end, so output without a newline ends the loop
  // too.
  while (::read(fOut, &c, 1) == 1 && c != '\n')
    line.append(c);
  return QString::fromLocal8Bit(line);
}

bool tChildProgramC::Kill() {
  if (fPid <= 0)
    return false;
  ::kill(fPid, SIGKILL);
  int status = 0;
  const bool reaped = ::waitpid(fPid, &status, 0) == fPid;
  // Makes a second call, such as the destructor's, return early instead of signalling a process
  // number the system may have reused.
  fPid = -1;
  return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
} // namespace testapp
