/*
 * Checks that the accepted vendor and product ids agree across the list file in the sources, the
 * link's compiled-in table, its accepted() check, the udev rule and the metainfo of both desktop
 * apps in the build tree. Each text is read whole, its hex pairs are pulled out by a regular
 * expression into a set, and the sets are compared.
 */
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "devicelink/link.h"
#include "support/build_paths.h"

namespace {

using pair_set = std::set<std::pair<unsigned, unsigned>>;

// A failed open is reported but does not stop the test: readAll on the unopened file gives empty
// text, so the comparisons that follow fail too.
QString read_text(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

// A pair seen twice counts once, and text that does not fit the pattern is skipped, so callers
// count lines separately.
pair_set pairs_in(const QString& text, const QString& pattern)
{
    pair_set found;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        found.emplace(m.captured(1).toUInt(nullptr, 16), m.captured(2).toUInt(nullptr, 16));
    }
    return found;
}

pair_set link_units()
{
    pair_set units;
    for (const auto& u : devicelink::accepted_units) {
        units.emplace(u.vendor, u.product);
    }
    return units;
}

// The link, the udev rule and the software centre's hardware match all come
// from one list; a unit missing from any of them would be a unit that works
// only as root, or is never offered the tools.
TEST(accepted_units, list_link_udev_rule_and_metainfo_agree)
{
    // (?m) lets ^ and $ match at each line, so only a line holding just two four-digit hex ids
    // counts, such as "17A7 0001".
    const pair_set listed = pairs_in(read_text(testing_support::source_path("devicelink/accepted_units.list")),
                                     "(?m)^([0-9A-Fa-f]{4})\\s+([0-9A-Fa-f]{4})\\s*$");
    EXPECT_EQ(listed, (pair_set{{0x17A7, 0x0001}, {0x17A7, 0x0002}, {0x04D8, 0x0000}}));
    EXPECT_EQ(link_units(), listed);
    for (const auto& [vendor, product] : listed) {
        EXPECT_TRUE(devicelink::accepted(static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(product)));
    }

    const QString rule = read_text(testing_support::binary_path("packaging/60-zova3.rules"));
    EXPECT_EQ(pairs_in(rule,
                       "KERNEL==\"hidraw\\*\", ATTRS\\{idVendor\\}==\"([0-9a-f]{4})\", "
                       "ATTRS\\{idProduct\\}==\"([0-9a-f]{4})\", TAG\\+=\"uaccess\""),
              listed);
    // Counting every uaccess tag catches rule lines the pattern skips, such as ones with uppercase
    // ids, and duplicates the set merges.
    EXPECT_EQ(rule.count("TAG+=\"uaccess\""), static_cast<qsizetype>(listed.size()));

    for (const char* app : {"vsadjust", "vsupdate"}) {
        const QString metainfo = read_text(testing_support::binary_path("packaging/jp.zova3.%1.metainfo.xml").arg(app));
        // Here the hex is uppercase; the count again catches entries the set merges or the pattern
        // misses.
        EXPECT_EQ(pairs_in(metainfo, "<modalias>usb:v([0-9A-F]{4})p([0-9A-F]{4})d\\*</modalias>"), listed) << app;
        EXPECT_EQ(metainfo.count("<modalias>"), static_cast<qsizetype>(listed.size())) << app;
    }
}

}  // namespace
