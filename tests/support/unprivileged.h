// Programs run as a normal user. The tests and CI run as root here, and root
// writes into read-only directories; so as root a program runs under a uid
// made for the tests (no account, no groups: setresuid needs no entry in the
// user database, and no service shares it), otherwise as the user itself.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tlvtest {

constexpr uid_t kTestUid = 61234;

// The uid programs run as.
uid_t testUser();
// False when the test uid or gid belongs to an account or group here.
bool testUserFree();
// Hands a tree to the test user (as root; a no-op otherwise).
void giveToTestUser(const std::string& hostPath);
// Makes a directory the test user can enter and read but not write.
void makeReadOnlyForTestUser(const std::string& hostPath);

struct UserRun {
    int status = -1;     // exit status; -1 when it could not start or ran out of time
    bool noUser = false; // the uid could not be taken (or is in use): the caller skips
    std::string output;  // standard output and error
};
// Runs argv as the test user in dir, with exactly env, for at most seconds.
UserRun runAsTestUser(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& dir, int seconds);

// Every entry below root (relative path, type, size, mode, modification
// time), sorted; those under a skipped relative path left out.
std::string treeListing(const std::string& root, const std::vector<std::string>& skip = {});

} // namespace tlvtest
