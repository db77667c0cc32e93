// zova3: the unit from the command line, for scripts and machines without a
// display.
#include <QCoreApplication>

#include <csignal>
#include <optional>

#include "cli/arguments.h"
#include "cli/common.h"
#include "cli/exchange_log.h"
#include "cli/progress.h"
#include "devicelink/qt/event_loop.h"
#include "devicelink/tick_clock.h"
#include "devicelink/trace/qt/recording.h"
#include "devicelink/transport/linux_platform.h"
#include "translations/language.h"
#include "zova_version.h"

int main(int argc, char** argv)
{
    // A reader that goes away (zova3 update ... | head) must not end the
    // program in the middle of a flash write; its lines are then lost, no more.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("zova3");
    QCoreApplication::setApplicationVersion(ZOVA_VERSION);
    devicelink::record_as_this_application();
    // zova3 is written in English; a Japanese desktop hears its translation.
    language::install(app, QStringLiteral("zova3"), language::source::english);

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const cli::parse_result parsed = cli::parse(arguments);
    if (!parsed.ok) {
        cli::usage_failure(cli::console{}, cli::usage_error_line(arguments, parsed.error), cli::json_asked(arguments));
        return cli::exit_usage;
    }

    devicelink::link_choice choice = devicelink::choice_from_environment();
    if (!parsed.ok->record.isEmpty()) {
        choice.record = parsed.ok->record.toStdString();
    }
    if (!parsed.ok->device.isEmpty()) {
        choice.device = parsed.ok->device.toStdString();
    }
    for (const QString& w : parsed.ok->command_line) {
        choice.command.push_back(w.toStdString());
    }
    if (!parsed.ok->row->records) {
        choice.record.clear();
    }
    devicelink::system_link link(choice);
    std::optional<cli::exchange_log> exchanges;
    if (parsed.ok->talk == cli::verbosity::verbose) {
        exchanges.emplace(link.platform(), stderr);
    }
    devicelink::start_tick_timer(&app);

    cli::console c;
    c.terminal = cli::progress::is_terminal(stdout);
    // With --json, stdout carries the document alone.
    c.quiet = parsed.ok->talk == cli::verbosity::quiet || parsed.ok->json;
    return cli::run(*parsed.ok, c);
}
