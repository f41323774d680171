#include "platform/ports/serial.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace ports {

namespace {

constexpr int kBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
// How long a byte may wait for room in the tty. At 50 baud a byte takes
// 200 ms; a port that takes nothing for a second is stalled, and its bytes
// are dropped at once until it takes one again.
constexpr int kByteWaitMs = 1000;

struct Uart {
    int fd = -1;
    uint8_t lcr = 0x03, mcr = 0, ier = 0, scratch = 0;
    uint16_t divisor = 12;
    bool holding = false; // a byte written that the tty has not taken yet
    uint8_t held = 0;
    bool stalled = false;
    int dropped = 0;
};
std::array<Uart, 4> uarts;

struct Rate {
    int bps;
    speed_t speed;
};
constexpr Rate kRates[] = {{50, B50},        {75, B75},       {110, B110},     {134, B134},
                           {150, B150},      {200, B200},     {300, B300},     {600, B600},
                           {1200, B1200},    {1800, B1800},   {2400, B2400},   {4800, B4800},
                           {9600, B9600},    {19200, B19200}, {38400, B38400}, {57600, B57600},
                           {115200, B115200}};

Uart* uartAt(int port, int& reg) {
    for (int i = 0; i < 4; ++i)
        if (port >= kBases[i] && port < kBases[i] + 8) {
            reg = port - kBases[i];
            return &uarts[i];
        }
    return nullptr;
}

Uart* uartOf(int base) {
    int com = serialPortNumber(base);
    return com ? &uarts[com - 1] : nullptr;
}

void closeUart(Uart& u) {
    if (u.fd >= 0) close(u.fd);
    u = Uart();
}

// The line control register as the tty is set: word length, stop bits,
// parity enable and even parity.
uint8_t lcrFromTermios(const termios& t) {
    uint8_t lcr = 0;
    switch (t.c_cflag & CSIZE) {
    case CS5:
        lcr = 0;
        break;
    case CS6:
        lcr = 1;
        break;
    case CS7:
        lcr = 2;
        break;
    default:
        lcr = 3;
        break;
    }
    if (t.c_cflag & CSTOPB) lcr |= 0x04;
    if (t.c_cflag & PARENB) {
        lcr |= 0x08;
        if (!(t.c_cflag & PARODD)) lcr |= 0x10;
    }
    return lcr;
}

void applyDivisor(Uart& u) {
    if (u.divisor == 0) return; // no rate: the UART would stand still
    long bps = 115200L / u.divisor;
    const Rate* best = &kRates[0];
    for (const Rate& r : kRates)
        if (std::labs(r.bps - bps) < std::labs(best->bps - bps)) best = &r;
    termios t;
    if (tcgetattr(u.fd, &t) != 0) return;
    if (cfgetospeed(&t) == best->speed && cfgetispeed(&t) == best->speed) return;
    cfsetospeed(&t, best->speed);
    cfsetispeed(&t, best->speed);
    // what is queued still goes at the old rate
    tcsetattr(u.fd, TCSADRAIN, &t);
}

void applyModemLines(Uart& u) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    int set = (u.mcr & 0x01 ? TIOCM_DTR : 0) | (u.mcr & 0x02 ? TIOCM_RTS : 0);
    int clear = lines & ~set;
    // a pseudo-terminal has no modem lines: that is no fault
    if (set) ioctl(u.fd, TIOCMBIS, &set);
    if (clear) ioctl(u.fd, TIOCMBIC, &clear);
}

// One try at handing the held byte to the tty: true when it is done with
// (taken, or lost with a device that went away), false when there is no room.
bool tryHeld(Uart& u) {
    for (;;) {
        ssize_t n = write(u.fd, &u.held, 1);
        if (n == 1) {
            u.holding = false;
            u.stalled = false;
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return false;
        // the device went away: the byte is lost and the port is opened
        // again at the next file
        int dropped = u.dropped + 1;
        closeUart(u);
        u.dropped = dropped;
        return true;
    }
}

// Waits for room for the held byte, at most kByteWaitMs; then it is dropped
// and the port counts as stalled.
void waitHeld(Uart& u) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kByteWaitMs);
    while (u.holding && !tryHeld(u)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        pollfd p{u.fd, POLLOUT, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
            u.holding = false;
            u.stalled = true;
            ++u.dropped;
        }
    }
}

} // namespace

int serialPortNumber(int base) {
    for (int i = 0; i < 4; ++i)
        if (kBases[i] == base) return i + 1;
    return 0;
}

std::string serialDevice(int com) {
    std::string name = "TALVOREN_COM" + std::to_string(com);
    const char* dev = std::getenv(name.c_str());
    if (dev && *dev) return dev;
    return "/dev/ttyS" + std::to_string(com - 1);
}

