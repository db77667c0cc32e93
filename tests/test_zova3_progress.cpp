// zova3's progress display: one rewritten line on a terminal, plain lines
// otherwise.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/progress.h"

namespace {

std::string drive(bool terminal)
{
    std::FILE* f = std::tmpfile();
    {
        cli::progress p(f, terminal);
        p.start("app.bin");
        for (std::uint64_t n = 0; n <= 4096; n += 8) {
            p.update(n, 4096);
        }
        p.line("verified");
        p.start("data.hex");
        p.update(1, 2);
    }  // the open bar is ended by the destructor
    std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    const std::size_t got = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    text.resize(got);
    return text;
}

TEST(zova3_progress, plain_output_has_one_line_per_tenth_and_no_carriage_return)
{
    const std::string text = drive(false);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    std::string expected;
    for (int tenth = 0; tenth <= 10; ++tenth) {
        expected += "app.bin: " + std::to_string(tenth * 10) + "%\n";
    }
    expected += "verified\ndata.hex: 50%\n";
    EXPECT_EQ(text, expected);
}

TEST(zova3_progress, terminal_output_rewrites_one_line_per_percent_and_ends_it_before_a_message)
{
    const std::string text = drive(true);
    // 101 percentages of the first bar and one of the second, each drawn once.
    std::size_t returns = 0;
    for (char c : text) {
        returns += c == '\r';
    }
    EXPECT_EQ(returns, 102u);
    const std::string full = "\rapp.bin [" + std::string(30, '#') + "] 100%\nverified\n";
    EXPECT_NE(text.find(full), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\rdata.hex [" + std::string(15, '#') + std::string(15, '.') + "]  50%\n")) << text;
    EXPECT_TRUE(text.starts_with("\rapp.bin [" + std::string(30, '.') + "]   0%\rapp.bin [")) << text;
}

}  // namespace
