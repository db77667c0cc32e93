#include "inhibit/inhibit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace inhibit {

namespace {

// logind answers at once; a bus that hangs must not hold a write back long.
constexpr int call_timeout_ms = 2000;

class logind_bus final : public bus {
public:
    grant inhibit(const QString& what, const QString& who, const QString& why, const QString& how) override
    {
        // A connection of its own, so that a program started without a system
        // bus asks again at its next write instead of keeping a dead one.
        const QString name = QStringLiteral("zova-inhibit");
        QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
        if (!connection.isConnected()) {
            const QString why_not = connection.lastError().message();
            QDBusConnection::disconnectFromBus(name);
            return {-1, why_not.isEmpty() ? QStringLiteral("no system bus") : why_not};
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        call << what << who << why << how;
        const QDBusMessage reply = connection.call(call, QDBus::Block, call_timeout_ms);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
            return {-1,
                    reply.errorMessage().isEmpty() ? QStringLiteral("no answer from logind") : reply.errorMessage()};
        }
        const auto fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
        if (!fd.isValid()) {
            return {-1, QStringLiteral("logind gave no descriptor")};
        }
        // The reply's copy closes with it; the hold keeps one of its own.
        const int own = ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
        if (own < 0) {
            return {-1, QStringLiteral("the descriptor could not be kept")};
        }
        return {own, {}};
    }
};

bus* chosen = nullptr;

}  // namespace

bus& system_bus()
{
    static logind_bus b;
    return b;
}

void use_bus(bus* b)
{
    chosen = b;
}

hold::hold(grant g) : fd_(g.fd), failure_(std::move(g.failure)) {}

hold::hold(hold&& other) noexcept : fd_(other.fd_), failure_(std::move(other.failure_))
{
    other.fd_ = -1;
}

hold& hold::operator=(hold&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = other.fd_;
        failure_ = std::move(other.failure_);
        other.fd_ = -1;
    }
    return *this;
}

hold::~hold()
{
    release();
}

void hold::release()
{
    if (fd_ >= 0) {
        ::close(fd_);  // logind drops the inhibitor when its last copy closes
        fd_ = -1;
    }
}

hold hold_for_write(const QString& why)
{
    bus& b = chosen != nullptr ? *chosen : system_bus();
    const QString who = QString::fromLocal8Bit(program_invocation_short_name);
    return hold(b.inhibit(QString::fromLatin1(blocked), who, why, QString::fromLatin1(mode)));
}

}  // namespace inhibit
