#include "support/hidraw_testbed.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/fsuid.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <umockdev.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>

// umockdev-wrapper preloads its library ahead of the sanitizer runtime, which
// the runtime would otherwise refuse; the two do not interfere.
extern "C" const char* __asan_default_options()
{
    return "verify_asan_link_order=0";
}

namespace testing_support {

namespace {

const std::vector<std::uint8_t> vendor_head{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01};
const std::vector<std::uint8_t> vendor_body{0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,  // bytes 0..255
                                            0x95, 0x40, 0x09, 0x01, 0x81, 0x02,        // 64-byte input report
                                            0x95, 0x40, 0x09, 0x01, 0x91, 0x02,        // 64-byte output report
                                            0xC0};

// The report ID the device puts in front of its input reports (0: none).
std::uint8_t first_report_id(const std::vector<std::uint8_t>& d)
{
    for (std::size_t i = 0; i < d.size();) {
        const std::uint8_t prefix = d[i];
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if ((prefix & 0xFC) == 0x84 && size == 1 && i + 1 < d.size()) {
            return d[i + 1];
        }
        i += 1 + size;
    }
    return 0;
}

std::string hex4(std::uint16_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", v);
    return text;
}

}  // namespace

std::vector<std::uint8_t> plain_unit_descriptor()
{
    std::vector<std::uint8_t> d = vendor_head;
    d.insert(d.end(), vendor_body.begin(), vendor_body.end());
    return d;
}

std::vector<std::uint8_t> numbered_unit_descriptor()
{
    std::vector<std::uint8_t> d = vendor_head;
    d.insert(d.end(), {0x85, 0x01});
    d.insert(d.end(), vendor_body.begin(), vendor_body.end());
    return d;
}

std::vector<std::uint8_t> keyboard_descriptor()
{
    return {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,
            0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01,
            0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
            0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};
}

// One mocked node. Its handlers run on umockdev's worker thread while the
// program's thread waits inside the call they answer.
struct hidraw_testbed::node {
    hidraw_testbed* owner = nullptr;
    int number = 0;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::vector<std::uint8_t> descriptor;
    std::uint8_t report_id = 0;
    sim::unit* unit = nullptr;
    std::string hid_syspath;
    std::string hidraw_syspath;
    int master = -1;  // the testbed's end of the node
    UMockdevIoctlBase* handler = nullptr;
    std::atomic<bool> gone{false};
    std::deque<std::vector<std::uint8_t>> backlog;  // input reports not yet in the node
    std::vector<std::vector<std::uint8_t>> written;
    std::function<bool(const sim::unit&)> pull_when;

    // Input reports become readable through the node's file, where poll() sees
    // them; each is as long as one read of the report, so none runs into the next.
    void deliver()
    {
        if (unit != nullptr) {
            while (!unit->replies.empty()) {
                const sim::report& r = unit->replies.front();
                std::vector<std::uint8_t> input;
                if (report_id != 0) {
                    input.push_back(report_id);
                }
                input.insert(input.end(), r.begin() + 1, r.end());
                backlog.push_back(std::move(input));
                unit->replies.pop_front();
            }
        }
        while (!backlog.empty()) {
            auto& input = backlog.front();
            const ssize_t n = ::write(master, input.data(), input.size());
            if (n <= 0) {
                break;  // full for now: the next call on the node tries again
            }
            if (static_cast<std::size_t>(n) < input.size()) {
                input.erase(input.begin(), input.begin() + n);
                break;
            }
            backlog.pop_front();
        }
    }
};

namespace {

using node = hidraw_testbed::node;

gboolean on_ioctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data)
{
    node& n = *static_cast<node*>(data);
    if (n.gone) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    GError* error = nullptr;
    if (request == HIDIOCGRAWINFO) {
        UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_devinfo), &error);
        hidraw_devinfo info{};
        info.bustype = 3;
        info.vendor = static_cast<__s16>(n.vendor);
        info.product = static_cast<__s16>(n.product);
        std::memcpy(d->data, &info, sizeof info);
        umockdev_ioctl_client_complete(client, 0, 0);
    } else if (request == HIDIOCGRDESCSIZE) {
        UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(int), &error);
        const int size = static_cast<int>(n.descriptor.size());
        std::memcpy(d->data, &size, sizeof size);
        umockdev_ioctl_client_complete(client, 0, 0);
    } else if (request == HIDIOCGRDESC) {
        UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_report_descriptor), &error);
        hidraw_report_descriptor* desc = reinterpret_cast<hidraw_report_descriptor*>(d->data);
        if (desc->size > HID_MAX_DESCRIPTOR_SIZE) {
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return TRUE;
        }
        const std::size_t size = std::min<std::size_t>(desc->size, n.descriptor.size());
        std::memcpy(desc->value, n.descriptor.data(), size);
        umockdev_ioctl_client_complete(client, 0, 0);
    } else {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
    }
    if (error != nullptr) {
        g_error_free(error);
    }
    return TRUE;
}

