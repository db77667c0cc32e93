// What the browser page asks of the cores: the start-up check, the timing
// session, the remote's keys and the session's trace. Each entry point runs one
// operation to its end; the page calls them one at a time (a call that waits
// yields to the browser, and no second one may start meanwhile).
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/tick_clock.h"
#include "devicelink/trace/json_writer.h"
#include "devicelink/trace/recording_platform.h"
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

}  // namespace

extern "C" {

// Sets the link up once, before anything is sent: every exchange of the
// session goes through the recorder into the trace.
EMSCRIPTEN_KEEPALIVE void web_start()
{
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

// Writes what the trace holds so far, before the page hands it out.
EMSCRIPTEN_KEEPALIVE void web_trace_flush()
{
    if (recorder) {
        recorder->flush();
    }
}

}  // extern "C"
