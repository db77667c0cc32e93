// Where this build's sources and programs are, for the tests and the
// benchmarks that read the example files or start zova3 and zova3-sim.
#pragma once

#include <QString>

namespace testing_support {

// relative under the source tree, or the tree itself.
QString source_path(const QString& relative = {});
// relative under the build tree, or the tree itself.
QString binary_path(const QString& relative = {});
QString zova3_program();
QString sim_program();

}  // namespace testing_support
