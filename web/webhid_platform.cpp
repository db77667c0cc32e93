#include "web/webhid_platform.h"

#include <emscripten.h>

namespace web {

namespace {

// Both handles name the one device: the link opens it once for writing and
// once for its bounded reads, as it does a hidraw node.
constexpr int write_handle = 1;
constexpr int reading_handle = 2;

// clang-format off
EM_JS(int, webhid_present, (), {
    return Module.webhid.present() ? 1 : 0;
});

// Vendor, product and both report lengths (report ID byte included) into four ints.
EM_JS(int, webhid_identity, (int* out), {
    const id = Module.webhid.identity();
    if (!id) return 0;
    HEAP32.set([id.vendor, id.product, id.input, id.output], out >> 2);
    return 1;
});

EM_ASYNC_JS(int, webhid_open, (), {
    return await Module.webhid.open();
});

EM_ASYNC_JS(int, webhid_send, (const std::uint8_t* report, int length), {
    return await Module.webhid.send(HEAPU8.slice(report, report + length));
});

// The report lands in the heap after the wait, which may have grown it: the
// view is taken afresh once the report is in.
EM_ASYNC_JS(int, webhid_read, (std::uint8_t* buffer, int capacity, int timeout_ms), {
    const report = await Module.webhid.next_report(timeout_ms);
    if (report === null) return 0;
    if (report === undefined) return -1;
    const n = Math.min(capacity, report.length);
    HEAPU8.set(report.subarray(0, n), buffer);
    return n;
});

EM_JS(void, webhid_discard, (), {
    Module.webhid.discard();
});
// clang-format on

std::optional<devicelink::interface_identity> identity()
{
    std::array<int, 4> id{};
    if (webhid_identity(id.data()) == 0) {
        return std::nullopt;
    }
    devicelink::interface_identity out;
    out.attributes.vendor = static_cast<std::uint16_t>(id[0]);
    out.attributes.product = static_cast<std::uint16_t>(id[1]);
    out.lengths.input = static_cast<std::uint16_t>(id[2]);
    out.lengths.output = static_cast<std::uint16_t>(id[3]);
    return out;
}

}  // namespace

std::vector<std::string> webhid_platform::list_interfaces()
{
    if (webhid_present() == 0) {
        return {};
    }
    return {device_path};
}

std::optional<devicelink::interface_identity> webhid_platform::identify(const std::string& path)
{
    if (path != device_path) {
        return std::nullopt;
    }
    return identity();
}

int webhid_platform::open(const std::string& path)
{
    if (path != device_path) {
        return -1;
    }
    const int opened = webhid_open();
    return opened > 0 ? write_handle : opened;
}

int webhid_platform::open_for_reading(const std::string& path)
{
    return path == device_path && webhid_present() != 0 ? reading_handle : -1;
}

bool webhid_platform::get_attributes(int handle, devicelink::hid_attributes& out)
{
    const auto id = handle == write_handle ? identity() : std::nullopt;
    if (!id) {
        return false;
    }
    out = id->attributes;
    return true;
}

bool webhid_platform::get_report_lengths(int handle, devicelink::report_lengths& out)
{
    const auto id = handle == write_handle ? identity() : std::nullopt;
    if (!id) {
        return false;
    }
    out = id->lengths;
    return true;
}

bool webhid_platform::write(int handle, std::span<const std::uint8_t> report)
{
    if (handle != write_handle || report.empty()) {
        return true;
    }
    return webhid_send(report.data(), static_cast<int>(report.size())) != 0;
}

int webhid_platform::read(int handle, std::span<std::uint8_t> buffer, int timeout_ms)
{
    if (handle != reading_handle) {
        return -1;
    }
    return webhid_read(buffer.data(), static_cast<int>(buffer.size()), timeout_ms);
}

void webhid_platform::discard_pending(int /*handle*/)
{
    webhid_discard();
}

// The device stays open for the page: a close here and the open of a new
// discovery would race in the browser. A device the chooser replaces is closed
// by the JavaScript half.
void webhid_platform::close(int /*handle*/) {}

}  // namespace web
