#include "package/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "devicelink/tick_clock.h"
#include "files/input_file.h"

namespace package {

namespace {

// Whether path lies inside folder, both already made absolute and clean.
bool inside(const std::string& folder, const std::string& path)
{
    const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
    return path.starts_with(prefix) && path.size() > prefix.size();
}

// An absolute path without empty, "." and ".." parts; a ".." at the root
// stays, so that such a path is never taken for one inside the root.
std::string clean_path(std::string_view absolute)
{
    std::vector<std::string_view> parts;
    while (!absolute.empty()) {
        const std::size_t slash = absolute.find('/');
        const std::string_view part = absolute.substr(0, slash);
        absolute.remove_prefix(slash == std::string_view::npos ? absolute.size() : slash + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else {
            parts.push_back(part);
        }
    }
    std::string path;
    for (const std::string_view part : parts) {
        path += '/';
        path += part;
    }
    return path.empty() ? "/" : path;
}

std::string current_folder()
{
    const std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), std::free);
    return cwd ? std::string(cwd.get()) : std::string();
}

// path made absolute against the current folder, and clean.
std::string absolute_path(const std::string& path)
{
    return clean_path(path.starts_with('/') ? path : current_folder() + '/' + path);
}

// The folder a clean absolute path lies in.
std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Where a path really leads, links followed; empty when it leads nowhere.
std::string canonical_path(const std::string& path)
{
    const std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
    return real ? std::string(real.get()) : std::string();
}

std::optional<file_stamp> stamp_of(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return file_stamp{static_cast<std::int64_t>(st.st_size),
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                      static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_dev)};
}

// Checks one entry that writes; its fault, or nothing with p filled in.
std::optional<entry_failure> check_entry(const std::string& folder, planned_entry& p)
{
    entry_failure f{p.position, p.e, std::nullopt, flash::file_fault::none};
    const std::optional<std::string> path = image_path(folder, p.e.name);
    if (!path) {
        f.refusal = entry_refusal::outside_folder;
        return f;
    }
    p.path = *path;
    if (p.which == routine::binary) {
        const std::optional<std::int64_t> value = read_address(p.e.address);
        if (!value || *value < 0 || *value > 0xFFFFFF) {
            f.refusal = entry_refusal::bad_address;
            return f;
        }
        files::input_file file;
        if (const files::file_fault opened = files::open_regular_file(file, p.path);
            opened != files::file_fault::none) {
            f.cause = opened;
            return f;
        }
        const auto size =
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(file.size(), 0, flash::file_length_limit));
        if (size == 0) {
            f.cause = flash::file_fault::empty;
            return f;
        }
        p.address = static_cast<std::uint32_t>(*value);
        p.image_bytes = size;
        p.length = flash::plan_region(p.address, size).length;
        // Addresses travel in 24 bits: an image running past the end would
        // erase and write the flash's first bytes instead.
        if (std::uint64_t{p.address} + p.length > 0x1000000) {
            f.refusal = entry_refusal::bad_address;
            return f;
        }
    } else {
        const bool short_image = p.which == routine::hex_short;
        std::array<std::uint8_t, flash::image_buffer_size> image{};
        if (const flash::file_fault fault = flash::load_hex(p.path, short_image, image);
            fault != flash::file_fault::none) {
            f.cause = fault;
            return f;
        }
        p.address = static_cast<std::uint32_t>(short_image ? flash::short_image_address : flash::image_address);
        p.image_bytes = short_image ? flash::short_image_length : flash::image_length;
        p.length = p.image_bytes;
    }
    p.erased_end = flash::plan_region(p.address, p.length).erased_end();
    const std::optional<file_stamp> stamp = stamp_of(p.path);
    if (!stamp) {
        f.cause = flash::file_fault::missing;
        return f;
    }
    p.stamp = *stamp;
    return std::nullopt;
}

flash::outcome run_entry(const planned_entry& p, package_reporter& r)
{
    r.entry_started(p.e);
    if (stamp_of(p.path) != p.stamp) {
        const flash::outcome result{false, 0, 0, flash::failure::file, flash::file_fault::changed};
        r.finished(result);
        return result;
    }
    switch (p.which) {
    case routine::binary:
        flash::flash_address = static_cast<std::int32_t>(p.address);
        return flash::download_f(r, p.path);
    case routine::hex:
        return flash::hex_f(r, p.path);
    case routine::hex_write: {
        const flash::outcome result = flash::hex_f(r, p.path);
        if (result.ok) {
            r.microcontroller_image_written();
        }
        return result;
    }
    case routine::hex_short:
        return flash::hex_f_short(r, p.path);
    case routine::none:
        break;
    }
    return {true, 0, 0, flash::failure::none, flash::file_fault::none};
}

}  // namespace

void package_reporter::writing() {}
void package_reporter::entry_started(const entry&) {}
void package_reporter::package_refused(const entry_failure&) {}

routine routine_of(std::string_view kind)
{
    if (kind == "download") {
        return routine::binary;
    }
    if (kind == "download_hex" || kind == "download_hex_prog") {
        return routine::hex;
    }
    if (kind == "download_hex_prog_write") {
        return routine::hex_write;
    }
    if (kind == "download_hex_short") {
        return routine::hex_short;
    }
    return routine::none;  // a kind this program does not know: the check refuses its package
}

const char* routine_name(routine which)
{
    switch (which) {
    case routine::binary:
        return "download_f";
    case routine::hex:
    case routine::hex_write:
        return "hex_f";
    case routine::hex_short:
        return "hex_f_short";
    case routine::none:
        break;
    }
    return "none";
}

