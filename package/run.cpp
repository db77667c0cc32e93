#include "package/run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "devicelink/tick_clock.h"
#include "files/input_file.h"

namespace package {

namespace {

// Whether path lies inside folder, both already made absolute and clean.
bool inside(const QString& folder, const QString& path)
{
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.startsWith(prefix) && path.size() > prefix.size();
}

std::optional<file_stamp> stamp_of(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    return file_stamp{static_cast<std::int64_t>(st.st_size),
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                      static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_dev)};
}

// Checks one entry that writes; its fault, or nothing with p filled in.
std::optional<entry_failure> check_entry(const QString& folder, planned_entry& p)
{
    entry_failure f{p.position, p.e, std::nullopt, flash::file_fault::none};
    const std::optional<QString> path = image_path(folder, p.e.name);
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
        QFile file;
        if (const files::open_failure opened = files::open_regular_file(file, p.path);
            opened != files::open_failure::none) {
            f.cause = flash::fault_of(opened);
            return f;
        }
        const auto size = static_cast<std::uint32_t>(std::min<qint64>(file.size(), flash::file_length_limit));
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

routine routine_of(const QString& kind)
{
    if (kind == QLatin1String("download")) {
        return routine::binary;
    }
    if (kind == QLatin1String("download_hex") || kind == QLatin1String("download_hex_prog")) {
        return routine::hex;
    }
    if (kind == QLatin1String("download_hex_prog_write")) {
        return routine::hex_write;
    }
    if (kind == QLatin1String("download_hex_short")) {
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

package_plan check_package(const QString& path)
{
    package_plan plan;
    package_contents p = read_package(path);
    if (p.fault != package_fault::none) {
        plan.fault = p.fault;
        return plan;
    }
    if (p.entries.empty() && p.incomplete.isEmpty()) {
        plan.fault = package_fault::nothing_to_write;
        return plan;
    }
    const QString folder = QFileInfo(path).absolutePath();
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
    if (!p.incomplete.isEmpty()) {
        entry cut{p.incomplete.value(0), p.incomplete.value(1), QString()};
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

std::optional<QString> image_path(const QString& folder, const QString& name)
{
    QString file_name = name;
    file_name.replace(u'\\', u'/');
    // "/etc/x", and a Windows drive ("C:/x"), name places of their own.
    if (file_name.startsWith(u'/') || (file_name.size() >= 2 && file_name[1] == u':')) {
        return std::nullopt;
    }
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(base + u'/' + file_name);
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
    const QFileInfo info(path);
    if (!info.exists()) {
        // A dangling link that would lead outside must not be mistaken for a
        // file that is merely missing.
        if (info.isSymLink()) {
            const QString target = QDir::cleanPath(info.symLinkTarget());
            const QString real_base = QFileInfo(base).canonicalFilePath();
            return inside(base, target) || (!real_base.isEmpty() && inside(real_base, target))
                       ? std::optional<QString>(path)
                       : std::nullopt;
        }
        return path;
    }
    const QString real_base = QFileInfo(base).canonicalFilePath();
    const QString real_path = info.canonicalFilePath();
    if (real_base.isEmpty() || !inside(real_base, real_path)) {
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

package_outcome run_package(const QString& path, package_reporter& r)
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
