#include "package/package.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cmath>

#include "files/input_file.h"

namespace package {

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

}  // namespace

std::int64_t parse_address(const QString& field)
{
    return read_address(field).value_or(0);
}

std::optional<std::int64_t> read_address(const QString& field)
{
    qsizetype i = 0;
    while (i < field.size() && blank(field[i])) {
        ++i;
    }
    if (i + 1 < field.size() && field[i] == u'&' && (field[i + 1] == u'H' || field[i + 1] == u'h')) {
        // Unsigned: "&H8000" is 32768, an address, not a negative 16-bit number.
        std::int64_t value = 0;
        const qsizetype first = i + 2;
        for (i = first; i < field.size(); ++i) {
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
        if (i == first) {
            return std::nullopt;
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
        return std::nullopt;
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

package_contents parse_package(const QByteArray& content)
{
    package_contents p;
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
        return {package_fault::unterminated_quote, {}, {}};
    }
    for (qsizetype k = 0; k < counter; ++k) {
        p.incomplete.push_back(fields[static_cast<std::size_t>(k)]);
    }
    return p;
}

package_contents read_package(const QString& path)
{
    QFile file;
    switch (files::open_regular_file(file, path, package_size_limit)) {
    case files::open_failure::none:
        break;
    case files::open_failure::missing:
        return {package_fault::missing, {}, {}};
    case files::open_failure::not_regular:
        return {package_fault::not_regular, {}, {}};
    case files::open_failure::too_large:
        return {package_fault::too_large, {}, {}};
    case files::open_failure::unreadable:
        return {package_fault::unreadable, {}, {}};
    }
    // The limit was checked on the open file; read no more than it either way,
    // in case the file grows meanwhile.
    const QByteArray content = file.read(package_size_limit + 1);
    if (file.error() != QFileDevice::NoError) {
        return {package_fault::unreadable, {}, {}};
    }
    if (content.size() > package_size_limit) {
        return {package_fault::too_large, {}, {}};
    }
    return parse_package(content);
}

}  // namespace package
