/*
 * Implements the HID platform over Linux hidraw nodes. Interfaces are listed from the sysfs class
 * directory and identified from sysfs text without opening the node. Opening a node caches, per
 * integer handle, the descriptor plus vendor, product and report lengths taken from hidraw ioctls.
 * Every later call looks the handle up in nodes_ first and does nothing useful for an unknown one.
 * Reads poll against one deadline and shift unnumbered reports by a byte so the report ID always
 * sits at index 0.
 */
#include "devicelink/hidraw_platform.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "devicelink/report_descriptor.h"

namespace devicelink {

namespace {

// The failures with which the kernel says the device has left.
bool gone_errno(int e)
{
    return e == ENODEV || e == EIO || e == EPIPE;
}

std::optional<unsigned long> node_number(const std::string& name)
{
    // Accepts "hidraw" followed by one to six characters, so stoul below cannot overflow; "hidraw"
    // alone gives nullopt.
    if (!name.starts_with("hidraw") || name.size() == 6 || name.size() > 12) {
        return std::nullopt;
    }
    const std::string digits = name.substr(6);
    // Only decimal digits pass: "hidraw10" gives 10, while "hidrawA" gives nullopt.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoul(digits);
}

std::optional<std::string> read_text(const std::string& path)
{
    // Binary mode keeps report descriptor bytes intact; nullopt only when the file cannot be
    // opened, so an empty file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

enum class readiness { report, nothing, gone };

// poll() for one report, restarting after signals without extending the limit.
readiness wait_for_report(int fd, int timeout_ms)
{
    using clock = std::chrono::steady_clock;
    // The deadline is fixed once, so a restart after EINTR only gets the time left; a negative or
    // expired limit is clamped to 0 and polls without waiting.
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (r > 0) {
            // A report already queued is still delivered after the device left.
            if ((p.revents & POLLIN) != 0) {
                return readiness::report;
            }
            // Hang-up or error without data means the device left; any other event counts as no
            // report.
            return (p.revents & (POLLHUP | POLLERR)) != 0 ? readiness::gone : readiness::nothing;
        }
        // Time-out, or any failure other than an interrupting signal, is treated as no report.
        if (r == 0 || errno != EINTR) {
            return readiness::nothing;
        }
    }
}

}  // namespace

std::vector<std::string> list_hidraw_names(const std::string& directory)
{
    // Pairs of number and name sort numerically, so hidraw9 comes before hidraw10; the error code
    // makes an unreadable directory yield an empty list rather than throw.
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(directory, ec)) {
        std::string name = e.path().filename().string();
        if (const auto n = node_number(name)) {
            found.emplace_back(*n, std::move(name));
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& f : found) {
        names.push_back(std::move(f.second));
    }
    return names;
}

std::vector<std::string> list_hidraw_nodes(const std::string& directory)
{
    std::vector<std::string> paths;
    for (const std::string& name : list_hidraw_names(directory)) {
        paths.push_back(directory + "/" + name);
    }
    return paths;
}

std::optional<hid_attributes> parse_hid_uevent(const std::string& uevent)
{
    std::istringstream lines(uevent);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("HID_ID=")) {
            continue;
        }
        // HID_ID=bus:vendor:product, each field in hexadecimal.
        unsigned long fields[3] = {};
        // Index 7 is just past "HID_ID=". For "HID_ID=0003:00001234:00005678" the fields become 3,
        // 0x1234 and 0x5678.
        std::size_t start = 7;
        for (int i = 0; i < 3; ++i) {
            // The first two fields end at a colon and the last runs to the end of the line; a
            // missing colon or an empty field rejects the line.
            const std::size_t end = i < 2 ? line.find(':', start) : line.size();
            if (end == std::string::npos || end == start) {
                return std::nullopt;
            }
            const std::string text = line.substr(start, end - start);
            // At most eight hex digits keeps stoul in range and rejects signs, spaces and
            // prefixes.
            if (text.size() > 8 || !std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
                return std::nullopt;
            }
            fields[i] = std::stoul(text, nullptr, 16);
            start = end + 1;
        }
        // The bus field is not range-checked; only vendor and product must fit in 16 bits.
        if (fields[1] > 0xFFFF || fields[2] > 0xFFFF) {
            return std::nullopt;
        }
        return hid_attributes{static_cast<std::uint16_t>(fields[1]), static_cast<std::uint16_t>(fields[2]), 0};
    }
    return std::nullopt;
}

hidraw_platform::hidraw_platform(std::string class_directory, std::string device_directory)
    : class_directory_(std::move(class_directory)), device_directory_(std::move(device_directory))
{
}

hidraw_platform::~hidraw_platform()
{
    for (auto& [handle, n] : nodes_) {
        ::close(n.fd);
    }
}

std::vector<std::string> hidraw_platform::list_interfaces()
{
    std::vector<std::string> paths;
    for (const std::string& name : list_hidraw_names(class_directory_)) {
        // Names come from the class directory but paths point into the device directory, so each
        // root can be redirected on its own.
        paths.push_back(device_directory_ + "/" + name);
    }
    return paths;
}

