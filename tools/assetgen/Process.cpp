/*
 * Starts a child program with fork and exec, sends its output to a log file and blocks until it
 * ends.
 */
#include "Process.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace assetgen {

int runProgram(const std::vector<std::string>& args, const std::string& logPath) {
    if (args.empty()) return -1;
    // Everything the child needs is prepared before fork: after it, in a
    // threaded parent, only async-signal-safe calls are allowed.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Both descriptors close on exec; the copies made by dup2 stay open, so the child keeps them
    // as its standard streams.
    int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (logFd < 0 || nullFd < 0) {
        if (logFd >= 0) close(logFd);
        if (nullFd >= 0) close(nullFd);
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(nullFd, 0);
        dup2(logFd, 1);
        dup2(logFd, 2);
        execvp(argv[0], argv.data());
        // Reached when exec fails: the caller then gets 127, and _exit skips the exit handlers and
        // stdio buffers copied from the parent.
        _exit(127);
    }
    close(logFd);
    close(nullFd);
    if (pid < 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace assetgen
