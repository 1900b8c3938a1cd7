#pragma once
// A network thread that sleeps in ENet until traffic arrives or another thread queues something
// to send: the queueing thread pokes the wake, so nothing waits out a polling interval.
#include <enet/enet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace platform::net {

class EnetWake {
public:
    EnetWake() : fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~EnetWake() {
        if (fd >= 0) close(fd);
    }
    EnetWake(const EnetWake&) = delete;
    EnetWake& operator=(const EnetWake&) = delete;

    // From any thread.
    void Poke() {
        uint64_t one = 1;
        if (fd < 0) return;
        [[maybe_unused]] auto n = write(fd, &one, sizeof one);
    }

    // Services the host: an event at once if one is due, else waits up to `timeoutMs` for a
    // datagram or a poke, then services it again. As enet_host_service.
    int Service(ENetHost* host, ENetEvent* ev, int timeoutMs) {
        if (fd < 0) return enet_host_service(host, ev, uint32_t(timeoutMs));
        int got = enet_host_service(host, ev, 0);
        if (got != 0) return got;
        pollfd fds[2] = {{host->socket, POLLIN, 0}, {fd, POLLIN, 0}};
        if (poll(fds, 2, timeoutMs) > 0 && (fds[1].revents & POLLIN)) {
            uint64_t count = 0;
            [[maybe_unused]] auto n = read(fd, &count, sizeof count);
        }
        return enet_host_service(host, ev, 0);
    }

private:
    int fd;
};

}  // namespace platform::net
