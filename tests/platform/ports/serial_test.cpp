#include "platform/ports/serial.h"
#include "tests/support/pty.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <termios.h>

namespace {

constexpr int kCom1 = 0x3F8, kCom2 = 0x2F8, kCom3 = 0x3E8, kCom4 = 0x2E8;

class SerialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ports::serialCloseAll();
        setenv("TALVOREN_COM2", pty.name.c_str(), 1);
    }
    void TearDown() override {
        ports::serialCloseAll();
        for (const char* v : {"TALVOREN_COM1", "TALVOREN_COM2", "TALVOREN_COM3", "TALVOREN_COM4"})
            unsetenv(v);
    }
    termios line() {
        termios t{};
        tcgetattr(pty.terminal, &t);
        return t;
    }
    void setDivisor(int base, int divisor) {
        ports::serialOut(base + 3, ports::serialIn(base + 3) | 0x80);
        ports::serialOut(base, divisor & 0xFF);
        ports::serialOut(base + 1, divisor >> 8);
        ports::serialOut(base + 3, ports::serialIn(base + 3) & 0x7F);
    }
    void send(int base, const std::string& bytes) {
        for (char c : bytes) {
            ports::serialOut(base, static_cast<uint8_t>(c));
            while (!(ports::serialIn(base + 5) & 0x20)) {
            }
        }
    }
    tlvtest::Pty pty;
};

TEST_F(SerialTest, DevicesAndAddresses) {
    EXPECT_EQ(ports::serialPortNumber(kCom1), 1);
    EXPECT_EQ(ports::serialPortNumber(kCom2), 2);
    EXPECT_EQ(ports::serialPortNumber(kCom3), 3);
    EXPECT_EQ(ports::serialPortNumber(kCom4), 4);
    EXPECT_EQ(ports::serialPortNumber(0x378), 0);
    EXPECT_EQ(ports::serialDevice(1), "/dev/ttyS0");
    EXPECT_EQ(ports::serialDevice(4), "/dev/ttyS3");
    EXPECT_EQ(ports::serialDevice(2), pty.name);
    setenv("TALVOREN_COM4", "", 1); // empty is unset
    EXPECT_EQ(ports::serialDevice(4), "/dev/ttyS3");
}

// The line is raw and free of flow control; what the tty had for data
// bits, parity and stop bits stays, and the line control register shows it
// (a pseudo-terminal always has 8 bits without parity; its stop bits are
// its own).
TEST_F(SerialTest, OpeningMakesTheLineRawAndKeepsItsFraming) {
    termios t = line();
    t.c_cflag |= CSTOPB | CRTSCTS | HUPCL;
    t.c_cflag &= ~CLOCAL;
    t.c_iflag |= IXON | IXOFF;
    t.c_oflag |= OPOST | ONLCR;
    ASSERT_EQ(tcsetattr(pty.terminal, TCSANOW, &t), 0);
    std::string why;
    ASSERT_TRUE(ports::serialPresent(kCom2, why)) << why;
    t = line();
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));
    EXPECT_FALSE(t.c_cflag & (CRTSCTS | HUPCL));
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    // 8 bits, two stop bits, no parity
    EXPECT_EQ(ports::serialIn(kCom2 + 3), 0x07);
    setDivisor(kCom2, 12);
    ports::serialOut(kCom2 + 4, ports::serialIn(kCom2 + 4) | 0x03);
    EXPECT_EQ(ports::serialIn(kCom2 + 4), 0x03);
    t = line();
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_EQ(ports::serialIn(kCom2 + 3), 0x07);
    // a line feed goes out alone: no carriage return is added
    send(kCom2, "A\nB");
    ports::serialDrain(kCom2);
    EXPECT_EQ(pty.takeUntilQuiet(), "A\nB");
}

TEST_F(SerialTest, TheDivisorSetsTheSpeed) {
    struct Case {
        int divisor;
        speed_t speed;
    } cases[] = {{1, B115200},
                 {2, B57600},
                 {3, B38400},
                 {6, B19200},
                 {12, B9600},
                 {24, B4800},
                 {48, B2400},
                 {192, B600},
                 {384, B300},
                 {2304, B50},
                 // rates between the standard ones take the nearest
                 {7, B19200},
                 {5, B19200},
                 {1000, B110}};
    std::string why;
    ASSERT_TRUE(ports::serialPresent(kCom2, why)) << why;
    for (const Case& c : cases) {
        setDivisor(kCom2, c.divisor);
        termios t = line();
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.divisor;
        EXPECT_EQ(cfgetispeed(&t), c.speed) << c.divisor;
        // the latch reads back what was written
        ports::serialOut(kCom2 + 3, ports::serialIn(kCom2 + 3) | 0x80);
        EXPECT_EQ(ports::serialIn(kCom2) | ports::serialIn(kCom2 + 1) << 8, c.divisor);
        ports::serialOut(kCom2 + 3, ports::serialIn(kCom2 + 3) & 0x7F);
    }
    // a divisor of 0 leaves the speed alone
    setDivisor(kCom2, 0);
    termios t = line();
    EXPECT_EQ(cfgetospeed(&t), B110);
}

// No device, or a file that is no tty: the registers are an empty slot.
TEST_F(SerialTest, AMissingPortReadsAsAnEmptySlot) {
    setenv("TALVOREN_COM3", "/nonexistent/ttyX", 1);
    setenv("TALVOREN_COM4", "/dev/null", 1);
    std::string why;
    EXPECT_FALSE(ports::serialPresent(kCom3, why));
    EXPECT_NE(why.find("/nonexistent/ttyX"), std::string::npos) << why;
    EXPECT_FALSE(ports::serialPresent(kCom4, why));
    EXPECT_NE(why.find("not a serial port"), std::string::npos) << why;
    EXPECT_FALSE(ports::serialPresent(0x300, why));
    for (int reg = 0; reg < 8; ++reg)
        EXPECT_EQ(ports::serialIn(kCom3 + reg), 0xFF) << reg;
    ports::serialOut(kCom3, 'x'); // taken by nobody
    ports::serialDrain(kCom3);
    EXPECT_EQ(ports::serialTakeDropped(kCom3), 0);
}

// A terminal that takes nothing (nobody reads the other end) costs a
// second, not a hang: its bytes are dropped and counted, and once it takes
// bytes again they go through.
TEST_F(SerialTest, AStalledPortDropsInsteadOfHanging) {
    std::string why;
    ASSERT_TRUE(ports::serialPresent(kCom2, why)) << why;
    auto start = std::chrono::steady_clock::now();
    send(kCom2, std::string(200000, 'x'));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(10));
    int dropped = ports::serialTakeDropped(kCom2);
    EXPECT_GT(dropped, 0);
    std::string got = pty.takeUntilQuiet();
    EXPECT_EQ(got.size() + static_cast<size_t>(dropped), 200000u);
    send(kCom2, "ok");
    ports::serialDrain(kCom2);
    EXPECT_EQ(pty.takeUntilQuiet(), "ok");
    EXPECT_EQ(ports::serialTakeDropped(kCom2), 0);
}

} // namespace
