/*
 * Opens a terminal pair and collects what is written to its terminal end. The non-blocking master
 * lets take stop when nothing is waiting; takeUntilQuiet adds the waiting with poll.
 */
#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace tlvtest {

Pty::Pty() {
    char buffer[128];
    // On failure name stays empty.
    if (openpty(&master, &terminal, buffer, nullptr, nullptr) != 0) return;
    name = buffer;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // the programs a test starts open the terminal by its name
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(terminal, F_SETFD, FD_CLOEXEC);
}

Pty::~Pty() {
    if (master >= 0) close(master);
    if (terminal >= 0) close(terminal);
}

std::string Pty::take() {
    std::string got;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

std::string Pty::takeUntilQuiet(int quietMs) {
    std::string got = take();
    pollfd p{master, POLLIN, 0};
    // Each arrival starts the quiet time anew, so a steady sender keeps this loop going.
    while (poll(&p, 1, quietMs) > 0 && (p.revents & POLLIN))
        got += take();
    return got;
}

} // namespace tlvtest
