/*
 * Runs programs without root's rights and records what a directory tree looks like, so that a test
 * can tell what a run changed. Under root, the files are handed to a spare uid and the child
 * switches to it; otherwise the current user serves as the test user and no ownership changes.
 * testUserFree guards the run, since the spare uid might belong to a real account. treeListing,
 * taken before and after, gives two texts to compare.
 */
#include "tests/support/unprivileged.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tlvtest {

namespace {

// The child's exit code for a failed change of user, which the parent turns into noUser. Programs
// run here must keep off this value.
constexpr int kNoUser = 125;

bool isRoot() {
    return geteuid() == 0;
}

} // namespace

uid_t testUser() {
    return isRoot() ? kTestUid : geteuid();
}

bool testUserFree() {
    return !isRoot() || (getpwuid(kTestUid) == nullptr && getgrgid(kTestUid) == nullptr);
}

void giveToTestUser(const std::string& hostPath) {
    if (!isRoot()) return;
    // lchown changes a link itself, not its target, so nothing outside the tree changes hands
    // through a link.
    [[maybe_unused]] int r = lchown(hostPath.c_str(), kTestUid, kTestUid);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(hostPath, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        r = lchown(it->path().c_str(), kTestUid, kTestUid);
}

void makeReadOnlyForTestUser(const std::string& hostPath) {
    // root owns it: mode 0755 keeps everyone else out; the user's own: 0555
    chmod(hostPath.c_str(), isRoot() ? 0755 : 0555);
}

UserRun runAsTestUser(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& dir, int seconds) {
    UserRun run;
    if (!testUserFree()) {
        run.noUser = true; // someone's account: its files are not ours to touch
        return run;
    }
    char tmpl[] = "/tmp/tlvuser.XXXXXX";
    int out = mkstemp(tmpl);
    if (out < 0) return run;
    // The open descriptor keeps the nameless file alive, so no exit path has to delete it. Unlike
    // a pipe, it cannot fill up and stall a child whose output is read only at the end.
    unlink(tmpl);
    std::vector<std::string> a = argv, e = env;
    std::vector<char*> av, ev;
    for (std::string& s : a)
        av.push_back(s.data());
    for (std::string& s : e)
        ev.push_back(s.data());
    av.push_back(nullptr);
    ev.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The uid goes last: without root's rights the process could no longer change its groups.
        if (isRoot() &&
            (setgroups(0, nullptr) != 0 || setresgid(kTestUid, kTestUid, kTestUid) != 0 ||
             setresuid(kTestUid, kTestUid, kTestUid) != 0))
            _exit(kNoUser);
        if (isRoot()) _exit(kNoUser); // the uid was not really dropped
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        // Both streams share one file offset, so their output stays in the order written.
        dup2(out, 1);
        dup2(out, 2);
        if (chdir(dir.c_str()) != 0) _exit(127);
        // No PATH search is made: argv[0] must be a path, and a relative one counts from dir. The
        // child gets env alone, not the test's environment.
        execve(av[0], av.data(), ev.data());
        _exit(127);
    }
    if (pid < 0) {
        close(out);
        return run;
    }
    int status = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    pid_t done = 0;
    // waitpid gives 0 while the child runs, so done is still 0 after the loop only on a timeout.
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        run.status = -1;
    } else {
        // Death by a signal follows the shell's custom: signal 11 gives 139.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.noUser = run.status == kNoUser;
    }
    // The offset is shared with the child and stands behind its output. After a timeout, what was
    // written until then is still returned.
    lseek(out, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(out, buf, sizeof buf)) > 0)
        run.output.append(buf, static_cast<size_t>(n));
    close(out);
    return run;
}

std::string treeListing(const std::string& root, const std::vector<std::string>& skip) {
    std::vector<std::string> lines;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string rel = fs::relative(it->path(), root).string();
        bool skipped = std::any_of(skip.begin(), skip.end(), [&](const std::string& s) {
            // Skipping "a" drops "a" and "a/b" but keeps "ab".
            return rel == s || rel.rfind(s + "/", 0) == 0;
        });
        if (skipped) continue;
        struct stat st;
        if (lstat(it->path().c_str(), &st) != 0) continue;
        std::ostringstream line;
        // Directories are listed with size 0, since their real size depends on the file system.
        // The mode is octal, and std::dec must come back before the time.
        line << rel << " "
             << (S_ISDIR(st.st_mode)   ? 'd'
                 : S_ISLNK(st.st_mode) ? 'l'
                                       : 'f')
             << " " << (S_ISDIR(st.st_mode) ? 0 : st.st_size) << " " << std::oct
             << (st.st_mode & 07777) << std::dec << " " << st.st_mtim.tv_sec << "."
             << st.st_mtim.tv_nsec;
        lines.push_back(line.str());
    }
    // Directory iteration has no fixed order; sorting makes listings of an unchanged tree equal.
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

} // namespace tlvtest
