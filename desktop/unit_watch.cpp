#include "desktop/unit_watch.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "devicelink/transport/virtual_units.h"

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
        retry_.setSingleShot(true);
        retry_.setInterval(refused_retry_ms);
        QObject::connect(&retry_, &QTimer::timeout, this, [this] { run_check(); });
        if (first == unit_check_result::refused) {
            retry_.start();
        }
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) {
            return;  // without inotify the window behaves as before: decided once
        }
        ::inotify_add_watch(fd_, "/dev", IN_CREATE | IN_ATTRIB | IN_MOVED_TO);
        folder_ = devicelink::virtual_unit_directory();
        watch_folder();
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { read_notices(); });
    }
    ~plug_watch() override
    {
        std::erase(watches, this);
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
        for (;;) {
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n <= 0) {
                break;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                const std::string name = e->len > 0 ? std::string(e->name) : std::string();
                if (e->wd == parent_watch_) {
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
        if (relevant) {
            notice();
        }
    }

    void run_check()
    {
        retry_.stop();
        switch (check_()) {
        case unit_check_result::connected:
            std::erase(watches, this);
            deleteLater();
            settle_.stop();
            if (notifier_ != nullptr) {
                notifier_->setEnabled(false);
            }
            return;
        case unit_check_result::refused:
            retry_.start();
            return;
        case unit_check_result::absent:
            return;
        }
    }

    std::function<unit_check_result()> check_;
    QTimer settle_;
    QTimer retry_;
    QSocketNotifier* notifier_ = nullptr;
    int fd_ = -1;
    std::string folder_;
    int folder_watch_ = -1;
    int parent_watch_ = -1;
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
