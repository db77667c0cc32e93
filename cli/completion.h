// Shell completion for zova3, written from its command table, so that a new
// command, option, key or parameter needs no second list to be kept in step.
#pragma once

#include <QString>

namespace cli {

// The completion script for "bash" or "zsh"; empty for another shell.
QString completion_script(const QString& shell);

}  // namespace cli
