// Runs a program to its end, with its output collected, for tests of the
// project's scripts and build wiring.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/WaitUntil.h"

namespace OrvaneTest {

struct Finished {
    int status = -1;  // exit status; 128 + the signal when killed; -1 when it did not end in time
    std::string out;  // standard output, and standard error where they share a file
    std::string err;
};

struct ProgramRun {
    std::string folder;                  // where it runs; empty: here
    std::vector<std::string> environment;  // its whole environment; empty: ours
    bool errorsWithOutput = false;       // standard error into out, in the order written
    int boundMs = kSlowWorkMs;           // then it is killed, with all it started
};

inline std::string ReadAll(FILE* file)
{
    std::string text;
    char buffer[4096];
    std::rewind(file);
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    return text;
}

// Runs arguments (arguments[0] an absolute path) with standard input from
// /dev/null, in a process group of its own so that one that does not end in
// time is ended with all it started.
inline Finished RunProgram(const std::vector<std::string>& arguments, const ProgramRun& how = {})
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : how.environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    Finished finished;
    FILE* out = std::tmpfile();
    FILE* err = how.errorsWithOutput ? out : std::tmpfile();
    if (!out || !err) {
        if (out)
            std::fclose(out);
        if (err && err != out)
            std::fclose(err);
        return finished;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        const int none = open("/dev/null", O_RDONLY);
        if (none < 0 || dup2(none, STDIN_FILENO) < 0 || dup2(fileno(out), STDOUT_FILENO) < 0
            || dup2(fileno(err), STDERR_FILENO) < 0 || (!how.folder.empty() && chdir(how.folder.c_str()) != 0))
            _exit(126);
        if (how.environment.empty())
            execv(argv[0], argv.data());
        else
            execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int raw = 0;
    if (pid > 0 && WaitUntil([&] { return waitpid(pid, &raw, WNOHANG) == pid; }, how.boundMs)) {
        finished.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    } else if (pid > 0) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    finished.out = ReadAll(out);
    std::fclose(out);
    if (err != out) {
        finished.err = ReadAll(err);
        std::fclose(err);
    }
    return finished;
}

}  // namespace OrvaneTest
