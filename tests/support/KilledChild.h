#pragma once
// A game process killed at a random moment: `work` runs in a forked child, which calls `ready()`
// once it reaches the part to interrupt; the parent sends SIGKILL `delayMicros` after that. The
// child never returns to the test (it ends with _exit), so nothing of the test's state is
// flushed or destroyed twice.
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace vtest {

// False when the child did not reach `ready()` within `readySeconds` (it is killed all the same).
inline bool RunAndKill(const std::function<void(const std::function<void()>& ready)>& work, int delayMicros,
                       int readySeconds = 60) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        const int out = fds[1];
        work([out] {
            const char byte = 1;
            (void)!write(out, &byte, 1);
        });
        _exit(0);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    bool reached = poll(&p, 1, readySeconds * 1000) == 1 && (p.revents & POLLIN);
    if (reached) {
        char byte = 0;
        reached = read(fds[0], &byte, 1) == 1;
    }
    if (reached) std::this_thread::sleep_for(std::chrono::microseconds(delayMicros));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    return reached;
}

}  // namespace vtest
