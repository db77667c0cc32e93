/*
 * Shows one operation at a time on a FILE. On a terminal the step is the percentage, rewritten in
 * place; elsewhere it is the tenth, so a count that only grows prints at most eleven lines. drawn_
 * links the calls: start and line first close an open bar.
 */
#include "cli/progress.h"

#include <unistd.h>

namespace cli {

namespace {

constexpr int bar_width = 30;

}  // namespace

progress::progress(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}

progress::~progress()
{
    finish();
}

bool progress::is_terminal(std::FILE* out)
{
    return ::isatty(::fileno(out)) == 1;
}

void progress::start(const QString& label)
{
    finish();
    label_ = label;
    shown_ = -1;
}

void progress::update(std::uint64_t n, std::uint64_t total)
{
    if (out_ == nullptr) {
        return;
    }
    // A total of zero counts as finished, and n is clamped to total, so 300 of 200 shows 100%.
    const int percent = total == 0 ? 100 : static_cast<int>(std::min<std::uint64_t>(n, total) * 100 / total);
    if (terminal_) {
        if (percent == shown_) {
            return;
        }
        shown_ = percent;
        // At 45%, 45*30/100 = 13 of the 30 cells are filled.
        const int filled = percent * bar_width / 100;
        const QString bar = QString(filled, '#') + QString(bar_width - filled, '.');
        std::fprintf(out_, "\r%s [%s] %3d%%", qPrintable(label_), qPrintable(bar), percent);
        std::fflush(out_);
        drawn_ = true;
        return;
    }
    const int tenth = percent / 10;
    if (tenth == shown_) {
        return;
    }
    shown_ = tenth;
    std::fprintf(out_, "%s: %d%%\n", qPrintable(label_), tenth * 10);
    std::fflush(out_);
}

void progress::line(const QString& text)
{
    finish();
    if (out_ == nullptr) {
        return;
    }
    std::fprintf(out_, "%s\n", qPrintable(text));
    std::fflush(out_);
}

void progress::finish()
{
    if (drawn_) {
        std::fputc('\n', out_);
        std::fflush(out_);
        drawn_ = false;
    }
}

}  // namespace cli