gboolean on_write(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data)
{
    node& n = *static_cast<node*>(data);
    if (n.gone) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    std::vector<std::uint8_t> report(arg->data, arg->data + arg->data_len);
    {
        std::lock_guard lock(n.owner->mutex_for_nodes());
        n.written.push_back(report);
    }
    if (n.unit != nullptr) {
        sim::receive_output_report(*n.unit, report);
    }
    n.deliver();
    if (n.pull_when && n.unit != nullptr && n.pull_when(*n.unit)) {
        n.pull_when = nullptr;
        n.owner->unplug(n.number);
    }
    umockdev_ioctl_client_complete(client, arg->data_len, 0);
    return TRUE;
}

// Reads go to the node's file, where the reports were put; only a node that
// has gone away answers for itself.
gboolean on_read(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data)
{
    node& n = *static_cast<node*>(data);
    if (n.gone) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    n.deliver();
    return FALSE;
}

void on_connected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data)
{
    node& n = *static_cast<node*>(data);
    n.owner->note_open(umockdev_ioctl_client_get_devnode(client));
}

}  // namespace

hidraw_testbed::hidraw_testbed()
{
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload == nullptr || std::strstr(preload, "umockdev-preload") == nullptr) {
        throw std::runtime_error("not running under umockdev-wrapper");
    }
    testbed_ = umockdev_testbed_new();
    // A process that has dropped its file rights must still reach sysfs.
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    ::chmod(root, 0755);
    g_free(root);
}

hidraw_testbed::~hidraw_testbed()
{
    allow();
    for (auto& [number, n] : nodes_) {
        if (!n->gone) {
            umockdev_testbed_detach_ioctl(testbed_, node_path(number).c_str(), nullptr);
        }
        g_object_unref(n->handler);
    }
    g_object_unref(testbed_);
}

std::mutex& hidraw_testbed::mutex_for_nodes()
{
    return mutex_;
}

void hidraw_testbed::note_open(const std::string& devnode)
{
    std::lock_guard lock(mutex_);
    opened_.push_back(devnode);
}

void hidraw_testbed::add_node(int number, std::uint16_t vendor, std::uint16_t product,
                              std::vector<std::uint8_t> descriptor, sim::unit* unit)
{
    auto n = std::make_unique<node>();
    n->owner = this;
    n->number = number;
    n->vendor = vendor;
    n->product = product;
    n->descriptor = std::move(descriptor);
    n->report_id = first_report_id(n->descriptor);
    n->unit = unit;

    const std::string hid_name =
        "0003:" + hex4(vendor) + ":" + hex4(product) + "." + hex4(static_cast<std::uint16_t>(number + 1));
    const std::string hid_id = "0003:0000" + hex4(vendor) + ":0000" + hex4(product);
    const std::string serial = "SN" + std::to_string(number);
    gchar* hid = umockdev_testbed_add_device(testbed_, "hid", hid_name.c_str(), nullptr, nullptr, "HID_ID",
                                             hid_id.c_str(), "HID_NAME", "mock", "HID_UNIQ", serial.c_str(), nullptr);
    n->hid_syspath = hid;
    g_free(hid);
    umockdev_testbed_set_attribute_binary(testbed_, n->hid_syspath.c_str(), "report_descriptor", n->descriptor.data(),
                                          static_cast<gint>(n->descriptor.size()));

    const std::string name = "hidraw" + std::to_string(number);
    n->hidraw_syspath = n->hid_syspath + "/hidraw/" + name;
    const std::string record = "P: " + n->hidraw_syspath.substr(4) + "\nN: " + name + "\nE: DEVNAME=/dev/" + name +
                               "\nE: SUBSYSTEM=hidraw\nA: dev=241:" + std::to_string(number) + "\n";
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_, record.c_str(), &error)) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("cannot add " + name + ": " + message);
    }
    // The kernel links each hidraw node to its HID device; umockdev does not.
    umockdev_testbed_set_attribute_link(testbed_, n->hidraw_syspath.c_str(), "device", "../..");

    n->handler = umockdev_ioctl_base_new();
    g_signal_connect(n->handler, "handle-ioctl", G_CALLBACK(on_ioctl), n.get());
    g_signal_connect(n->handler, "handle-read", G_CALLBACK(on_read), n.get());
    g_signal_connect(n->handler, "handle-write", G_CALLBACK(on_write), n.get());
    g_signal_connect(n->handler, "client-connected", G_CALLBACK(on_connected), n.get());
    if (!umockdev_testbed_attach_ioctl(testbed_, node_path(number).c_str(), n->handler, &error)) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("cannot attach to " + name + ": " + message);
    }
    n->master = umockdev_testbed_get_dev_fd(testbed_, node_path(number).c_str());
    // Open to everyone, as the unit's udev rule makes it; deny() takes it back.
    set_node_mode(number, 0666);
    // The preload reaches the handler through a socket, which a process that
    // has dropped its file rights must still be able to connect to.
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    ::chmod((std::string(root) + "/ioctl/dev/hidraw" + std::to_string(number)).c_str(), 0777);
    g_free(root);
    ::fcntl(n->master, F_SETFL, ::fcntl(n->master, F_GETFL) | O_NONBLOCK);
    nodes_[number] = std::move(n);
}

