#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite headless; then
# builds the Debian package, installs it, checks it and removes it; then builds
# and runs the suite once more under AddressSanitizer and UndefinedBehaviorSanitizer;
# and runs each fuzz target briefly; the kernel and browser tests meanwhile run
# beside all four.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step's end is told with the seconds since the start.
done_with() { echo "== test.sh: $1 at ${SECONDS} s"; }

scripts/install-deps.sh
# The house style first: an unformatted file fails the run before anything is built.
scripts/check-format.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
# A compiler cache, where the machine has one, spares rebuilding what did not change.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so that another clone of the same tree hits the cache too.
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
  # Headers the build writes itself, moments before their includers are
  # compiled, are too new for the cache's direct lookup, which then
  # preprocesses each such file to be sure. Nothing edits the tree while this
  # runs.
  export CCACHE_SLOPPINESS=include_file_mtime,include_file_ctime
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOVA_BUILD_TESTS=ON -DZOVA_WERROR=ON "${launcher[@]}"
cmake --build build -j "$jobs"
done_with "the build"
# The kernel tests (a virtual machine, emulated where there is no KVM) and the
# browser tests wait mostly on the machine or the browser: they run beside the
# rest of the suite, not after it, in a ctest of their own: the machines side
# by side (the one that serves the page boots once the page is built), and
# beside them the browser checks, one at a time.
# Each GoogleTest program's cases are listed when a ctest first runs after
# it was built; two ctests listing them at once can each read the other's
# half-written list and leave cases out, so they are listed once, first.
ctest --test-dir build -N >/dev/null
ctest --test-dir build --no-tests=error --output-on-failure -j 4 -L 'kernel|web' >build/slow-tests.log 2>&1 &
slow=$!
# What runs beside them stops the run only once they are done, so that their
# log is always shown.
finish() {
  local status=$1
  wait "$slow" || status=$?
  cat build/slow-tests.log
  exit "$status"
}
# The emulated machine is the longest of all and needs whole cores: the builds
# and the fuzzing beside it yield to it, and take what it leaves while it
# waits. (The suites do not: their timings are measured.)
beside=(nice -n 10)
# The soak (label soak, a machine of its own for many minutes) runs alone:
# ctest -L soak.
ctest --test-dir build --no-tests=error --output-on-failure -j "$jobs" -LE 'kernel|web|soak' || finish $?
done_with "the suite"

"${beside[@]}" scripts/check-package.sh build || finish $?
done_with "the package check"

# The sanitizers' build and suite go on beside the slow tests too. The kernel
# tests under the sanitizers in an emulated machine would take several times
# as long again, and the browser tests (web) and the cores-only build (cores)
# check the page's WebAssembly and a build without Qt, where the sanitizers add
# nothing: those three labels run once, above.
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZOVA_SANITIZE=ON -DZOVA_BUILD_TESTS=ON -DZOVA_WERROR=ON \
  "${launcher[@]}" || finish $?
"${beside[@]}" cmake --build build-san -j "$jobs" || finish $?
done_with "the sanitizers' build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-san --no-tests=error --output-on-failure -j "$jobs" -LE 'kernel|web|cores|soak' ||
  finish $?
done_with "the sanitizers' suite"

# Each fuzz target briefly, while the slow tests still run.
"${beside[@]}" scripts/fuzz.sh 20 || finish $?
done_with "the fuzzing"

status=0
wait "$slow" || status=$?
cat build/slow-tests.log
done_with "the kernel and browser tests"
exit "$status"
