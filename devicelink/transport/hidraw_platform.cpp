/*
 * Lists, identifies and opens the kernel's hidraw nodes for the fd_platform base. Listing and
 * identify only read sysfs: node names come from the class directory, and vendor, product and
 * serial come from the device's uevent text. Report lengths come from its report_descriptor file,
 * parsed by parse_report_descriptor. open_node asks the opened node itself through hidraw ioctls,
 * turns to the same sysfs reading only for what those ioctls fail to give, and hands the record to
 * keep. receive shifts the reports of devices without report IDs one byte along, so callers find
 * the ID slot at index 0 either way.
 */
#include "devicelink/transport/hidraw_platform.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "devicelink/transport/report_descriptor.h"

namespace devicelink {

namespace {

// The failures with which the kernel says the device has left.
bool gone_errno(int e)
{
    return e == ENODEV || e == EIO || e == EPIPE;
}

std::optional<unsigned long> node_number(const std::string& name)
{
    // Takes "hidraw" followed by one to six characters, so a bare "hidraw" is refused and stoul
    // below never sees an empty or overflowing string; "hidraw12" gives 12, "hidraw1a" fails the
    // digit check.
    if (!name.starts_with("hidraw") || name.size() == 6 || name.size() > 12) {
        return std::nullopt;
    }
    const std::string digits = name.substr(6);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoul(digits);
}

std::optional<std::string> read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Reads the whole file as raw bytes, which read_sysfs also relies on for the binary report
    // descriptor.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What sysfs tells of a node's HID device, without opening the node.
struct sysfs_view {
    std::optional<hid_attributes> attributes;
    std::optional<descriptor_lengths> lengths;
    std::string serial;
};

sysfs_view read_sysfs(const std::string& class_directory, const std::string& name);

}  // namespace

std::vector<std::string> list_hidraw_names(const std::string& directory)
{
    // Pairs sort by number first, so "hidraw9" (9) comes before "hidraw10" (10), where plain
    // string order would put it after; equal numbers fall back to the name.
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code ec;
    // A missing or unreadable directory sets ec and yields an empty loop, so the result is then an
    // empty list rather than an exception.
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
    // Only the first HID_ID line counts: if it is malformed the result is nullopt, without looking
    // at later lines.
    while (std::getline(lines, line)) {
        if (!line.starts_with("HID_ID=")) {
            continue;
        }
        // HID_ID=bus:vendor:product, each field in hexadecimal.
        unsigned long fields[3] = {};
        // Starts after the seven characters of "HID_ID=".
        std::size_t start = 7;
        for (int i = 0; i < 3; ++i) {
            // The first two fields end at a colon; the last runs to the end of the line, and an
            // empty field anywhere is refused.
            const std::size_t end = i < 2 ? line.find(':', start) : line.size();
            if (end == std::string::npos || end == start) {
                return std::nullopt;
            }
            const std::string text = line.substr(start, end - start);
            // At most eight hex digits keeps each field within 32 bits, so stoul cannot overflow.
            if (text.size() > 8 || !std::all_of(text.begin(), text.end(), [](char c) {
                    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                })) {
                return std::nullopt;
            }
            fields[i] = std::stoul(text, nullptr, 16);
            start = end + 1;
        }
        if (fields[1] > 0xFFFF || fields[2] > 0xFFFF) {
            return std::nullopt;
        }
        // For "HID_ID=0003:00001234:00005678" this gives vendor 0x1234 and product 0x5678; the bus
        // field is parsed but dropped, and version is 0.
        return hid_attributes{static_cast<std::uint16_t>(fields[1]), static_cast<std::uint16_t>(fields[2]), 0};
    }
    return std::nullopt;
}

std::string parse_hid_uniq(const std::string& uevent)
{
    std::istringstream lines(uevent);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("HID_UNIQ=")) {
            // The rest of the first HID_UNIQ line, which may itself be empty.
            return line.substr(9);
        }
    }
    return {};
}

namespace {

sysfs_view read_sysfs(const std::string& class_directory, const std::string& name)
{
    // Both files belong to the node's HID device; a file that cannot be read leaves its fields of
    // the view empty.
    const std::string device = class_directory + "/" + name + "/device/";
    sysfs_view view;
    if (const auto uevent = read_text(device + "uevent")) {
        view.attributes = parse_hid_uevent(*uevent);
        view.serial = parse_hid_uniq(*uevent);
    }
    if (const auto descriptor = read_text(device + "report_descriptor")) {
        view.lengths =
            parse_report_descriptor({reinterpret_cast<const std::uint8_t*>(descriptor->data()), descriptor->size()});
    }
    return view;
}

}  // namespace