void hidraw_testbed::unplug(int number)
{
    node& n = *nodes_.at(number);
    n.gone = true;
    if (n.unit != nullptr) {
        // Without power the unit forgets a flash stream it was taking.
        n.unit->data_frames_left = 0;
        n.unit->replies.clear();
    }
    gchar* root_dir = umockdev_testbed_get_root_dir(testbed_);
    const std::string root = root_dir;
    g_free(root_dir);
    char pty[256] = {};
    ::readlink((root + "/dev/hidraw" + std::to_string(number)).c_str(), pty, sizeof pty - 1);
    umockdev_testbed_remove_device(testbed_, n.hidraw_syspath.c_str());
    umockdev_testbed_remove_device(testbed_, n.hid_syspath.c_str());
    // Closing the testbed's end hangs the node up for every open file. The
    // number stays taken by /dev/null, since the testbed closes it in the end.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ::dup2(null, n.master);
    ::close(null);
    // The pty may now be handed out again, to a node plugged in later.
    std::string map_name = pty;
    std::replace(map_name.begin(), map_name.end(), '/', '_');
    if (!map_name.empty()) {
        ::unlink((root + "/dev/.ptymap/" + map_name).c_str());
    }
}

void hidraw_testbed::unplug_when(int number, std::function<bool(const sim::unit&)> now)
{
    nodes_.at(number)->pull_when = std::move(now);
}

void hidraw_testbed::set_node_mode(int number, unsigned mode)
{
    // The node is a link to a pty; the mode that counts is the pty's.
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    const std::string link = std::string(root) + "/dev/hidraw" + std::to_string(number);
    g_free(root);
    umockdev_testbed_disable(testbed_);
    char target[256] = {};
    if (::readlink(link.c_str(), target, sizeof target - 1) > 0) {
        ::chmod(target, mode);
    }
    umockdev_testbed_enable(testbed_);
}

void hidraw_testbed::deny(int number)
{
    set_node_mode(number, 0);
    denied_.push_back(number);
    // root passes any mode; drop the file rights of this thread as well.
    if (::geteuid() == 0) {
        ::setfsuid(65534);
    }
    denying_ = true;
}

void hidraw_testbed::allow()
{
    for (int number : denied_) {
        set_node_mode(number, 0666);
    }
    denied_.clear();
    if (denying_ && ::geteuid() == 0) {
        ::setfsuid(0);
    }
    denying_ = false;
}

std::vector<std::string> hidraw_testbed::opened() const
{
    std::lock_guard lock(mutex_);
    return opened_;
}

std::vector<std::vector<std::uint8_t>> hidraw_testbed::written(int number) const
{
    std::lock_guard lock(mutex_);
    return nodes_.at(number)->written;
}

}  // namespace testing_support
