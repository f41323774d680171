// `tlvbios setup --boot USER DIR`: the PC boots into the cabinet. tty1 logs
// USER in (a drop-in of getty@tty1.service), the login starts X there
// (~/.bash_profile, only on tty1 and only when no X runs) and X runs the
// kiosk start (~/.xinitrc). `--no-boot USER` takes away exactly those files.
// A file of these names that this command did not write is never changed.
#pragma once

#include <string>
#include <sys/types.h>

// The first line of every file the boot set-up writes: how it knows its own.
constexpr const char* kBootMarker = "# Written by tlvbios setup --boot";

struct BootUser {
    std::string name, home, shell;
    uid_t uid = 0;
    gid_t gid = 0;
};
// The user from root's /etc/passwd ("" root: the system's user database).
bool lookUpUser(const std::string& root, const std::string& name, BootUser& user);

struct BootFiles {
    std::string dropIn;  // the getty drop-in, under root
    std::string xinitrc; // in the user's home, under root
    std::string profile; // the login shell's profile
};
// The files for a user of that home, below root ("" for the system itself).
BootFiles bootFiles(const std::string& root, const std::string& home);
// True when the file is there and starts with kBootMarker.
bool writtenByBoot(const std::string& path);
// The user the getty drop-in logs in, empty when there is none of ours.
std::string bootUser(const std::string& root);

// The exit code: 0 done, 1 refused or failed (said why), 2 bad arguments.
int setupBoot(const std::string& user, const std::string& dir, const std::string& root);
int removeBoot(const std::string& user, const std::string& root);
