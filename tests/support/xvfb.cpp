/*
 * Runs a private X server for a test. startXvfb forks the server, blocks until it reports its
 * display number and exports that as DISPLAY for clients started later. stopXvfb takes the
 * returned pid, clears DISPLAY and reaps the server.
 */
#include "tests/support/xvfb.h"

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace tlvtest {

pid_t startXvfb(std::string& why, const std::vector<std::string>& more) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
        why = "Xvfb is not installed, so no X server can start";
        return -1;
    }
    // Xvfb tells the display it took through a pipe, so test trees running
    // side by side never share a server
    int fds[2];
    if (pipe(fds) != 0) {
        why = "no pipe";
        return -1;
    }
    pid_t xvfb = fork();
    if (xvfb == 0) {
        close(fds[0]);
        std::vector<std::string> words = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                          "-screen",   "0",          "1024x768x24",
                                          "-nolisten", "tcp",        "-noreset"};
        words.insert(words.end(), more.begin(), more.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        execv("/usr/bin/Xvfb", argv.data());
        _exit(127);
    }
    // While the parent holds this write end, a server that dies before reporting would leave the
    // read below waiting forever instead of at end of file.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (xvfb < 0 || number.empty()) {
        // After a failed fork the pid is -1, so this only clears DISPLAY; a child that gave no
        // number is also ended and reaped.
        stopXvfb(xvfb);
        why = "Xvfb did not start";
        return -1;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return xvfb;
}

void stopXvfb(pid_t xvfb) {
    unsetenv("DISPLAY");
    if (xvfb <= 0) return;
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
}

} // namespace tlvtest
