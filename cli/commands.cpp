// The command table: each command's row comes from its own file; this list
// only gives their order, which is the order --help lists them in.
#include <algorithm>
#include <array>

#include "cli/command.h"

namespace cli {

command_row help_command();
command_row list_command();
command_row check_command();
command_row update_command();
command_row load_command();
command_row timing_command();
command_row key_command();
command_row capture_command();
command_row freeze_command();
command_row trace_command();
command_row completion_command();

std::span<const command_row> command_table()
{
    static const std::array table{
        help_command(), list_command(),    check_command(),  update_command(), load_command(),       timing_command(),
        key_command(),  capture_command(), freeze_command(), trace_command(),  completion_command(),
    };
    return table;
}

const command_row* find_command(const QString& name)
{
    const std::span<const command_row> table = command_table();
    const auto row = std::ranges::find_if(table, [&](const command_row& c) {
        return name == QLatin1String(c.name.data(), static_cast<qsizetype>(c.name.size()));
    });
    return row != table.end() ? &*row : nullptr;
}

}  // namespace cli
