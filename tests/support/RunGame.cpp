/*
 * Runs a child process with its three standard streams tied to files in a temporary directory,
 * waits for it, and returns what it printed and how it ended. RunGame puts the game binary in
 * front of the arguments and hands over to RunCommand. Because the streams are files and not
 * pipes, the child cannot stall on a full pipe while the parent sits in waitpid.
 */
#include "support/RunGame.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "support/TestWorld.h"

namespace testing_support {

GameRun RunGame(const std::vector<std::string>& args, const std::string& script) {
  std::vector<std::string> command = {FERNLOCK_BINARY};
  command.insert(command.end(), args.begin(), args.end());
  return RunCommand(command, script);
}

GameRun RunCommand(const std::vector<std::string>& command, const std::string& script) {
  TempDir io;
  std::string in = io.Write("stdin.txt", script), out = io.path() + "/out.txt", err = io.path() + "/err.txt";
  pid_t pid = fork();
  if (pid == 0) {
    int fi = open(in.c_str(), O_RDONLY), fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
        fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fi, 0);
    dup2(fo, 1);
    dup2(fe, 2);
    std::vector<char*> argv;
    std::vector<std::string> copy = command;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  GameRun r;
  // Death by a signal is folded into the exit code the way shells do it: SIGABRT (6) gives 134. A
  // failed execvp shows up as 127.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadWhole(out);
  r.err = ReadWhole(err);
  return r;
}

}  // namespace testing_support
