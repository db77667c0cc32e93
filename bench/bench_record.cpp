// What recording a session costs: processor time per output report and per
// input report written through the recording platform, against the same
// reports sent straight to a platform that takes them at once. The reports are
// flash data frames (eight bytes of image, then 56 zero bytes) and replies of
// a picture line (64 bytes of pixels), the densest traffic a session has.
//
//   bench_record [frames]
#include <QCoreApplication>
#include <QTemporaryDir>

#include <time.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "devicelink/hid_platform.h"
#include "devicelink/trace/recording_platform.h"

namespace {

double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A unit that takes every report and always has a picture line ready.
class instant_platform final : public devicelink::hid_platform {
public:
    std::vector<std::string> list_interfaces() override { return {"bench"}; }
    int open(const std::string&) override { return 0; }
    int open_for_reading(const std::string&) override { return 1; }
    bool get_attributes(int, devicelink::hid_attributes& out) override
    {
        out = {0x17A7, 0x0001, 0x0111};
        return true;
    }
    bool get_report_lengths(int, devicelink::report_lengths& out) override
    {
        out = {65, 65};
        return true;
    }
    bool write(int, std::span<const std::uint8_t> report) override
    {
        sum += report[1];
        return true;
    }
    int read(int, std::span<std::uint8_t> buffer, int) override
    {
        for (std::size_t i = 1; i < buffer.size(); ++i) {
            buffer[i] = static_cast<std::uint8_t>(i * 7 + sum);
        }
        return static_cast<int>(buffer.size());
    }
    void discard_pending(int) override {}
    void close(int) override {}
    unsigned sum = 0;
};

// Processor seconds for frames data frames, each followed by nothing, and as
// many reads.
std::pair<double, double> run(devicelink::hid_platform& p, long frames)
{
    std::array<std::uint8_t, 65> report{};
    std::array<std::uint8_t, 65> reply{};
    const double t0 = cpu_seconds();
    for (long i = 0; i < frames; ++i) {
        for (std::size_t b = 1; b <= 8; ++b) {
            report[b] = static_cast<std::uint8_t>(i * 13 + b);
        }
        p.write(0, report);
    }
    const double t1 = cpu_seconds();
    for (long i = 0; i < frames; ++i) {
        p.read(1, reply, 1000);
    }
    const double t2 = cpu_seconds();
    return {t1 - t0, t2 - t1};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long frames = argc > 1 ? std::atol(argv[1]) : 200000;
    QTemporaryDir folder;
    instant_platform bare;
    const auto [bare_out, bare_in] = run(bare, frames);

    instant_platform inner;
    double rec_out = 0;
    double rec_in = 0;
    {
        devicelink::recording_platform recorder(inner, folder.filePath("bench.jsonl").toStdString());
        // Discovery first, as a program does, so that the header is out.
        recorder.list_interfaces();
        const int h = recorder.open("bench");
        devicelink::hid_attributes a;
        devicelink::report_lengths l;
        recorder.get_attributes(h, a);
        recorder.get_report_lengths(h, l);
        recorder.open_for_reading("bench");
        std::tie(rec_out, rec_in) = run(recorder, frames);
        const double t0 = cpu_seconds();
        recorder.flush();
        rec_out += cpu_seconds() - t0;
    }
    const auto per_frame_us = [&](double s) { return s / static_cast<double>(frames) * 1e6; };
    std::printf("frames: %ld\n", frames);
    std::printf("output report, bare:      %.3f us of processor time\n", per_frame_us(bare_out));
    std::printf("output report, recorded:  %.3f us (recording adds %.3f us; limit 2 us)\n", per_frame_us(rec_out),
                per_frame_us(rec_out - bare_out));
    std::printf("input report, bare:       %.3f us\n", per_frame_us(bare_in));
    std::printf("input report, recorded:   %.3f us (recording adds %.3f us; limit 2 us)\n", per_frame_us(rec_in),
                per_frame_us(rec_in - bare_in));
    return 0;
}
