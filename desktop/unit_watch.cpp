#include "desktop/unit_watch.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "devicelink/link.h"
#include "devicelink/transport/virtual_units.h"
#include "devicelink/unit_lock.h"

namespace desktop {

namespace {

// A node or socket is made a moment before it can be used (udev sets the
// node's access rules after creating it, a virtual unit listens after binding
// its socket): the check waits for the notices to settle.
constexpr int settle_ms = 200;

class plug_watch;
std::vector<plug_watch*> watches;

std::string parent_of(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class plug_watch final : public QObject {
public:
    plug_watch(QObject* owner, unit_check_result first, std::function<unit_check_result()> check)
        : QObject(owner), check_(std::move(check))
    {
        watches.push_back(this);
        settle_.setSingleShot(true);
        settle_.setInterval(settle_ms);
        QObject::connect(&settle_, &QTimer::timeout, this, [this] { run_check(); });
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) {
            return;  // without inotify the window behaves as before: decided once
        }
        ::inotify_add_watch(fd_, "/dev", IN_CREATE | IN_ATTRIB | IN_MOVED_TO);
        folder_ = devicelink::virtual_unit_directory();
        watch_folder();
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { read_notices(); });
        if (first == unit_check_result::refused) {
            watch_holder();
        }
    }
    ~plug_watch() override
    {
        std::erase(watches, this);
        forget_holder();
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    void notice() { settle_.start(); }

private:
    // The virtual units' folder may be made only when the first unit starts:
    // its parent is watched until then.
    void watch_folder()
    {
        folder_watch_ = ::inotify_add_watch(fd_, folder_.c_str(), IN_CREATE | IN_ATTRIB | IN_MOVED_TO);
        if (folder_watch_ < 0 && parent_watch_ < 0) {
            parent_watch_ = ::inotify_add_watch(fd_, parent_of(folder_).c_str(), IN_CREATE | IN_MOVED_TO);
        }
    }

    void read_notices()
    {
        alignas(inotify_event) std::array<char, 4096> buffer{};
        bool relevant = false;
        bool released = false;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n <= 0) {
                break;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                const std::string name = e->len > 0 ? std::string(e->name) : std::string();
                if (e->wd == holder_watch_) {
                    released = true;
                } else if (e->wd == parent_watch_) {
                    if (name == name_of(folder_) && folder_watch_ < 0) {
                        watch_folder();
                        relevant = true;  // a unit may already be inside
                    }
                } else if (e->wd == folder_watch_) {
                    relevant = relevant || name.ends_with(".sock");
                } else {
                    relevant = relevant || name.starts_with("hidraw");
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        if (relevant || (released && holder_gone())) {
            notice();
        }
    }

    // The program that holds the unit tells nobody when it lets go, but the
    // kernel tells of every close of the file its lock is on (the holder's
    // last close releases the flock, as its end does): each close is a moment
    // to see whether the lock is still held, and only then is the unit asked.
    void watch_holder()
    {
        const std::string target = devicelink::lock_target_of(devicelink::device_path);
        if (target.empty() || fd_ < 0) {
            return;
        }
        if (target != holder_target_) {
            forget_holder();
            holder_fd_ = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
            if (holder_fd_ < 0) {
                return;
            }
            holder_watch_ = ::inotify_add_watch(fd_, target.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
            holder_target_ = target;
        }
        // Let go between the refusal and the watch: no close would tell of it.
        if (holder_gone()) {
            notice();
        }
    }

    void forget_holder()
    {
        if (holder_watch_ >= 0) {
            ::inotify_rm_watch(fd_, holder_watch_);
            holder_watch_ = -1;
        }
        if (holder_fd_ >= 0) {
            ::close(holder_fd_);
            holder_fd_ = -1;
        }
        holder_target_.clear();
    }

    // A shared lock taken and given back at once: it is refused only while
    // another holds the unit's lock. Nothing is opened or closed, so the
    // look itself makes no notice.
    bool holder_gone()
    {
        if (holder_fd_ < 0 || ::flock(holder_fd_, LOCK_SH | LOCK_NB) != 0) {
            return false;
        }
        ::flock(holder_fd_, LOCK_UN);
        return true;
    }

    void run_check()
    {
        switch (check_()) {
        case unit_check_result::connected:
            std::erase(watches, this);
            deleteLater();
            settle_.stop();
            if (notifier_ != nullptr) {
                notifier_->setEnabled(false);
            }
            forget_holder();
            return;
        case unit_check_result::refused:
            watch_holder();
            return;
        case unit_check_result::absent:
            forget_holder();
            return;
        }
    }

    std::function<unit_check_result()> check_;
    QTimer settle_;
    QSocketNotifier* notifier_ = nullptr;
    int fd_ = -1;
    std::string folder_;
    int folder_watch_ = -1;
    int parent_watch_ = -1;
    std::string holder_target_;
    int holder_fd_ = -1;
    int holder_watch_ = -1;
};

}  // namespace

void recheck_when_plugged(QObject* owner, unit_check_result first, std::function<unit_check_result()> check)
{
    new plug_watch(owner, first, std::move(check));
}

bool waiting_for_unit()
{
    return !watches.empty();
}

void notice_plugged_unit()
{
    for (plug_watch* w : watches) {
        w->notice();
    }
}

}  // namespace desktop