bool serialPresent(int base, std::string& why) {
    Uart* u = uartOf(base);
    if (!u) {
        why = "no serial port at this address";
        return false;
    }
    if (u->fd >= 0) return true;
    std::string dev = serialDevice(serialPortNumber(base));
    int fd = open(dev.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = dev + ": " + std::strerror(errno);
        // serial devices belong to the dialout group on Debian
        if (errno == EACCES) why += " (is the user in the dialout group?)";
        return false;
    }
    termios t;
    if (!isatty(fd) || tcgetattr(fd, &t) != 0) {
        why = dev + ": not a serial port";
        close(fd);
        return false;
    }
    // raw bytes out, no flow control, the modem lines ignored; the panel
    // is never read from. DTR and RTS stay up when the front-end exits to
    // run a game, as a UART's modem control register does.
    t.c_oflag &= ~OPOST;
    t.c_iflag &= ~(IXON | IXOFF);
    t.c_cflag &= ~(CRTSCTS | HUPCL);
    t.c_cflag |= CLOCAL | CREAD;
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        why = dev + ": cannot set the line: " + std::strerror(errno);
        close(fd);
        return false;
    }
    int dropped = u->dropped;
    *u = Uart();
    u->fd = fd;
    u->dropped = dropped;
    u->lcr = lcrFromTermios(t);
    for (const Rate& r : kRates)
        if (cfgetospeed(&t) == r.speed) u->divisor = static_cast<uint16_t>(115200 / r.bps);
    return true;
}

void serialOut(int port, int value) {
    int reg = 0;
    Uart* u = uartAt(port, reg);
    if (!u || u->fd < 0) return;
    uint8_t v = static_cast<uint8_t>(value);
    bool dlab = u->lcr & 0x80;
    switch (reg) {
    case 0:
        if (dlab) {
            u->divisor = static_cast<uint16_t>((u->divisor & 0xFF00) | v);
        } else {
            // a byte written over one still waiting replaces it, as on the chip
            if (u->holding) ++u->dropped;
            u->held = v;
            u->holding = true;
            // a stalled port is not waited for again until it takes a byte
            if (!tryHeld(*u) && u->stalled) {
                u->holding = false;
                ++u->dropped;
            }
        }
        break;
    case 1:
        if (dlab)
            u->divisor = static_cast<uint16_t>((u->divisor & 0x00FF) | v << 8);
        else
            u->ier = v & 0x0F;
        break;
    case 3: {
        bool wasDlab = dlab;
        u->lcr = v;
        if (wasDlab && !(v & 0x80)) applyDivisor(*u);
        break;
    }
    case 4:
        u->mcr = v & 0x1F;
        applyModemLines(*u);
        break;
    case 7:
        u->scratch = v;
        break;
    default:
        break; // FIFO control: the tty has its own buffer
    }
}

int serialIn(int port) {
    int reg = 0;
    Uart* u = uartAt(port, reg);
    if (!u || u->fd < 0) return 0xFF;
    bool dlab = u->lcr & 0x80;
    switch (reg) {
    case 0:
        return dlab ? (u->divisor & 0xFF) : 0; // nothing is received
    case 1:
        return dlab ? (u->divisor >> 8) : u->ier;
    case 2:
        return 0x01; // no interrupt pending
    case 3:
        return u->lcr;
    case 4:
        return u->mcr;
    case 5: {
        if (u->holding) waitHeld(*u);
        if (u->fd < 0) return 0x60; // it went away: nothing is waiting
        int queued = 0;
        bool empty = ioctl(u->fd, TIOCOUTQ, &queued) != 0 || queued == 0;
        return (u->holding ? 0 : 0x20) | (!u->holding && empty ? 0x40 : 0);
    }
    case 6: {
        int lines = 0;
        if (ioctl(u->fd, TIOCMGET, &lines) != 0) return 0;
        return (lines & TIOCM_CTS ? 0x10 : 0) | (lines & TIOCM_DSR ? 0x20 : 0) |
               (lines & TIOCM_RI ? 0x40 : 0) | (lines & TIOCM_CD ? 0x80 : 0);
    }
    case 7:
        return u->scratch;
    }
    return 0xFF;
}

void serialDrain(int base) {
    Uart* u = uartOf(base);
    if (!u || u->fd < 0) return;
    if (u->holding) waitHeld(*u);
    if (u->fd < 0) return;
    while (tcdrain(u->fd) != 0 && errno == EINTR) {
    }
}

int serialTakeDropped(int base) {
    Uart* u = uartOf(base);
    if (!u) return 0;
    int n = u->dropped;
    u->dropped = 0;
    return n;
}

void serialCloseAll() {
    for (Uart& u : uarts)
        closeUart(u);
}

} // namespace ports
