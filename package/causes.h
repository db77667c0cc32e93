// Why a package, or an image it names, cannot be used: the update window's
// words (context "vsupdate"), one table for every front end that shows them
// in those words, each translating them where it shows them.
#pragma once

#include "files/input_file.h"
#include "package/package.h"
#include "package/run.h"

namespace package {

inline constexpr const char* cause_context = "vsupdate";

const char* file_cause(files::file_fault fault);
// A package fault that is a file's fault has that file's words.
const char* package_cause(package_fault fault);
// %1 in the text stands for the entry's kind.
const char* refusal_cause(entry_refusal refusal);

}  // namespace package
