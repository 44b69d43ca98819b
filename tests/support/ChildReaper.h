#pragma once
// A child process a test started, killed and waited for when the test leaves before it
// waited itself, so a failed assertion leaves no program behind. Only this child is ever
// signalled.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

namespace telvaran::testing {

struct ChildReaper {
    explicit ChildReaper(pid_t child) : pid(child) {}
    ~ChildReaper() {
        if (reaped || pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;

    const pid_t pid;
    bool reaped = false;  // the test has waited for it
};

}  // namespace telvaran::testing
