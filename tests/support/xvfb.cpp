#include "tests/support/xvfb.h"

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace tlvtest {

pid_t startXvfb(std::string& why) {
    if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xrandr", X_OK) != 0) {
        why = "Xvfb or xrandr is not installed";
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
        std::string fd = std::to_string(fds[1]);
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
              "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (xvfb < 0 || number.empty()) {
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
