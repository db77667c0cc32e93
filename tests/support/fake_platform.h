// A scripted HID platform: a list of interfaces with fixed attributes, and a
// log of every call the device link makes.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "devicelink/hid_platform.h"
#include "devicelink/link.h"
#include "support/link_session.h"

namespace testing_support {

// One scripted interface; its flags decide what identify, open and open_for_reading return for its
// path.
struct fake_interface {
    std::string path;
    devicelink::hid_attributes attributes;
    devicelink::report_lengths lengths{65, 65};
    bool openable = true;
    bool denied = false;      // open refused by access rules
    // Without this flag, identify returns nothing, so the link has to open the interface to learn
    // its identity.
    bool identified = false;  // the system names vendor, product and lengths without an open
    // Governs open_for_reading in the same way that openable governs open.
    bool second_open_works = true;
    std::deque<std::vector<std::uint8_t>> replies;  // input reports waiting now
    // Each write moves the front answer into replies, so a request's reply only becomes readable
    // after the request is written.
    std::deque<std::vector<std::uint8_t>> answers;  // one becomes waiting after each write
};

class fake_platform final : public devicelink::hid_platform {
public:
    std::vector<fake_interface> interfaces;
    // Calls are logged in the order made, so a test can check the link's sequence of calls.
    std::vector<std::string> events;  // "list", "open <path>", "close <path>", ...
    std::vector<std::vector<std::uint8_t>> written;
    // Opens minus closes, which lets a test see whether anything is left open.
    int open_handles = 0;

    // The returned reference is valid only until the next add, since emplace_back may reallocate.
    fake_interface& add(const std::string& path, devicelink::hid_attributes attributes,
                        devicelink::report_lengths lengths = {65, 65})
    {
        fake_interface& i = interfaces.emplace_back();
        i.path = path;
        i.attributes = attributes;
        i.lengths = lengths;
        return i;
    }

    // Every path is listed in the order added, including denied or unopenable ones.
    std::vector<std::string> list_interfaces() override
    {
        events.push_back("list");
        std::vector<std::string> paths;
        for (const auto& i : interfaces) {
            paths.push_back(i.path);
        }
        return paths;
    }
    // The first matching identified entry wins; the identity's third member is left empty.
    std::optional<devicelink::interface_identity> identify(const std::string& path) override
    {
        for (const auto& i : interfaces) {
            if (i.path == path && i.identified) {
                return devicelink::interface_identity{i.attributes, i.lengths, {}};
            }
        }
        return std::nullopt;
    }
    int open(const std::string& path) override { return open_impl(path, false); }
    int open_for_reading(const std::string& path) override { return open_impl(path, true); }
    // Always succeeds for a known handle; an unknown one throws from map::at in find.
    bool get_attributes(int h, devicelink::hid_attributes& out) override
    {
        out = find(h)->attributes;
        return true;
    }
    bool get_report_lengths(int h, devicelink::report_lengths& out) override
    {
        out = find(h)->lengths;
        return true;
    }
    bool write(int h, std::span<const std::uint8_t> report) override
    {
        auto* i = find(h);
        events.push_back("write " + i->path);
        written.emplace_back(report.begin(), report.end());
        if (!i->answers.empty()) {
            i->replies.push_back(i->answers.front());
            i->answers.pop_front();
        }
        return true;
    }
    // The timeout is ignored: an empty queue returns 0 at once. The reply's full length is
    // returned even when only the start of it fit in the buffer.
    int read(int h, std::span<std::uint8_t> buffer, int) override
    {
        auto* i = find(h);
        events.push_back("read " + i->path);
        if (i->replies.empty()) {
            return 0;
        }
        const auto r = i->replies.front();
        i->replies.pop_front();
        std::copy_n(r.begin(), std::min(r.size(), buffer.size()), buffer.begin());
        return static_cast<int>(r.size());
    }
    // Only replies already waiting are dropped; answers still queued come back on later writes.
    void discard_pending(int h) override
    {
        auto* i = find(h);
        events.push_back("discard " + i->path);
        i->replies.clear();
    }
    void close(int h) override
    {
        // The path is looked up before the handle is erased, so it can still be logged.
        events.push_back("close " + find(h)->path);
        handles.erase(h);
        --open_handles;
    }

private:
    // Entries are scanned in order: a matching denied entry returns open_denied before openable is
    // looked at, and -1 means no matching entry would open. Handles start at 0 and are never
    // reused.
    int open_impl(const std::string& path, bool second)
    {
        events.push_back((second ? "open-read " : "open ") + path);
        for (std::size_t k = 0; k < interfaces.size(); ++k) {
            auto& i = interfaces[k];
            if (i.path == path && i.denied) {
                return devicelink::open_denied;
            }
            if (i.path == path && (second ? i.second_open_works : i.openable)) {
                handles[next] = k;
                ++open_handles;
                return next++;
            }
        }
        return -1;
    }
    fake_interface* find(int h) { return &interfaces.at(handles.at(h)); }
    std::map<int, std::size_t> handles;
    int next = 0;
};

// The device link wired to a fresh fake_platform for each test.
class fake_platform_test : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so every test starts with an empty platform, empty
    // logs and a handle count of zero.
    void SetUp() override { attach_link(platform); }
    // Every call the link makes is checked against the script, so teardown
    // closes nothing behind the test's back.
    void TearDown() override { detach_link(on_detach::leave_handles); }
    fake_platform platform;
};

}  // namespace testing_support
