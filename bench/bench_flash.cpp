// Flash programming against the in-process virtual unit, with no link
// latency: what the program itself costs per data frame, bare and inside the
// programs' real windows (with accessibility on when a screen reader's bridge
// is there, see scripts/bench-accessible.sh), and how long a whole update of
// the example package takes.
//
//   bench_flash [package.z3b]
#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QTemporaryDir>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "adjust/main_window.h"
#include "adjust/windows.h"
#include "desktop/accessibility.h"
#include "desktop/flash_screen.h"
#include "devicelink/forwarding_platform.h"
#include "devicelink/link.h"
#include "devicelink/qt/event_loop.h"
#include "devicelink/tick_clock.h"
#include "files/qt/input_file.h"
#include "flash/flash.h"
#include "sim/inproc_platform.h"
#include "sim/unit.h"
#include "tests/support/build_paths.h"
#include "tests/support/doubles.h"
#include "tests/support/link_session.h"
#include "update/update_window.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Times the data stream on the wire: from write_start to the last data frame.
class timed_platform final : public devicelink::forwarding_platform {
public:
    timed_platform(sim::inproc_platform& inner, sim::unit& u) : forwarding_platform(inner), unit_(u) {}

    bool write(int h, std::span<const std::uint8_t> report) override
    {
        const bool was_data = unit_.data_frames_left > 0;
        if (!was_data && report.size() > 1 && report[1] == 0x01) {
            stream_start = clock_type::now();
            cpu_start = cpu_now();
            sent = 0;
        }
        if (was_data && pace.count() > 0 && ++sent % 16 == 0) {
            // A link that takes one report per period; the program waits for
            // it in steps of 16 reports, so that the waiting itself costs little.
            std::this_thread::sleep_until(stream_start + pace * sent);
        }
        const bool ok = inner().write(h, report);
        if (was_data && unit_.data_frames_left == 0) {
            stream_time += clock_type::now() - stream_start;
            stream_cpu += cpu_now() - cpu_start;
        }
        return ok;
    }
    clock_type::duration stream_time{};
    // Processor time of the whole process over the same stretch.
    std::chrono::nanoseconds stream_cpu{};
    // 0: reports go out as fast as the unit takes them.
    std::chrono::microseconds pace{0};

    static std::chrono::nanoseconds cpu_now()
    {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }

private:
    sim::unit& unit_;
    clock_type::time_point stream_start{};
    std::chrono::nanoseconds cpu_start{};
    std::uint32_t sent = 0;
};

