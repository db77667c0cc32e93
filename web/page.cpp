// What the browser page asks of the cores: the start-up check, the timing
// session, the remote's keys, the capture, the command-file load, the input
// picture's size, the update package and the session's trace. Each entry point runs one
// operation to its end; the page calls them one at a time (a call that waits
// yields to the browser, and no second one may start meanwhile).
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "capture/bmp.h"
#include "capture/capture.h"
#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/tick_clock.h"
#include "devicelink/trace/json_writer.h"
#include "devicelink/trace/recording_platform.h"
#include "flash/command_file.h"
#include "flash/flash.h"
#include "package/causes.h"
#include "package/package.h"
#include "package/run.h"
#include "package/shift_jis.h"
#include "remote/keys.h"
#include "timing/session.h"
#include "timing/timing.h"
#include "web/browser_pump.h"
#include "web/page_texts.h"
#include "web/webhid_platform.h"
#include "zova_version.h"

namespace {

constexpr const char* trace_path = "/zova3-session.jsonl";
// The page's files in the module's memory file system: the command file the
// owner chose, as the load reads it, and the bitmap the capture's writer makes.
constexpr const char* command_file_path = "/command-file.bin";
constexpr const char* capture_bmp_path = "/capture.bmp";

web::webhid_platform webhid;
web::browser_pump pump;
std::unique_ptr<devicelink::recording_platform> recorder;

// What an entry point returns when the unit went away during its operation.
constexpr int lost = -1;

// A session step's result as the page takes it: lost when the unit went away.
int result_code(timing::session_result r, int otherwise)
{
    return r == timing::session_result::lost_unit ? lost : otherwise;
}

using devicelink::trace::append_json_string;

// clang-format off
// What the page draws while a read-out runs: the picture's size once it is
// accepted, then each line as it arrives (blue, green, red per pixel). The
// line's answer is the page's: 0 ends the read-out after that line.
EM_JS(void, capture_accepted_js, (int width, int height), {
    Module.capture_hooks.accepted(width, height);
});
EM_JS(int, capture_line_js, (int y, const std::uint8_t* row, int width), {
    return Module.capture_hooks.line(y, HEAPU8.subarray(row, row + width * 3)) ? 1 : 0;
});
// Where a download has got to: a stage (0 to 3), a frame's offset (4) or the
// bytes on their way (5, of b).
EM_JS(void, flash_event_js, (int what, double a, double b), {
    Module.flash_hooks.event(what, a, b);
});
// clang-format on

// The command-file load's report to the page, as it goes.
class command_file_reporter final : public flash::reporter {
public:
    void stage(flash::stage reached, const std::string& /*path*/) override
    {
        flash_event_js(static_cast<int>(reached), 0, 0);
    }
    void frame(std::uint32_t n) override { flash_event_js(4, n, 0); }
    void progress(std::uint32_t n, std::uint32_t length) override { flash_event_js(5, n, length); }
    // Asked after every frame; the page draws at most once a display frame
    // anyway, so its turn comes no more often than that.
    void pump() override
    {
        const double now = emscripten_get_now();
        if (now - last_turn_ms_ >= turn_interval_ms) {
            last_turn_ms_ = now;
            devicelink::pump_events();
        }
    }

private:
    static constexpr double turn_interval_ms = 16;
    double last_turn_ms_ = 0;
};
// The outcome of the last load, for the page's verification line.
flash::outcome last_load;

// The capture's ends as the page takes them.
enum capture_code : int {
    capture_complete = 0,
    capture_stopped = 1,
    capture_rejected = 2,
    capture_not_ready = 3,
    capture_no_answer = 4,
};

// The input picture the unit reported when last asked.
capture::picture_info last_info;

// clang-format off
// The browser's Shift-JIS decoder, as strict as ICU's: a byte that is no
// Shift-JIS refuses the text, and a lead byte cut off by the end waits for a
// next byte that never comes (stream), as ICU's unflushed converter does.
EM_JS(char*, browser_shift_jis, (const char* bytes, int length, int* out_length), {
    let text;
    try {
        text = new TextDecoder('shift_jis', { fatal: true }).decode(HEAPU8.slice(bytes, bytes + length), { stream: true });
    } catch {
        return 0;
    }
    const utf8 = new TextEncoder().encode(text);
    const out = _malloc(utf8.length + 1);
    HEAPU8.set(utf8, out);
    HEAP32[out_length >> 2] = utf8.length;
    return out;
});

// What the update tells the page as it goes: one JSON object each time.
EM_JS(void, tell_update, (const char* json), {
    if (Module.on_update) Module.on_update(JSON.parse(UTF8ToString(json)));
});
// clang-format on

std::optional<std::string> shift_jis_in_browser(std::string_view bytes)
{
    int length = 0;
    char* text = browser_shift_jis(bytes.data(), static_cast<int>(bytes.size()), &length);
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string out(text, static_cast<std::size_t>(length));
    std::free(text);
    return out;
}

// The package the page checked last, and what its run did.
package::package_plan checked_plan;
package::package_outcome last_outcome;
bool microcontroller_image = false;

const char* failure_name(flash::failure kind)
{
    switch (kind) {
    case flash::failure::none:
        return "none";
    case flash::failure::file:
        return "file";
    case flash::failure::lost_unit:
        return "lost_unit";
    case flash::failure::not_ready:
        return "not_ready";
    case flash::failure::mismatch:
        break;
    }
    return "mismatch";
}

void append_entry(std::string& json, const package::entry& e)
{
    json += "\"kind\":";
    append_json_string(json, e.kind);
    json += ",\"name\":";
    append_json_string(json, e.name);
    json += ",\"address\":";
    append_json_string(json, e.address);
}

void append_number(std::string& json, const char* name, std::uint64_t value)
{
    json += ",\"";
    json += name;
    json += "\":" + std::to_string(value);
}

// The update's side of the page: each entry as it starts, the flash
// procedures' progress and each entry's sums, told as they come.
class update_reporter final : public package::package_reporter {
public:
    void entry_started(const package::entry& e) override
    {
        std::string json = "{\"event\":\"entry\",";
        append_entry(json, e);
        json += "}";
        tell_update(json.c_str());
    }
    void progress(std::uint32_t n, std::uint32_t length) override
    {
        std::string json = "{\"event\":\"progress\"";
        append_number(json, "done", n);
        append_number(json, "length", length);
        json += "}";
        tell_update(json.c_str());
    }
    void finished(const flash::outcome& result) override
    {
        std::string json = "{\"event\":\"finished\",\"ok\":";
        json += result.ok ? "true" : "false";
        append_number(json, "unit_sum", result.unit_sum);
        append_number(json, "file_sum", result.file_sum);
        json += "}";
        tell_update(json.c_str());
    }
    void microcontroller_image_written() override { microcontroller_image = true; }
};

}  // namespace

