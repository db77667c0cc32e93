#include "package/package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cmath>

#include "files/input_file.h"

namespace update {

namespace {

// Far beyond any flash address; keeps absurd numbers from overflowing.
constexpr std::int64_t address_clamp = std::int64_t{1} << 40;

bool blank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The text of a package: UTF-8 when it is valid UTF-8, else Shift-JIS, the
// encoding packages written on Japanese Windows carry.
std::optional<QString> decode(const QByteArray& content)
{
    if (content.contains('\0')) {
        return std::nullopt;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(content);
    if (!utf8.hasError()) {
        return text;
    }
    QStringDecoder sjis("Shift_JIS");
    if (!sjis.isValid()) {
        return std::nullopt;
    }
    text = sjis.decode(content);
    if (sjis.hasError()) {
        return std::nullopt;
    }
    return text;
}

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

std::int64_t parse_address(const QString& field)
{
    qsizetype i = 0;
    while (i < field.size() && blank(field[i])) {
        ++i;
    }
    if (i + 1 < field.size() && field[i] == u'&' && (field[i + 1] == u'H' || field[i + 1] == u'h')) {
        // Unsigned: "&H8000" is 32768, an address, not a negative 16-bit number.
        std::int64_t value = 0;
        for (i += 2; i < field.size(); ++i) {
            const char16_t c = field[i].unicode();
            const int d = c >= u'0' && c <= u'9'   ? c - u'0'
                          : c >= u'A' && c <= u'F' ? c - u'A' + 10
                          : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                                   : -1;
            if (d < 0) {
                break;
            }
            value = std::min(value * 16 + d, address_clamp);
        }
        return value;
    }
    QString number;
    if (i < field.size() && (field[i] == u'+' || field[i] == u'-')) {
        number += field[i++];
    }
    bool digits = false;
    bool point = false;
    for (; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c >= u'0' && c <= u'9') {
            number += c;
            digits = true;
        } else if (c == u'.' && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits) {
        return 0;
    }
    const double value = std::nearbyint(number.toDouble());
    return static_cast<std::int64_t>(std::clamp(value, -double(address_clamp), double(address_clamp)));
}

namespace {

bool line_end(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Calls take(field) for every field of text, in order; false, with nothing
// more taken, when a quoted field has no closing quote. Reads the text in
// place: a package of a million empty fields costs no list of them.
template <class Take>
bool for_each_field(const QString& text, Take&& take)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (;;) {
        // Blanks and empty lines before a field. Packages come with CR LF line
        // ends; a CR alone ends a line too, so that a package saved with CR
        // line ends does not run its lines together (the next line's kind
        // would continue the address before it).
        while (i < n && (blank(text[i]) || line_end(text[i]))) {
            ++i;
        }
        if (i >= n) {
            return true;
        }
        QString field;
        if (text[i] == u'"') {
            const qsizetype close = text.indexOf(u'"', i + 1);
            // Taking the rest of the file as one field would hide the entries
            // after it: the package is refused instead.
            if (close < 0) {
                return false;
            }
            field = text.mid(i + 1, close - i - 1);
            field.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            field.replace(u'\r', u'\n');
            i = close + 1;
            while (i < n && text[i] != u',' && !line_end(text[i])) {
                ++i;
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != u',' && !line_end(text[i])) {
                ++i;
            }
            qsizetype end = i;
            while (end > start && blank(text[end - 1])) {
                --end;
            }
            field = text.mid(start, end - start);
        }
        take(std::move(field));
        if (i < n) {
            ++i;  // the comma or the line end
        }
    }
}

}  // namespace

std::optional<QStringList> package_fields(const QString& text)
{
    QStringList fields;
    if (!for_each_field(text, [&](QString f) { fields.push_back(std::move(f)); })) {
        return std::nullopt;
    }
    return fields;
}

package parse_package(const QByteArray& content)
{
    package p;
    const std::optional<QString> text = decode(content);
    if (!text) {
        p.fault = package_fault::not_text;
        return p;
    }
    // No more fields than separators and one: the entries are allocated once,
    // instead of growing through copies a package of a million fields would
    // make large.
    const auto separators = std::count_if(text->begin(), text->end(), [](QChar c) { return c == u',' || line_end(c); });
    p.entries.reserve(static_cast<std::size_t>((separators + 1) / 3));
    // An incomplete last entry is read but never run.
    std::array<QString, 3> fields;
    qsizetype counter = 0;
    const bool whole = for_each_field(*text, [&](QString f) {
        fields[static_cast<std::size_t>(counter)] = std::move(f);
        if (++counter == 3) {
            counter = 0;
            p.entries.push_back({std::move(fields[0]), std::move(fields[1]), std::move(fields[2])});
        }
    });
    if (!whole) {
        return {package_fault::unterminated_quote, {}};
    }
    return p;
}

package read_package(const QString& path)
{
    QFile file;
    switch (files::open_regular_file(file, path, package_size_limit)) {
    case files::open_failure::none:
        break;
    case files::open_failure::missing:
        return {package_fault::missing, {}};
    case files::open_failure::not_regular:
        return {package_fault::not_regular, {}};
    case files::open_failure::too_large:
        return {package_fault::too_large, {}};
    case files::open_failure::unreadable:
        return {package_fault::unreadable, {}};
    }
    // The limit was checked on the open file; read no more than it either way,
    // in case the file grows meanwhile.
    const QByteArray content = file.read(package_size_limit + 1);
    if (file.error() != QFileDevice::NoError) {
        return {package_fault::unreadable, {}};
    }
    if (content.size() > package_size_limit) {
        return {package_fault::too_large, {}};
    }
    return parse_package(content);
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
    for (const entry& e : p.entries) {
        const flash::outcome result = run_entry(folder, e, r);
        if (!result.ok) {
            return {package_result::entry_failed, package_fault::none, result};
        }
    }
    return {};
}

}  // namespace update
