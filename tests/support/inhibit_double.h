// A logind for the tests, in-process: every inhibitor it grants is a pipe
// whose other end it keeps, so it sees, as logind does, when the program
// closes its descriptor.
#pragma once

#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <vector>

#include "inhibit/inhibit.h"

namespace testing_support {

class recording_bus final : public inhibit::bus {
public:
    struct request {
        QString what, who, why, how;
    };

    // Installed for the life of the object.
    recording_bus() { inhibit::use_bus(this); }
    ~recording_bus() override
    {
        inhibit::use_bus(nullptr);
        for (const int fd : ends_) {
            ::close(fd);
        }
    }
    recording_bus(const recording_bus&) = delete;
    recording_bus& operator=(const recording_bus&) = delete;

    inhibit::grant inhibit(const QString& what, const QString& who, const QString& why, const QString& how) override
    {
        requests.push_back({what, who, why, how});
        if (!answers) {
            return {-1, QStringLiteral("no system bus")};
        }
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            return {-1, QStringLiteral("no pipe")};
        }
        ends_.push_back(ends[0]);
        return {ends[1], {}};
    }

    // Inhibitors whose descriptor the program still has open.
    int held() const
    {
        int n = 0;
        for (const int fd : ends_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) == 0) {
                ++n;
            }
        }
        return n;
    }

    std::vector<request> requests;
    bool answers = true;  // false: no logind, as in a container

private:
    std::vector<int> ends_;
};

}  // namespace testing_support
