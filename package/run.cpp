#include "package/run.h"

#include <QDir>
#include <QFileInfo>

namespace update {

namespace {

// Whether path lies inside folder, both already made absolute and clean.
bool inside(const QString& folder, const QString& path)
{
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.startsWith(prefix) && path.size() > prefix.size();
}

// The kinds that write an image, and which flash procedure writes it.
enum class routine { none, binary, hex, hex_write, hex_short };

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
    return routine::none;  // a kind this program does not know writes nothing
}

flash::outcome refused(package_reporter& r, const entry& e, entry_refusal why)
{
    r.entry_refused(e, why);
    return {false, 0, 0, flash::failure::file, flash::file_fault::none};
}

flash::outcome run_entry(const QString& folder, const entry& e, package_reporter& r)
{
    const std::int64_t value = parse_address(e.address);
    flash::flash_address = static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF));
    const routine which = routine_of(e.kind);
    if (which == routine::none) {
        return {true, 0, 0, flash::failure::none, flash::file_fault::none};
    }
    r.entry_started(e);
    const std::optional<QString> path = image_path(folder, e.name);
    if (!path) {
        return refused(r, e, entry_refusal::outside_folder);
    }
    switch (which) {
    case routine::binary:
        if (value < 0 || value > 0xFFFFFF) {
            return refused(r, e, entry_refusal::bad_address);
        }
        return flash::download_f(r, *path);
    case routine::hex:
        return flash::hex_f(r, *path);
    case routine::hex_write: {
        const flash::outcome result = flash::hex_f(r, *path);
        if (result.ok) {
            r.microcontroller_image_written();
        }
        return result;
    }
    case routine::hex_short:
        return flash::hex_f_short(r, *path);
    case routine::none:
        break;
    }
    return {true, 0, 0, flash::failure::none, flash::file_fault::none};
}

}  // namespace

void package_reporter::writing() {}
void package_reporter::entry_started(const entry&) {}
void package_reporter::entry_refused(const entry&, entry_refusal) {}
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

package_outcome run_package(const QString& path, package_reporter& r)
{
    const package p = read_package(path);
    if (p.fault != package_fault::none) {
        return {package_result::unreadable, p.fault, {}};
    }
    r.writing();
    const QString folder = QFileInfo(path).absolutePath();
    package_outcome outcome;
    for (const entry& e : p.entries) {
        if (outcome.entries_run > 0 && !r.go_on()) {
            outcome.result = package_result::stopped;
            return outcome;
        }
        const flash::outcome result = run_entry(folder, e, r);
        if (!result.ok) {
            outcome.result = package_result::entry_failed;
            outcome.failed = result;
            return outcome;
        }
        ++outcome.entries_run;
    }
    return outcome;
}

}  // namespace update
