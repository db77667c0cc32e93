/*
 * Defines zova3-sim's command line. add_options registers the general options, then the flash,
 * timing and picture ones; apply_options reads them into the unit in a fixed order, stopping at
 * the first bad value with error set, and returns the socket path. option_number is the reader all
 * of them share: an option that is absent leaves its field as it was, so the value a field already
 * holds is its default.
 */
#include "sim/options.h"

#include <cstdio>

#include "numbers/number.h"
#include "sim/flash_options.h"
#include "sim/picture_options.h"
#include "sim/server.h"
#include "sim/timing_options.h"

namespace sim {

// Returns true without touching out when the option is absent; on a bad value it sets error and
// also leaves out alone. With max 0xFFFF, "--vendor 70000" fails and the message gives the range 0
// to 65535.
bool option_number(const QCommandLineParser& parser, const QString& name, std::uint32_t max, std::uint32_t& out,
                   QString& error)
{
    if (!parser.isSet(name)) {
        return true;
    }
    const QString text = parser.value(name);
    const std::optional<std::uint64_t> v = numbers::read(text.toStdString(), {.max = max, .c_library = true});
    if (!v) {
        // The range is said too: a number that is merely too big is no typing mistake.
        error = QString("bad value for --%1: %2 (a number from 0 to %3)").arg(name, text).arg(max);
        return false;
    }
    out = static_cast<std::uint32_t>(*v);
    return true;
}

namespace {

bool number16(const QCommandLineParser& parser, const QString& name, std::uint16_t& out, QString& error)
{
    // Starting from out keeps the unit's default when the option is absent, since option_number
    // then writes nothing.
    std::uint32_t v = out;
    if (!option_number(parser, name, 0xFFFF, v, error)) {
        return false;
    }
    // The value is at most 0xFFFF here, so the cast cannot cut it.
    out = static_cast<std::uint16_t>(v);
    return true;
}

}  // namespace

void add_options(QCommandLineParser& parser)
{
    parser.addOptions({
        {"socket", "Socket path (default: zova3-sim.sock in the virtual-unit directory).", "path"},
        {"gadget",
         "Serve behind a USB HID gadget function instead of a socket: its node (/dev/hidgN, made by "
         "scripts/gadget.sh).",
         "node"},
        {"vendor", "USB vendor identifier (default 0x17A7).", "id"},
        {"product", "USB product identifier (default 0x0001).", "id"},
        {"unit-version", "Version number the unit reports (default 0x0111).", "n"},
        {"input-length", "Input report length, report ID included (default 65).", "bytes"},
        {"output-length", "Output report length, report ID included (default 65).", "bytes"},
        {"silent", "Greet, then never answer a frame."},
        {"link-pace",
         "One report per millisecond in each direction, as a full-speed USB link; the flash takes "
         "the time a real one does."},
        {"trace", "Print every frame, decoded by command name."},
        {"replay",
         "Be the unit a trace was recorded from (zova3 --record, ZOVA3_RECORD): its identity, its "
         "replies at their delays; stop at the first output report that differs.",
         "file"},
        {"replay-fast", "With --replay: answer at once instead of after the recorded delays."},
        {"stop-after", "Stop answering after this many frames (the unit unplugged).", "frames"},
        {"drop-every", "Drop every n-th reply.", "n"},
        {"stop-after-replies", "Stop answering after this many replies, even in the middle of a picture line.",
         "replies"},
    });
    // Registered after the general ones, so they follow them in --help.
    add_flash_options(parser);
    add_timing_options(parser);
    add_picture_options(parser);
}

std::string apply_options(const QCommandLineParser& parser, unit& u, QString& error)
{
    // The chain stops at the first failure: later options go unread, while fields already set stay
    // set. apply_flash_options may load the flash file, so a bad value further on still leaves
    // that work done.
    if (!number16(parser, "vendor", u.opt.vendor, error) || !number16(parser, "product", u.opt.product, error) ||
        !number16(parser, "unit-version", u.opt.version, error) ||
        !number16(parser, "input-length", u.opt.input_length, error) ||
        !number16(parser, "output-length", u.opt.output_length, error) ||
        !option_number(parser, "stop-after", 0xFFFFFFFF, u.opt.stop_after_frames, error) ||
        !option_number(parser, "drop-every", 0xFFFFFFFF, u.opt.drop_every_nth_reply, error) ||
        !option_number(parser, "stop-after-replies", 0xFFFFFFFF, u.opt.stop_after_replies, error) ||
        !apply_flash_options(parser, u, error) || !apply_timing_options(parser, u, error) ||
        !apply_picture_options(parser, u, error)) {
        return {};
    }
    // These flags are set only after the numbers; apply_flash_options reads --link-pace from the
    // parser itself because opt.link_pace is not set yet when it runs.
    u.opt.silent = parser.isSet("silent");
    u.opt.link_pace = parser.isSet("link-pace");
    if (parser.isSet("trace")) {
        // Each line is flushed so that traced frames show as they pass even when stdout is a pipe.
        u.trace = [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        };
    }
    return parser.isSet("socket") ? parser.value("socket").toStdString() : default_socket_path();
}

// main calls this once serving has ended; the replay path does not call it.
void finish(unit& u)
{
    finish_flash(u);
}

}  // namespace sim