double us(clock_type::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// The virtual unit's own share: the same regions fed to it directly.
double unit_us_per_frame(std::uint32_t frames, int runs)
{
    sim::unit u;
    const std::uint32_t length = frames * 8;
    sim::receive_frame(u, {0x04, 0, 0, 0, 0x10, 0x55, 0xAA, 0x55});  // its memory comes into being here
    const sim::frame start{0x01,
                           0,
                           0,
                           0,
                           0x10,
                           static_cast<std::uint8_t>(length & 0xFF),
                           static_cast<std::uint8_t>((length >> 8) & 0xFF),
                           static_cast<std::uint8_t>(length >> 16)};
    const sim::frame data{1, 2, 3, 4, 5, 6, 7, 8};
    const auto t0 = clock_type::now();
    for (int r = 0; r < runs; ++r) {
        sim::receive_frame(u, start);
        for (std::uint32_t i = 0; i < frames; ++i) {
            sim::receive_frame(u, data);
        }
    }
    return us(clock_type::now() - t0) / (double(frames) * runs);
}

struct unit_on_link {
    sim::unit unit;
    sim::inproc_platform inproc;
    timed_platform timed{inproc, unit};
    unit_on_link()
    {
        inproc.add(unit);
        testing_support::attach_link(timed);
    }
    ~unit_on_link() { testing_support::detach_link(); }
};

void report_stream(const char* what, std::uint32_t frames, int runs, clock_type::duration stream_time)
{
    const double total = us(stream_time) / (double(frames) * runs);
    const double unit_share = unit_us_per_frame(frames, runs);
    std::printf(
        "%-34s %8u frames  %6.2f us/frame on the wire, of which the virtual unit %5.2f: program %6.2f us/frame"
        " (%.1f%% of a 1 ms USB frame)\n",
        what, frames, total, unit_share, total - unit_share, (total - unit_share) / 10.0);
}

// Whether a screen reader's bridge takes the windows' events. Only a platform
// with one turns it on: xcb with an AT-SPI bus (scripts/bench-accessible.sh
// runs this program so); never the offscreen platform, whatever a program
// asks of QAccessible, so the figures say which case they are.
QString accessibility_state()
{
    return QAccessible::isActive() ? QStringLiteral("accessibility on") : QStringLiteral("accessibility off");
}

// The windows as the programs show them (offscreen), each writing 1 MiB from a
// file: vsadjust's command-file load and a one-entry package in vsupdate, and
// vsupdate's HEX image download for comparison.
void real_windows(testing_support::desktop_doubles& doubles, const QString& folder, const QString& image)
{
    QFile::copy(testing_support::source_path("examples/prog.hex"), folder + "/prog.hex");
    const auto package = [&](const QString& name, const QByteArray& text) {
        QFile f(folder + "/" + name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return f.fileName();
    };
    const QString file_package = package("file.z3b", "download,image.bin,&H100000\r\n");
    const QString hex_package = package("hex.z3b", "download_hex,prog.hex,0\r\n");

    const QString a11y = accessibility_state();
    {
        unit_on_link link;
        adjust::Form1 form;
        form.show();
        doubles.dialogs.answers.push_back(image);
        adjust::command_file_load();
        report_stream(qPrintable(QStringLiteral("vsadjust window, 1 MiB load, %1").arg(a11y)),
                      flash::plan_region(flash::command_file_address, flash::file_length_limit).data_frames(), 1,
                      link.timed.stream_time);
        std::printf("%-34s %s\n", "", form.Text1->text().contains("Write OK") ? "verified" : "FAILED");
    }
    for (const auto& [what, chosen, frames] :
         {std::tuple{"vsupdate window, 1 MiB file", file_package,
                     flash::plan_region(0, flash::file_length_limit).data_frames()},
          std::tuple{"vsupdate window, HEX image", hex_package,
                     flash::plan_region(flash::image_address, flash::image_length).data_frames()}}) {
        unit_on_link link;
        update::Form1 form;
        form.show();
        doubles.dialogs.answers.push_back(chosen);
        form.run_update();
        report_stream(qPrintable(QStringLiteral("%1, %2").arg(what, a11y)), frames, 1, link.timed.stream_time);
        std::printf("%-34s %s\n", "", qPrintable(form.Text1->text()));
    }
}

// The same windows on a link that takes one report per millisecond, as a
// full-speed USB interrupt link does: the status line's repaints then spread
// over many frames instead of a few. Processor time of the whole process per
// data frame, beside the bare procedure's on the same link (on a busy machine
// the figures vary by a few microseconds from run to run).
void paced_windows(testing_support::desktop_doubles& doubles, const QString& folder)
{
    constexpr std::uint32_t frames = 4096;
    QFile file(folder + "/paced.bin");
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(QByteArray(frames * 8, '\x5A'));
    file.close();
    QFile package(folder + "/paced.z3b");
    package.open(QIODevice::WriteOnly | QIODevice::Truncate);
    package.write("download,paced.bin,&H100000\r\n");
    package.close();

    double bare_cpu = 0;
    const auto report = [&](const QString& what, const timed_platform& timed, bool ok) {
        const double cpu = std::chrono::duration<double, std::micro>(timed.stream_cpu).count() / frames;
        const QString share = bare_cpu > 0 ? QString::asprintf(", the window's share %6.2f (%.2f%% of a frame)",
                                                               cpu - bare_cpu, (cpu - bare_cpu) / 10.0)
                                           : QStringLiteral(" (the baseline)");
        std::printf("%-58s %5u frames at 1 ms: %6.2f us of processor time per frame%s, %s\n", qPrintable(what), frames,
                    cpu, qPrintable(share), ok ? "verified" : "FAILED");
        return cpu;
    };
    const QString a11y = accessibility_state();
    {
        unit_on_link link;
        link.timed.pace = std::chrono::milliseconds(1);
        flash::reporter bare;
        flash::flash_address = 0x100000;
        const bool ok = flash::download_f(bare, files::encode_path(file.fileName())).ok;
        bare_cpu = 0;
        bare_cpu = report("download_f with no window, " + a11y, link.timed, ok);
    }
    {
        unit_on_link link;
        link.timed.pace = std::chrono::milliseconds(1);
        adjust::Form1 form;
        form.show();
        doubles.dialogs.answers.push_back(file.fileName());
        adjust::command_file_load();
        report("vsadjust window, command-file load, " + a11y, link.timed, form.Text1->text().contains("Write OK"));
    }
    {
        unit_on_link link;
        link.timed.pace = std::chrono::milliseconds(1);
        update::Form1 form;
        form.show();
        doubles.dialogs.answers.push_back(package.fileName());
        form.run_update();
        report("vsupdate window, one-file package, " + a11y, link.timed, form.Text2->text().contains("Write OK"));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    devicelink::use_event_loop();
    desktop::install_accessibility();  // as the programs do
    testing_support::desktop_doubles doubles;
    QLineEdit status;
    QLineEdit result;
    QFrame bar;
    desktop::flash_screen screen{&status, &result, &bar, desktop::flash_texts::update};

    {
        QTemporaryDir dir;
        const QString path = dir.filePath("image.bin");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray content(0x100000, 0);
        for (qsizetype i = 0; i < content.size(); ++i) {
            content[i] = static_cast<char>(i * 7 + (i >> 10));
        }
        file.write(content);
        file.close();

        unit_on_link link;
        flash::flash_address = 0x100000;
        const auto t0 = clock_type::now();
        const bool ok = flash::download_f(screen, files::encode_path(path)).ok;
        const auto whole = clock_type::now() - t0;
        report_stream("download_f, 1 MiB file", flash::plan_region(0x100000, flash::file_length_limit).data_frames(), 1,
                      link.timed.stream_time);
        std::printf("%-34s %s, whole download %.0f ms (erase and checksum waits included)\n", "",
                    ok ? "verified" : "FAILED", us(whole) / 1000);

        real_windows(doubles, dir.path(), path);
        paced_windows(doubles, dir.path());
    }
    {
        unit_on_link link;
        for (std::size_t i = 0; i < flash::image_buffer.size(); ++i) {
            flash::image_buffer[i] = static_cast<std::uint8_t>(i * 3);
        }
        constexpr int runs = 20;
        bool ok = true;
        for (int r = 0; r < runs; ++r) {
            flash::flash_address = flash::image_address;
            ok = flash::bindownload(screen, "image").ok && ok;
        }
        report_stream("bindownload, 32760 bytes",
                      flash::plan_region(flash::image_address, flash::image_length).data_frames(), runs,
                      link.timed.stream_time);
        std::printf("%-34s %s (%d runs)\n", "", ok ? "verified" : "FAILED", runs);
    }
    {
        const QString package =
            argc > 1 ? QString::fromLocal8Bit(argv[1]) : testing_support::source_path("examples/example.z3b");
        for (int tick_ms : {devicelink::default_tick_interval_ms, 1}) {
            devicelink::set_tick_interval_for_tests(tick_ms);
            unit_on_link link;
            update::Form1 form;
            doubles.dialogs.answers.push_back(package);
            const auto t0 = clock_type::now();
            form.run_update();
            const auto whole = clock_type::now() - t0;
            std::printf("whole update of %s, %2d ms tick: %.0f ms, %s\n", qPrintable(package), tick_ms,
                        us(whole) / 1000, qPrintable(form.Text1->text()));
        }
    }
    return 0;
}
