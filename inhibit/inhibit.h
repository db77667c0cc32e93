// No sleep, shutdown or idle action while the unit's flash is being written: a
// cut write leaves the unit with a half-written image. The hold is a
// systemd-logind inhibitor in block mode, a descriptor that logind watches;
// it goes when the hold ends, and with the process however it ends.
#pragma once

#include <QString>

namespace inhibit {

// What the hold keeps from happening.
inline constexpr const char* blocked = "sleep:shutdown:idle:handle-lid-switch";
inline constexpr const char* mode = "block";

// What a bus gives for one request: the descriptor that holds the inhibitor,
// or why there is none.
struct grant {
    int fd = -1;
    QString failure;  // empty when fd holds the inhibitor
};

// The way to logind.
class bus {
public:
    virtual ~bus() = default;
    virtual grant inhibit(const QString& what, const QString& who, const QString& why, const QString& how) = 0;
};

// logind on the system bus, through Qt D-Bus.
bus& system_bus();
// The bus holds take from now on; nullptr goes back to the system bus.
void use_bus(bus* b);

// One inhibitor for as long as the hold lives.
class hold {
public:
    hold() = default;
    explicit hold(grant g);
    hold(hold&& other) noexcept;
    hold& operator=(hold&& other) noexcept;
    hold(const hold&) = delete;
    hold& operator=(const hold&) = delete;
    ~hold();

    bool held() const { return fd_ >= 0; }
    // Why the write goes ahead without one (no system bus, no logind).
    const QString& failure() const { return failure_; }
    void release();

private:
    int fd_ = -1;
    QString failure_;
};

// Asks for the inhibitor in this program's name; why says what it writes, as
// a person reads it (systemd-inhibit --list shows it).
hold hold_for_write(const QString& why);

}  // namespace inhibit