package_plan check_package(const std::string& path)
{
    package_plan plan;
    package_contents p = read_package(path);
    if (p.fault != package_fault::none) {
        plan.fault = p.fault;
        return plan;
    }
    if (p.entries.empty() && p.incomplete.empty()) {
        plan.fault = package_fault::nothing_to_write;
        return plan;
    }
    const std::string folder = folder_of(absolute_path(path));
    for (std::size_t i = 0; i < p.entries.size(); ++i) {
        entry& e = p.entries[i];
        const routine which = routine_of(e.kind);
        const std::optional<entry_refusal> malformed =
            which == routine::none     ? std::optional(entry_refusal::unknown_kind)
            : !read_address(e.address) ? std::optional(entry_refusal::bad_address)
                                       : std::nullopt;
        if (malformed) {
            plan.failure = entry_failure{i + 1, std::move(e), malformed, flash::file_fault::none};
            return plan;
        }
        planned_entry planned;
        planned.position = i + 1;
        planned.e = std::move(e);
        planned.which = which;
        if (std::optional<entry_failure> failed = check_entry(folder, planned)) {
            plan.failure = std::move(failed);
            return plan;
        }
        plan.entries.push_back(std::move(planned));
    }
    if (!p.incomplete.empty()) {
        entry cut{p.incomplete[0], p.incomplete.size() > 1 ? p.incomplete[1] : std::string(), std::string()};
        plan.failure =
            entry_failure{p.entries.size() + 1, std::move(cut), entry_refusal::incomplete, flash::file_fault::none};
    }
    return plan;
}

plan_cost cost_of(const planned_entry& p)
{
    const flash::region_plan region = flash::plan_region(p.address, p.length);
    const std::uint64_t erases = region.erases();
    plan_cost c;
    c.data_frames = region.data_frames();
    // Each erase, then the write's start, its data, the sum's request and one status poll.
    c.frames_out = erases + 1 + c.data_frames + 1 + 1;
    // A read after each erase, after the data, and the status poll's.
    c.frames_in = erases + 1 + 1;
    // Two ticks before and after each of those reads but the poll's, two before and two after it.
    c.ticks = erases * 4 + 4 + 2 + 2;
    c.milliseconds =
        c.frames_out + c.frames_in + c.ticks * static_cast<std::uint64_t>(devicelink::default_tick_interval_ms);
    return c;
}
void package_reporter::microcontroller_image_written() {}
bool package_reporter::go_on()
{
    return true;
}

std::optional<std::string> image_path(const std::string& folder, std::string_view name)
{
    std::string file_name(name);
    std::replace(file_name.begin(), file_name.end(), '\\', '/');
    // "/etc/x", and a Windows drive ("C:/x"), name places of their own.
    if (file_name.starts_with('/') || (file_name.size() >= 2 && file_name[1] == ':')) {
        return std::nullopt;
    }
    const std::string base = absolute_path(folder);
    const std::string path = clean_path(base + '/' + file_name);
    // An empty name, or ".", is the folder itself: no image, but nothing
    // outside either; the flash procedure refuses it as no regular file.
    if (path == base) {
        return path;
    }
    if (!inside(base, path)) {
        return std::nullopt;
    }
    // Links are followed to where they really lead, in the folder's own real
    // place as well (the folder itself may be reached through a link).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A dangling link that would lead outside must not be mistaken for a
        // file that is merely missing.
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            std::vector<char> buffer(PATH_MAX + 1);
            const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
            if (n <= 0) {
                return std::nullopt;
            }
            const std::string link(buffer.data(), static_cast<std::size_t>(n));
            const std::string target = clean_path(link.starts_with('/') ? link : folder_of(path) + '/' + link);
            const std::string real_base = canonical_path(base);
            return inside(base, target) || (!real_base.empty() && inside(real_base, target))
                       ? std::optional<std::string>(path)
                       : std::nullopt;
        }
        return path;
    }
    const std::string real_base = canonical_path(base);
    const std::string real_path = canonical_path(path);
    if (real_base.empty() || !inside(real_base, real_path)) {
        return std::nullopt;
    }
    return real_path;
}

std::optional<cut_package> cut_of(const package_plan& plan, const package_outcome& outcome)
{
    if (outcome.result != package_result::entry_failed || outcome.entries_run >= plan.entries.size()) {
        return std::nullopt;
    }
    const auto done = plan.entries.begin() + static_cast<std::ptrdiff_t>(outcome.entries_run);
    return cut_package{{plan.entries.begin(), done}, *done};
}

package_outcome run_package(const std::string& path, package_reporter& r)
{
    return run_plan(check_package(path), r);
}

package_outcome run_plan(const package_plan& plan, package_reporter& r)
{
    if (plan.fault != package_fault::none) {
        package_outcome unreadable;
        unreadable.result = package_result::unreadable;
        unreadable.fault = plan.fault;
        return unreadable;
    }
    // A fault found only halfway would leave new images beside old ones that
    // were meant to be replaced together.
    if (plan.failure) {
        r.package_refused(*plan.failure);
        package_outcome refused;
        refused.result = package_result::refused;
        refused.refusal = plan.failure;
        return refused;
    }
    r.writing();
    package_outcome outcome;
    for (const planned_entry& p : plan.entries) {
        if (outcome.entries_run > 0 && !r.go_on()) {
            outcome.result = package_result::stopped;
            return outcome;
        }
        const flash::outcome result = run_entry(p, r);
        if (!result.ok) {
            outcome.result = package_result::entry_failed;
            outcome.failed = result;
            return outcome;
        }
        ++outcome.entries_run;
    }
    return outcome;
}

}  // namespace package
