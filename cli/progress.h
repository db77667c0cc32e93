// Progress of a long operation on stdout. On a terminal it is one line
// rewritten with a carriage return; into a file or a pipe it is plain lines,
// one per tenth, so that logs stay readable.
#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>

namespace cli {

class progress {
public:
    // terminal: whether out is a terminal (decided by the caller, so tests can
    // choose). A null out shows nothing (zova3 -q, --json).
    progress(std::FILE* out, bool terminal);
    ~progress();
    progress(const progress&) = delete;
    progress& operator=(const progress&) = delete;

    // A new operation; the bar starts empty.
    void start(const QString& label);
    // n of total done.
    void update(std::uint64_t n, std::uint64_t total);
    // A message line; a bar that is being drawn is ended first.
    void line(const QString& text);
    // Ends the current bar's line, if one is drawn.
    void finish();

    static bool is_terminal(std::FILE* out);

private:
    std::FILE* out_;
    bool terminal_;
    QString label_;
    int shown_ = -1;      // last percentage (terminal) or tenth (plain) shown
    bool drawn_ = false;  // a bar line is open on the terminal
};

}  // namespace cli
