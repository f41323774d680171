/*
 * Drives a parallel port through ppdev, opening and claiming the device anew for each call and
 * releasing it before returning, so no descriptor is kept between calls. Both services get the
 * port from one helper, which fills in the reason on failure.
 */
#include "platform/ports/printer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ports {

namespace {

int openPort(std::string& why) {
    const char* dev = std::getenv("TALVOREN_LPT1");
    if (!dev || !*dev) {
        why = "no printer port (TALVOREN_LPT1 is not set)";
        return -1;
    }
    int fd = open(dev, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        why = std::string(dev) + ": " + std::strerror(errno);
        return -1;
    }
    if (ioctl(fd, PPCLAIM) != 0) {
        // The reason is built before close, which could overwrite errno.
        why = std::string(dev) + ": cannot claim the port: " + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool printerInit(std::string& why) {
    int fd = openPort(why);
    if (fd < 0) return false;
    // the init line pulsed low, as the BIOS does
    int control = PARPORT_CONTROL_SELECT;
    // Without PARPORT_CONTROL_INIT the line goes low; the second write raises it again about 100
    // microseconds later.
    ioctl(fd, PPWCONTROL, &control);
    usleep(100);
    control = PARPORT_CONTROL_SELECT | PARPORT_CONTROL_INIT;
    ioctl(fd, PPWCONTROL, &control);
    ioctl(fd, PPRELEASE);
    close(fd);
    return true;
}

bool printerSend(uint8_t byte, std::string& why) {
    int fd = openPort(why);
    if (fd < 0) return false;
    unsigned char data = byte;
    bool ok = ioctl(fd, PPWDATA, &data) == 0;
    if (!ok) why = std::string("cannot write the data register: ") + std::strerror(errno);
    ioctl(fd, PPRELEASE);
    close(fd);
    return ok;
}

} // namespace ports