extern "C" {

// Sets the link up once, before anything is sent: every exchange of the
// session goes through the recorder into the trace.
EMSCRIPTEN_KEEPALIVE void web_start()
{
    package::set_shift_jis_decoder(shift_jis_in_browser);
    devicelink::set_event_pump(&pump);
    devicelink::set_recording_program("zova3-web", ZOVA_VERSION);
    recorder = std::make_unique<devicelink::recording_platform>(webhid, trace_path);
    devicelink::set_platform(recorder->active() ? static_cast<devicelink::hid_platform*>(recorder.get()) : &webhid);
}

// The tables the page is drawn from, as one JSON document: the timing
// parameters, the remote's keys, the accepted units, the page's own texts,
// where the trace is written and the project's version.
EMSCRIPTEN_KEEPALIVE const char* web_tables()
{
    static std::string json;
    if (!json.empty()) {
        return json.c_str();
    }
    json = "{\"parameters\":[";
    for (const timing::timing_parameter& p : timing::timing_parameters) {
        json += &p == timing::timing_parameters.data() ? "{\"name\":" : ",{\"name\":";
        append_json_string(json, p.name);
        json += ",\"label\":";
        append_json_string(json, p.label);
        json += ",\"maximum\":" + std::to_string(timing::timing_maximum(p));
        json += ",\"group\":" + std::to_string(p.group) + "}";
    }
    // The window's groups, and the rows in reading order.
    json += "],\"groups\":[";
    for (const timing::timing_group& g : timing::timing_groups) {
        json += &g == timing::timing_groups.data() ? "" : ",";
        append_json_string(json, g.caption);
    }
    json += "],\"reading_order\":[";
    for (const std::size_t i : timing::timing_reading_order()) {
        json += (json.back() == '[' ? "" : ",") + std::to_string(i);
    }
    json += "],\"keys\":[";
    for (const remote::remote_key& k : remote::remote_keys) {
        json += &k == remote::remote_keys.data() ? "{\"name\":" : ",{\"name\":";
        append_json_string(json, k.name);
        json += ",\"code\":" + std::to_string(k.code) + ",\"face\":";
        append_json_string(json, k.face);
        json += "}";
    }
    json += "],\"units\":[";
    for (const devicelink::accepted_unit& u : devicelink::accepted_units) {
        json += &u == devicelink::accepted_units.data() ? "{" : ",{";
        json += "\"vendor\":" + std::to_string(u.vendor) + ",\"product\":" + std::to_string(u.product) + "}";
    }
    json += "],\"texts\":{";
    for (const web::page_text& t : web::page_texts) {
        if (&t != web::page_texts.data()) {
            json += ',';
        }
        append_json_string(json, t.id);
        json += ':';
        append_json_string(json, t.text);
    }
    json += "},\"trace\":";
    append_json_string(json, trace_path);
    json += ",\"command_file\":";
    append_json_string(json, command_file_path);
    json += ",\"capture_bmp\":";
    append_json_string(json, capture_bmp_path);
    json += ",\"file_length_limit\":" + std::to_string(flash::file_length_limit);
    json += ",\"version\":";
    append_json_string(json, ZOVA_VERSION);
    json += "}";
    return json.c_str();
}

// The start-up check: 1 when the unit answered the presence query; otherwise
// why not, for the page's words: 0 no unit, 2 a unit the system would not
// open, 3 a unit that did not answer. No unit means no frame and no pause.
EMSCRIPTEN_KEEPALIVE int web_connect()
{
    if (!devicelink::find_device()) {
        return devicelink::denied_path().empty() ? 0 : 2;
    }
    return devicelink::presence_answered() ? 1 : 3;
}

// Opening the timing window: enters timing access and reads the area. 0 when
// done, lost when the unit went away.
EMSCRIPTEN_KEEPALIVE int web_timing_open()
{
    return result_code(timing::open_timing_session(timing::answer_check::none), 0);
}

// Closing the timing window: leaves timing access.
EMSCRIPTEN_KEEPALIVE void web_timing_close()
{
    timing::close_timing_session();
}

// The value the control of a parameter shows; above its maximum when the unit
// holds more than the control can take.
EMSCRIPTEN_KEEPALIVE int web_timing_value(int parameter)
{
    return timing::timing_value(timing::timing_parameters[static_cast<std::size_t>(parameter)]);
}

// A control's change: 1 when the block went out and was applied, 0 when the
// table held the value already, lost when the unit went away with it (the
// table then keeps what the unit last received).
EMSCRIPTEN_KEEPALIVE int web_timing_set(int parameter, int value)
{
    const timing::session_result r = timing::change_timing_value(static_cast<std::size_t>(parameter), value);
    return result_code(r, r == timing::session_result::done ? 1 : 0);
}

// The data load of a chosen file's bytes: 0 when done, 1 when the file was
// refused (nothing changed, nothing sent), lost when the unit went away.
// The controls are refreshed by the page from the table before the apply,
// which it asks for with web_timing_apply.
EMSCRIPTEN_KEEPALIVE int web_timing_load(const std::uint8_t* bytes, int length)
{
    const timing::timing_file file = timing::timing_file_from_bytes(std::span(bytes, static_cast<std::size_t>(length)));
    const timing::session_result r = timing::send_timing_data(&file);
    return result_code(r, r == timing::session_result::refused ? 1 : 0);
}

// The load's last frame: the unit applies the blocks.
EMSCRIPTEN_KEEPALIVE int web_timing_apply()
{
    return result_code(timing::apply_timing_data(), 0);
}

// What a save writes: the whole table, as a timing data file holds it.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_timing_file_content()
{
    return timing::timing_file_content().data();
}

EMSCRIPTEN_KEEPALIVE int web_timing_file_size()
{
    return static_cast<int>(timing::timing_file_content().size());
}

// One key of the remote: 0 when sent, lost when the unit went away.
EMSCRIPTEN_KEEPALIVE int web_key(int code)
{
    const devicelink::loss_watch watch;
    remote::send_key(static_cast<std::uint8_t>(code));
    return watch.lost() ? lost : 0;
}

// The capture: the window's check that the unit can capture, then the
// read-out, each line handed to the page as it arrives. The unit is given a
// live picture back, as after a freshly opened window's capture. Returns a
// capture_code, or lost when the unit went away (the lines before are kept).
EMSCRIPTEN_KEEPALIVE int web_capture()
{
    const devicelink::loss_watch watch;
    const bool ready = capture::capture_ready();
    if (watch.lost()) {
        return lost;
    }
    if (!ready) {
        return capture_not_ready;
    }
    capture::capture_hooks hooks;
    hooks.accepted = [] { capture_accepted_js(capture::picture_width, capture::picture_height); };
    hooks.line_done = [](std::int32_t y) {
        const std::uint8_t* row =
            capture::pixel_store.data() + static_cast<std::size_t>(capture::picture_width) * 3 * y;
        return capture_line_js(y, row, capture::picture_width) != 0;
    };
    switch (capture::read_out(hooks)) {
    case capture::capture_end::complete:
        return capture_complete;
    case capture::capture_end::stopped:
        return capture_stopped;
    case capture::capture_end::rejected:
        return capture_rejected;
    case capture::capture_end::no_answer:
        return capture_no_answer;
    case capture::capture_end::lost_unit:
        break;
    }
    return lost;
}

// The last accepted picture as the capture window saves it, written by the
// same writer into the module's file system (tables' capture_bmp), from where
// the page hands it out. 1 when written, 0 when no picture was accepted yet.
EMSCRIPTEN_KEEPALIVE int web_capture_bmp()
{
    return capture::write_bmp(capture_bmp_path, capture::pixel_store, capture::store_width, capture::store_height) ? 1
                                                                                                                   : 0;
}

// Asks the unit for its input picture: 1 when it reports one, 0 when it
// reports no signal, lost when it went away.
EMSCRIPTEN_KEEPALIVE int web_picture_info()
{
    const devicelink::loss_watch watch;
    last_info = capture::read_picture_info();
    if (watch.lost()) {
        return lost;
    }
    return last_info.signal ? 1 : 0;
}

// The counts of that picture, as the unit reports them (pixels less 7, lines less 10).
EMSCRIPTEN_KEEPALIVE int web_picture_h()
{
    return last_info.h;
}

EMSCRIPTEN_KEEPALIVE int web_picture_v()
{
    return last_info.v;
}

// The chosen command file's bytes into the module's file system, and the
// load's look at them before anything is sent: a flash::command_file_refusal
// (0 when the file may be loaded).
EMSCRIPTEN_KEEPALIVE int web_command_file_check(const std::uint8_t* bytes, int length)
{
    std::FILE* f = std::fopen(command_file_path, "wb");
    if (f == nullptr) {
        return static_cast<int>(flash::command_file_refusal::cannot_open);
    }
    const auto size = static_cast<std::size_t>(length);
    const bool written = std::fwrite(bytes, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) {
        return static_cast<int>(flash::command_file_refusal::cannot_open);
    }
    const flash::command_file_refusal refusal = flash::check_command_file(command_file_path, false).refusal;
    if (refusal != flash::command_file_refusal::none) {
        std::remove(command_file_path);
    }
    return static_cast<int>(refusal);
}

// What vsadjust says of a refusal web_command_file_check returned (its source
// text, for the page to translate); empty when there is nothing to say.
EMSCRIPTEN_KEEPALIVE const char* web_command_file_refusal_text(int refusal)
{
    const char* text = flash::command_file_refusal_text(static_cast<flash::command_file_refusal>(refusal));
    return text != nullptr ? text : "";
}

// The load of the file checked last, at the command-file address, verified
// by the unit's check sum: 0 when the sums agree, 1 when not (or the file
// could not be used), lost when the unit went away.
EMSCRIPTEN_KEEPALIVE int web_command_file_load()
{
    command_file_reporter reporter;
    const devicelink::loss_watch watch;
    last_load = flash::load_command_file(reporter, command_file_path);
    std::remove(command_file_path);
    if (watch.lost() || last_load.kind == flash::failure::lost_unit) {
        return lost;
    }
    return last_load.ok ? 0 : 1;
}

// The outcome of that load: how it failed (a flash::failure), and both sums.
EMSCRIPTEN_KEEPALIVE int web_command_file_failure()
{
    return static_cast<int>(last_load.kind);
}

EMSCRIPTEN_KEEPALIVE int web_command_file_unit_sum()
{
    return last_load.unit_sum;
}

EMSCRIPTEN_KEEPALIVE int web_command_file_file_sum()
{
    return last_load.file_sum;
}

// A package's text as the check reads it, UTF-8; nothing (0) when the check
// refuses it as no text.
EMSCRIPTEN_KEEPALIVE const char* web_package_text(const char* bytes, int length)
{
    static std::string text;
    const std::optional<std::string> checked =
        package::checked_text(std::string_view(bytes, static_cast<std::size_t>(length)));
    if (!checked) {
        return nullptr;
    }
    text = *checked;
    return text.c_str();
}

// The image names of the package at path (in the page's file system), for
// the page to find among the files the owner gave: {"names"}.
EMSCRIPTEN_KEEPALIVE const char* web_update_names(const char* path)
{
    static std::string json;
    const package::package_contents p = package::read_package(path);
    json = "{\"names\":[";
    bool first = true;
    for (const package::entry& e : p.entries) {
        if (package::routine_of(e.kind) == package::routine::none) {
            continue;
        }
        json += first ? "" : ",";
        first = false;
        append_json_string(json, e.name);
    }
    json += "]}";
    return json.c_str();
}

// Checks the package at path whole, its images beside it, as the programs
// do; the plan is kept for web_update_run. The plan as JSON: why the package
// itself is refused (the update window's words, null when it is not), the
// entries that write with their flash ranges, sizes and time on a full-speed
// link, and the first entry that would fail with why.
EMSCRIPTEN_KEEPALIVE const char* web_update_check(const char* path)
{
    static std::string json;
    checked_plan = package::check_package(path);
    json = "{\"refused\":";
    if (checked_plan.fault == package::package_fault::none) {
        json += "null";
    } else {
        append_json_string(json, package::package_cause(checked_plan.fault));
    }
    json += ",\"entries\":[";
    for (const package::planned_entry& p : checked_plan.entries) {
        const package::plan_cost cost = package::cost_of(p);
        json += &p == checked_plan.entries.data() ? "{" : ",{";
        append_entry(json, p.e);
        append_number(json, "position", p.position);
        json += ",\"routine\":\"";
        json += package::routine_name(p.which);
        json += "\"";
        append_number(json, "start", p.address);
        append_number(json, "length", p.length);
        append_number(json, "erased_end", p.erased_end);
        append_number(json, "data_frames", cost.data_frames);
        append_number(json, "milliseconds", cost.milliseconds);
        json += "}";
    }
    json += "]";
    if (checked_plan.failure) {
        const package::entry_failure& f = *checked_plan.failure;
        json += ",\"failure\":{";
        append_entry(json, f.e);
        append_number(json, "position", f.position);
        json += ",\"cause\":";
        append_json_string(json, f.refusal ? package::refusal_cause(*f.refusal) : package::file_cause(f.cause));
        json += "}";
    }
    json += "}";
    return json.c_str();
}

// Runs the plan web_update_check kept: every entry in order, stopping at the
// first that fails; nothing is sent when the check refused the package. How
// it ended as JSON: the result, the entries run, the failed entry's sums,
// whether the microcontroller's program was written, and for a package cut
// inside an entry the entries completed and the one cut.
EMSCRIPTEN_KEEPALIVE const char* web_update_run()
{
    static std::string json;
    microcontroller_image = false;
    update_reporter reporter;
    last_outcome = package::run_plan(checked_plan, reporter);
    const char* results[] = {"done", "entry_failed", "unreadable", "stopped", "refused"};
    json = "{\"result\":\"";
    json += results[static_cast<int>(last_outcome.result)];
    json += "\"";
    append_number(json, "entries_run", last_outcome.entries_run);
    json += ",\"failure\":\"";
    json += failure_name(last_outcome.failed.kind);
    json += "\",\"microcontroller_image\":";
    json += microcontroller_image ? "true" : "false";
    if (const std::optional<package::cut_package> cut = package::cut_of(checked_plan, last_outcome)) {
        json += ",\"completed\":[";
        for (const package::planned_entry& p : cut->completed) {
            json += &p == cut->completed.data() ? "" : ",";
            json += std::to_string(p.position);
        }
        json += "],\"cut\":" + std::to_string(cut->cut.position);
    }
    json += "}";
    return json.c_str();
}

// The microcontroller write's start: the one frame vsupdate's dialog sends.
// 0 when sent, lost when the unit went away.
EMSCRIPTEN_KEEPALIVE int web_mcu_write()
{
    const devicelink::loss_watch watch;
    flash::start_mcu_write();
    return watch.lost() ? lost : 0;
}

// Writes what the trace holds so far, before the page hands it out.
EMSCRIPTEN_KEEPALIVE void web_trace_flush()
{
    if (recorder) {
        recorder->flush();
    }
}

}  // extern "C"
