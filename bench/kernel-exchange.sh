#!/bin/sh
# The time of one exchange with a unit through the kernel's usbhid (a USB HID
# gadget on dummy_hcd, in the kernel tests' virtual machine), beside a virtual
# unit on a socket and one in the same process, all measured in the guest.
# Informational: under TCG the guest runs several times slower than the
# machine itself.
#
#   bench/kernel-exchange.sh [BUILD_DIR]
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build}
job=$build_dir/bench/kernel-job
ZOVA_SCENARIOS=$source_dir/bench/kernel sh "$source_dir/tests/kernel/vm.sh" "$source_dir" "$build_dir" "$job"
grep -E 'per exchange|FAIL' "$job/results/exchange.log"
grep -q '^pass' "$job/results/exchange.result"