hidraw_platform::hidraw_platform(std::string class_directory, std::string device_directory)
    : class_directory_(std::move(class_directory)), device_directory_(std::move(device_directory))
{
}

std::vector<std::string> hidraw_platform::list_interfaces()
{
    std::vector<std::string> paths;
    // Names come from the class directory but paths are built in the device directory, so a device
    // node with no sysfs entry is not listed.
    for (const std::string& name : list_hidraw_names(class_directory_)) {
        paths.push_back(device_directory_ + "/" + name);
    }
    return paths;
}

std::optional<interface_identity> hidraw_platform::identify(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    // Only a path spelled exactly as list_interfaces builds it is accepted; "/dev//hidraw0" or a
    // path in another directory gives nullopt.
    if (!node_number(name) || path != device_directory_ + "/" + name) {
        return std::nullopt;
    }
    const sysfs_view view = read_sysfs(class_directory_, name);
    interface_identity id;
    // A node whose HID device the kernel does not name is not taken for a unit.
    if (view.attributes) {
        id.attributes = *view.attributes;
    }
    if (view.lengths) {
        id.lengths = {view.lengths->input, view.lengths->output};
    }
    id.serial = view.serial;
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
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (for_reading ? O_NONBLOCK : 0));
    if (fd < 0) {
        // Permission failures return open_denied, so a caller can tell them from every other open
        // failure, which returns -1.
        return errno == EACCES || errno == EPERM ? open_denied : -1;
    }
    open_interface n;
    n.fd = fd;
    n.numbered_reports = false;
    // Only the reading handle never blocks.
    n.drainable = for_reading;
    hidraw_devinfo info{};
    const bool have_info = ::ioctl(fd, HIDIOCGRAWINFO, &info) == 0;
    if (have_info) {
        n.attributes.vendor = static_cast<std::uint16_t>(info.vendor);
        n.attributes.product = static_cast<std::uint16_t>(info.product);
    }
    bool have_descriptor = false;
    int size = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0) {
        hidraw_report_descriptor descriptor{};
        // The size is clamped to the capacity of the descriptor's value array, so a larger answer
        // cannot overrun it.
        descriptor.size = static_cast<std::uint32_t>(std::min(size, HID_MAX_DESCRIPTOR_SIZE));
        if (::ioctl(fd, HIDIOCGRDESC, &descriptor) == 0) {
            const descriptor_lengths l = parse_report_descriptor({descriptor.value, descriptor.size});
            n.lengths = {l.input, l.output};
            n.numbered_reports = l.numbered_reports;
            have_descriptor = true;
        }
    }
    // What the node does not answer, sysfs tells of the same HID device.
    if (!have_info || !have_descriptor) {
        // The sysfs entry is found by the last path component, the node's bare name.
        const sysfs_view view = read_sysfs(class_directory_, std::filesystem::path(path).filename().string());
        if (!have_info && view.attributes) {
            n.attributes = *view.attributes;
        }
        if (!have_descriptor && view.lengths) {
            n.lengths = {view.lengths->input, view.lengths->output};
            n.numbered_reports = view.lengths->numbered_reports;
        }
    }
    // The result is whatever keep returns for the stored record.
    return keep(std::move(n));
}

bool hidraw_platform::gone_error(int error) const
{
    return gone_errno(error);
}

ssize_t hidraw_platform::send_report(int fd, std::span<const std::uint8_t> report)
{
    // One write per report; the result is the byte count, or -1 with errno set for gone_error to
    // judge.
    return ::write(fd, report.data(), report.size());
}

int hidraw_platform::receive(const open_interface& opened, std::span<std::uint8_t> buffer)
{
    // A device without numbered reports delivers the report alone; callers
    // always find the report ID at index 0.
    const std::size_t skip = opened.numbered_reports ? 0 : 1;
    ssize_t got = -1;
    do {
        // Reads past the reserved slot: an unnumbered device's report lands at index 1 and index 0
        // is left as the caller had it.
        got = ::read(opened.fd, buffer.data() + skip, buffer.size() - skip);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        // Errors other than departure, such as EAGAIN on the non-blocking reading handle, mean no
        // report is waiting now and give 0; departure gives -1.
        return gone_errno(errno) ? -1 : 0;
    }
    if (got == 0) {
        return 0;
    }
    // An unnumbered device's 8-byte report returns 9, counting the untouched slot at index 0.
    return static_cast<int>(got + static_cast<ssize_t>(skip));
}

ssize_t hidraw_platform::take_waiting(int fd, std::span<std::uint8_t> sink)
{
    // Unlike receive, no slot is reserved: the bytes are read as they come and read's own result
    // is returned.
    return ::read(fd, sink.data(), sink.size());
}

}  // namespace devicelink
