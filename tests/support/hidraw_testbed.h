// Mocked hidraw nodes: a umockdev testbed with HID devices in sysfs and
// /dev/hidraw<N> nodes whose ioctls and writes are answered by virtual units.
// Programs using it run under umockdev-wrapper.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/unit.h"

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;

namespace testing_support {

// A vendor-defined device with one 64-byte input and one 64-byte output
// report and no report IDs.
std::vector<std::uint8_t> plain_unit_descriptor();
// The same reports, numbered with report ID 1.
std::vector<std::uint8_t> numbered_unit_descriptor();
// A boot keyboard: an 8-byte input report and a 1-byte LED output report.
std::vector<std::uint8_t> keyboard_descriptor();

class hidraw_testbed {
public:
    hidraw_testbed();
    ~hidraw_testbed();
    hidraw_testbed(const hidraw_testbed&) = delete;
    hidraw_testbed& operator=(const hidraw_testbed&) = delete;

    // Adds a HID device with its hidraw<number> node. A node with a unit answers
    // its output reports; one without takes writes and never answers.
    void add_node(int number, std::uint16_t vendor, std::uint16_t product, std::vector<std::uint8_t> descriptor,
                  sim::unit* unit = nullptr);
    // Pulls the device: it leaves sysfs, open files on its node see a hang-up,
    // and every further call on them fails with ENODEV, as the kernel does.
    void unplug(int number);
    // Pulls the device in the middle of a write to its node, once the unit has
    // taken that report and `now` says so (asked after every report). The
    // write itself still succeeds; what follows finds the node gone.
    void unplug_when(int number, std::function<bool(const sim::unit&)> now);
    // The node refuses to be opened by this process (its sysfs stays readable).
    void deny(int number);
    // Gives back the access deny() took.
    void allow();

    std::string node_path(int number) const { return "/dev/hidraw" + std::to_string(number); }
    // Nodes opened so far, in order (one entry per open).
    std::vector<std::string> opened() const;
    // Output reports written to a node, whole.
    std::vector<std::vector<std::uint8_t>> written(int number) const;

    struct node;
    // For the node handlers, which run on umockdev's worker thread.
    std::mutex& mutex_for_nodes();
    void note_open(const std::string& devnode);

private:
    void set_node_mode(int number, unsigned mode);

    UMockdevTestbed* testbed_ = nullptr;
    std::map<int, std::unique_ptr<node>> nodes_;
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
    bool denying_ = false;
    std::vector<int> denied_;
};

}  // namespace testing_support