std::optional<interface_identity> hidraw_platform::identify(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    // Only paths of the form device_directory_/hidrawN are identified; any other path gives
    // nullopt.
    if (!node_number(name) || path != device_directory_ + "/" + name) {
        return std::nullopt;
    }
    const std::string device = class_directory_ + "/" + name + "/device/";
    // An identity is returned even when neither sysfs file can be read, keeping whatever defaults
    // interface_identity has.
    interface_identity id;
    // A node whose HID device the kernel does not name is not taken for a unit.
    if (const auto uevent = read_text(device + "uevent")) {
        if (const auto a = parse_hid_uevent(*uevent)) {
            id.attributes = *a;
        }
    }
    if (const auto descriptor = read_text(device + "report_descriptor")) {
        const descriptor_lengths l = parse_report_descriptor(
            {reinterpret_cast<const std::uint8_t*>(descriptor->data()), descriptor->size()});
        id.lengths = {l.input, l.output};
    }
    return id;
}

int hidraw_platform::open(const std::string& path)
{
    return open_node(path, false);
}

int hidraw_platform::open_for_reading(const std::string& path)
{
    return open_node(path, true);
}

int hidraw_platform::open_node(const std::string& path, bool for_reading)
{
    // The reading handle is non-blocking so discard_pending can drain it; read still waits through
    // poll. O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (for_reading ? O_NONBLOCK : 0));
    if (fd < 0) {
        // Permission errors map to open_denied, which the link reports as no_permission; any other
        // failure gives -1.
        return errno == EACCES || errno == EPERM ? open_denied : -1;
    }
    node n;
    n.fd = fd;
    hidraw_devinfo info{};
    if (::ioctl(fd, HIDIOCGRAWINFO, &info) == 0) {
        n.attributes.vendor = static_cast<std::uint16_t>(info.vendor);
        n.attributes.product = static_cast<std::uint16_t>(info.product);
    }
    int size = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0) {
        hidraw_report_descriptor descriptor{};
        // The size is clamped to the kernel's maximum descriptor size, the capacity of the value
        // array.
        descriptor.size = static_cast<std::uint32_t>(std::min(size, HID_MAX_DESCRIPTOR_SIZE));
        if (::ioctl(fd, HIDIOCGRDESC, &descriptor) == 0) {
            const descriptor_lengths l = parse_report_descriptor({descriptor.value, descriptor.size});
            n.lengths = {l.input, l.output};
            n.numbered_reports = l.numbered_reports;
        }
    }
    // Handles count up from 0 and are not reused while this object lives.
    const int handle = next_handle_++;
    nodes_.emplace(handle, n);
    return handle;
}

bool hidraw_platform::get_attributes(int handle, hid_attributes& out)
{
    const auto it = nodes_.find(handle);
    if (it == nodes_.end()) {
        return false;
    }
    out = it->second.attributes;
    return true;
}

bool hidraw_platform::get_report_lengths(int handle, report_lengths& out)
{
    const auto it = nodes_.find(handle);
    if (it == nodes_.end()) {
        return false;
    }
    out = it->second.lengths;
    // The lengths are copied out in any case, but the result is true only when both are nonzero.
    return out.input > 0 && out.output > 0;
}

bool hidraw_platform::write(int handle, std::span<const std::uint8_t> report)
{
    const auto it = nodes_.find(handle);
    if (it == nodes_.end()) {
        return true;
    }
    ssize_t sent = -1;
    do {
        sent = ::write(it->second.fd, report.data(), report.size());
    } while (sent < 0 && errno == EINTR);
    // Only errors meaning the device left return false, which send in the link turns into losing
    // the unit.
    return !(sent < 0 && gone_errno(errno));
}

int hidraw_platform::read(int handle, std::span<std::uint8_t> buffer, int timeout_ms)
{
    const auto it = nodes_.find(handle);
    if (it == nodes_.end() || buffer.empty()) {
        return 0;
    }
    const node& n = it->second;
    switch (wait_for_report(n.fd, timeout_ms)) {
    case readiness::gone:
        return -1;
    case readiness::nothing:
        return 0;
    case readiness::report:
        break;
    }
    // A device without numbered reports delivers the report alone; callers
    // always find the report ID at index 0.
    const std::size_t skip = n.numbered_reports ? 0 : 1;
    // Zeroing first keeps index 0 and any bytes past a short report at zero. For example, with a
    // 65-byte buffer and unnumbered reports, the read fills at most 64 bytes from index 1, and 64
    // bytes read return 65.
    std::fill(buffer.begin(), buffer.end(), 0);
    ssize_t got = -1;
    do {
        got = ::read(n.fd, buffer.data() + skip, buffer.size() - skip);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        // Errors that do not mean the device left, such as EAGAIN on the non-blocking handle,
        // count as no report.
        return gone_errno(errno) ? -1 : 0;
    }
    if (got == 0) {
        return 0;
    }
    return static_cast<int>(got + static_cast<ssize_t>(skip));
}

void hidraw_platform::discard_pending(int handle)
{
    const auto it = nodes_.find(handle);
    if (it == nodes_.end()) {
        return;
    }
    // Only the non-blocking reading handle is ever drained.
    if ((::fcntl(it->second.fd, F_GETFL) & O_NONBLOCK) == 0) {
        return;
    }
    std::array<std::uint8_t, 4096> sink{};
    // At most 1024 reads of up to 4096 bytes each; the first empty or failed read (EAGAIN once the
    // queue is empty) ends the drain, so a device that keeps sending cannot hold it forever.
    for (int i = 0; i < 1024; ++i) {
        if (::read(it->second.fd, sink.data(), sink.size()) <= 0) {
            break;
        }
    }
}

void hidraw_platform::close(int handle)
{
    const auto it = nodes_.find(handle);
    if (it == nodes_.end()) {
        return;
    }
    ::close(it->second.fd);
    // Once erased, the handle is unknown, and later calls with it do nothing.
    nodes_.erase(it);
}

}  // namespace devicelink
