// The program's side of a virtual unit's socket: a unit that greets with any
// message and then sends any reports. The device link finds the unit (or
// refuses it by its greeting), sends its presence query and reads every
// report that came. The input is a sequence of messages (see reports.h), the
// first of them the greeting.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/transport/socket_platform.h"
#include "devicelink/transport/virtual_units.h"
#include "fuzz/reports.h"

namespace {

int listener = -1;
devicelink::socket_platform* platform = nullptr;

void fail(const char* what)
{
    std::perror(what);
    std::abort();
}

// A unit socket in a private runtime directory, where discovery looks.
void set_up()
{
    std::string root = "/tmp/zova-fuzz-XXXXXX";
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
        root = std::string(tmp) + "/zova-fuzz-XXXXXX";
    }
    if (::mkdtemp(root.data()) == nullptr) {
        fail("mkdtemp");
    }
    ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    const std::string folder = devicelink::virtual_unit_directory();
    if (::mkdir(folder.c_str(), 0700) != 0) {
        fail("mkdir");
    }
    sockaddr_un address{};
    listener = devicelink::seqpacket_socket(folder + "/fuzz.sock", address);
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 4) != 0) {
        fail("unit socket");
    }
    static devicelink::socket_platform the_platform;
    platform = &the_platform;
    devicelink::set_platform(platform);
}

// The unit: takes the connection and greets; answers the program's first
// frame with the other messages (a program drops what came before its frame),
// and hangs up when the program has.
void serve(const std::vector<std::span<const std::uint8_t>>& messages)
{
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) {
        return;
    }
    std::array<std::uint8_t, 256> frame{};
    bool sending = ::send(fd, messages[0].data(), messages[0].size(), MSG_NOSIGNAL) >= 0 &&
                   ::recv(fd, frame.data(), frame.size(), 0) > 0;
    for (std::size_t i = 1; sending && i < messages.size(); ++i) {
        sending = ::send(fd, messages[i].data(), messages[i].size(), MSG_NOSIGNAL) >= 0;
    }
    while (sending && ::recv(fd, frame.data(), frame.size(), 0) > 0) {
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (listener < 0) {
        set_up();
    }
    std::vector<std::span<const std::uint8_t>> messages = fuzzing::split_reports({data, size});
    if (messages.empty()) {
        messages.emplace_back();  // an empty greeting: the unit hangs up at once
    }
    std::thread unit(serve, std::cref(messages));
    const bool found = devicelink::find_device();
    const auto greeting = devicelink::decode_greeting(messages.front());
    if (found && !greeting) {
        std::abort();  // a unit taken without a greeting
    }
    if (found) {
        if (devicelink::input_report.size() != devicelink::input_report_length ||
            devicelink::input_report_length != greeting->input_length) {
            std::abort();
        }
        devicelink::write_report({devicelink::code_presence_query, 0, 0, 0, 0, 0, 0, 0});
        for (std::size_t i = 1; i < messages.size() && devicelink::device_detected; ++i) {
            devicelink::read_report_within(100);
        }
    }
    devicelink::close_handles();
    devicelink::reset_for_tests();
    unit.join();
    return 0;
}
