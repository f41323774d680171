// A pseudo-terminal standing in for a serial port: the program opens the
// terminal end by its name, the test reads what arrives at the other end.
#pragma once

#include <string>

namespace tlvtest {

struct Pty {
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    // Everything that has arrived so far.
    std::string take();
    // Reads until nothing more comes for `quietMs`.
    std::string takeUntilQuiet(int quietMs = 100);
    int master = -1;
    int terminal = -1; // kept open, so the line stays up between users
    std::string name;
};

} // namespace tlvtest
