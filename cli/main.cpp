// zova3: the unit from the command line, for scripts and machines without a
// display.
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

#include "cli/arguments.h"
#include "cli/progress.h"
#include "cli/run.h"
#include "devicelink/linux_platform.h"
#include "devicelink/tick_clock.h"
#include "translations/language.h"

int main(int argc, char** argv)
{
    // A reader that goes away (zova3 update ... | head) must not end the
    // program in the middle of a flash write; its lines are then lost, no more.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("zova3");
    // zova3 is written in English; a Japanese desktop hears its translation.
    language::install(app, QStringLiteral("zova3"), language::source::english);

    const cli::parse_result parsed = cli::parse(QCoreApplication::arguments().mid(1));
    if (!parsed.ok) {
        std::fprintf(stderr, "zova3: %s\n",
                     qPrintable(QCoreApplication::translate("zova3", "%1 (zova3 --help shows the usage)").arg(parsed.error)));
        return cli::exit_usage;
    }

    const devicelink::system_link link;
    devicelink::start_tick_timer(&app);

    cli::console c;
    c.terminal = cli::progress::is_terminal(stdout);
    return cli::run(*parsed.ok, c);
}
