#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a
# while: scripts/fuzz.sh [seconds per target, default 60].
# Corpora grow in build-fuzz/corpus/<target>/ (seeded from examples/ and the
# tests' fixtures by fuzz/seeds.sh); a crash is left as
# build-fuzz/crashes/<target>/crash-<sha1> (or leak-, timeout-, oom-), with the
# target's log beside it. Exits 1 when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=$(nproc)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOVA_FUZZ=ON \
  -DZOVA_BUILD_TESTS=OFF -DZOVA_WERROR=ON "${launcher[@]}"
cmake --build build-fuzz -j "$jobs" --target zova_fuzzers

fuzz/seeds.sh build-fuzz/corpus
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# One target per core at a time: each fuzzer runs on one thread, and their
# results are told in the targets' order once all have run.
mapfile -t targets <build-fuzz/fuzz/targets.txt
run_target() {
  local target=$1 crashes=build-fuzz/crashes/$1
  mkdir -p "$crashes"
  if build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="$crashes/" build-fuzz/corpus/"$target" >"$crashes/log" 2>&1; then
    echo ok >"$crashes/status"
  else
    echo failed >"$crashes/status"
  fi
}
running=0
for target in "${targets[@]}"; do
  rm -f "build-fuzz/crashes/$target/status"
  run_target "$target" &
  if ((++running >= jobs)); then
    wait -n || true
    ((running--))
  fi
done
wait
failed=()
for target in "${targets[@]}"; do
  crashes=build-fuzz/crashes/$target
  echo "== fuzz_$target: ${seconds} s"
  if [[ $(cat "$crashes/status" 2>/dev/null) == ok ]]; then
    tail -n 12 "$crashes/log" | grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)' || true
  else
    failed+=("$target")
    tail -n 40 "$crashes/log"
    echo "fuzz_$target failed; its input is in $crashes/, its log in $crashes/log"
  fi
done
if ((${#failed[@]})); then
  echo "crashed: ${failed[*]}"
  exit 1
fi
echo "no crash"
