// How zova3 shows a flash download: a progress bar while the data goes out,
// then the verification line, or the cause on stderr when it failed.
#pragma once

#include <QString>

#include "cli/command.h"
#include "cli/progress.h"
#include "flash/flash.h"

namespace cli {

class flash_lines final : public flash::reporter {
public:
    explicit flash_lines(const console& c);

    void stage(flash::stage reached, const std::string& path) override;
    void progress(std::uint32_t n, std::uint32_t length) override;
    void pump() override;
    void finished(const flash::outcome& result) override;

    // The file the next download writes, named in its messages.
    void about_to_write(const QString& path) { path_ = path; }
    // A line between downloads; the bar is ended first.
    void line(const QString& text);

    // The outcome of the last download that finished.
    flash::outcome last;

private:
    const console& console_;
    cli::progress bar_;
    QString path_;  // of the download being shown
};

// A refused file's cause (files::describe), translated.
QString describe(files::file_fault cause);

}  // namespace cli
