/*
 * Gives network tests a server to talk to and bounded ways to wait for it. StartHost runs one
 * inside the test process and can pass its log lines to a SharedLog, which has a lock because
 * server threads write it. ServerProcess starts the real program, learns its port from the output
 * file and ends it by signal, for tests that need a crash or a restart. AwaitNet drives one game
 * world meanwhile, as a world only handles network answers when it is stepped.
 */
#pragma once
// Servers on the loopback for the network tests: in this process (ServerHost) or as the
// vexmora-server program, always on a free port.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Harness.h"
#include "platform/net/ServerHost.h"

// POSIX leaves this declaration to the program; it is passed on so that the child inherits the
// test's environment.
extern char** environ;

namespace nettest {

// Steps the world until `done` holds, giving the network real time between frames; bounded.
inline bool AwaitNet(vtest::TestWorld& tw, const std::function<bool()>& done, double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition comes before the deadline, so a result that is already there returns true
    // without a step.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        tw.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The server's log lines, written from its threads.
class SharedLog {
public:
    void Add(const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    }
    bool Has(const std::string& part) const {
        std::lock_guard lock(mutex);
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    size_t Size() const {
        std::lock_guard lock(mutex);
        return lines.size();
    }
    // All lines joined for a failure message, taken under one lock so that they form a single
    // snapshot.
    std::string Dump() const {
        std::lock_guard lock(mutex);
        std::string all;
        for (auto& l : lines) all += l + "\n";
        return all;
    }

private:
    // Mutable so that the const readers can lock it too.
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

// A failed start is recorded as a test failure and gives null, so callers check the pointer before
// use. The host keeps using `log`, which therefore has to outlive it.
inline std::unique_ptr<platform::net::ServerHost> StartHost(const std::string& dataDir, int port = 0,
                                                            int maxRequestsPerSecond = 200,
                                                            SharedLog* log = nullptr) {
    platform::net::ServerHostSettings s;
    s.port = port;
    s.dataDir = dataDir;
    s.maxRequestsPerSecond = maxRequestsPerSecond;
    if (log) s.log = [log](const std::string& line) { log->Add(line); };
    auto host = platform::net::ServerHost::Start(s);
    EXPECT_TRUE(host.Ok()) << (host.Ok() ? "" : host.Err().Report());
    return host.Ok() ? std::move(host.Value()) : nullptr;
}

// The vexmora-server program, started on a free port with its output in files of `dir`.
class ServerProcess {
public:
    // With `awaitPort` off it returns at once and Port() stays 0, which suits a program expected
    // to end by itself; follow it with AwaitExit.
    explicit ServerProcess(const std::string& dir, std::vector<std::string> extra = {"--test-server"},
                           bool awaitPort = true)
        : dir(dir) {
        std::string out = dir + "/server.out", err = dir + "/server.err";
        std::vector<std::string> args = {VEXMORA_SERVER_EXE, "--listen", "127.0.0.1:0", "--data-dir", dir + "/data",
                                         "--content", ""};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // argv points into the strings of `args`, so `args` must not change from here until the
        // spawn. The closing null marks the end of the list.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Truncating matters when a server is restarted in the same directory: otherwise the port
        // printed by the previous run could be read as the new one.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int rc = posix_spawn(&pid, VEXMORA_SERVER_EXE, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << VEXMORA_SERVER_EXE;
            // pid is unspecified after a failed spawn; -1 keeps the destructor and Kill from
            // signalling some other process.
            pid = -1;
            return;
        }
        if (!awaitPort) return;
        // The program prints its port once it serves.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (port == 0 && std::chrono::steady_clock::now() < until) {
            // Opened afresh each round because the program may not have written yet. Only the
            // first line is examined.
            std::ifstream f(out);
            std::string line;
            if (std::getline(f, line)) {
                auto at = line.find("127.0.0.1:");
                if (at != std::string::npos) port = std::atoi(line.c_str() + at + 10);
            }
            if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_NE(port, 0) << "the server printed no port";
    }
    ~ServerProcess() {
        if (pid > 0) Kill(SIGKILL);
    }
    int Port() const { return port; }
    pid_t Pid() const { return pid; }
    // Waits up to `seconds` for the program to end by itself; its exit status, or -1.
    int AwaitExit(double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pid > 0 && std::chrono::steady_clock::now() < until) {
            int status = 0;
            // WNOHANG returns at once while the child still runs. Once it is reaped its number may
            // be reused, so pid is cleared and later calls do nothing.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    // Sends `sig` and waits for the exit; the exit status as waitpid gives it.
    int Kill(int sig) {
        // Nothing is left to signal after a failed start or an earlier exit. Port() keeps its
        // value after a kill, so a restart can ask for the same one.
        if (pid <= 0) return -1;
        ::kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
    // Reads the file anew on each call, so it shows what the program has written so far.
    std::string Errors() const {
        std::ifstream f(dir + "/server.err");
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::string DatabasePath() const { return dir + "/data/backend.sqlite"; }

private:
    std::string dir;
    pid_t pid = -1;
    int port = 0;
};

}  // namespace nettest
