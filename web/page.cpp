// What the browser page asks of the cores: the start-up check, the timing
// session, the remote's keys, the update package and the session's trace. Each entry point runs one
// operation to its end; the page calls them one at a time (a call that waits
// yields to the browser, and no second one may start meanwhile).
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/tick_clock.h"
#include "devicelink/trace/json_writer.h"
#include "devicelink/trace/recording_platform.h"
#include "flash/flash.h"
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

const char* fault_name(package::package_fault fault)
{
    switch (fault) {
    case package::package_fault::none:
        return "none";
    case package::package_fault::missing:
        return "missing";
    case package::package_fault::not_regular:
        return "not_regular";
    case package::package_fault::too_large:
        return "too_large";
    case package::package_fault::unreadable:
        return "unreadable";
    case package::package_fault::not_text:
        return "not_text";
    case package::package_fault::unterminated_quote:
        return "unterminated_quote";
    case package::package_fault::nothing_to_write:
        return "nothing_to_write";
    }
    return "unreadable";
}

const char* file_fault_name(flash::file_fault fault)
{
    switch (fault) {
    case flash::file_fault::none:
        return "none";
    case flash::file_fault::missing:
        return "missing";
    case flash::file_fault::not_regular:
        return "not_regular";
    case flash::file_fault::too_large:
        return "too_large";
    case flash::file_fault::empty:
        return "empty";
    case flash::file_fault::malformed:
        return "malformed";
    case flash::file_fault::changed:
        return "changed";
    case flash::file_fault::unreadable:
        break;
    }
    return "unreadable";
}

const char* refusal_name(package::entry_refusal refusal)
{
    switch (refusal) {
    case package::entry_refusal::outside_folder:
        return "outside_folder";
    case package::entry_refusal::bad_address:
        return "bad_address";
    case package::entry_refusal::unknown_kind:
        return "unknown_kind";
    case package::entry_refusal::incomplete:
        break;
    }
    return "incomplete";
}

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
class page_reporter final : public package::package_reporter {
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
        json += ",\"failure\":\"";
        json += failure_name(result.kind);
        json += "\",\"cause\":\"";
        json += file_fault_name(result.cause);
        json += "\"}";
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
// parameters, the remote's keys, the accepted units, the page's own texts and
// where the trace is written.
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
    json += "}";
    return json.c_str();
}

// The start-up check: 1 when the unit answered the presence query, 0 when no
// unit was found or it did not answer. No unit means no frame and no pause.
EMSCRIPTEN_KEEPALIVE int web_connect()
{
    return devicelink::unit_answers() ? 1 : 0;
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
// the page to find among the files the owner gave: {"fault", "names"}.
EMSCRIPTEN_KEEPALIVE const char* web_update_names(const char* path)
{
    static std::string json;
    const package::package_contents p = package::read_package(path);
    json = "{\"fault\":\"";
    json += fault_name(p.fault);
    json += "\",\"names\":[";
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
// do; the plan is kept for web_update_run. The plan as JSON: the package's
// fault, the entries that write with their flash ranges, sizes and time on
// a full-speed link, and the first entry that would fail.
EMSCRIPTEN_KEEPALIVE const char* web_update_check(const char* path)
{
    static std::string json;
    checked_plan = package::check_package(path);
    json = "{\"fault\":\"";
    json += fault_name(checked_plan.fault);
    json += "\",\"entries\":[";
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
        json += ",\"refusal\":";
        json += f.refusal ? std::string("\"") + refusal_name(*f.refusal) + "\"" : std::string("null");
        json += ",\"cause\":\"";
        json += file_fault_name(f.cause);
        json += "\"}";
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
    page_reporter reporter;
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
