#!/bin/sh
# One kernel scenario in a virtual machine of its own, for one too long to
# run among the others (the soak):
#
#   alone.sh SOURCE_DIR BUILD_DIR JOB_DIR SCENARIO
#
# Prints the scenario's log; exits 0 only when the machine ran and the
# scenario passed.
set -u
status=0
sh "$1/tests/kernel/vm.sh" "$1" "$2" "$3" "$4" || status=$?
sh "$1/tests/kernel/result.sh" "$3" "$4" || status=1
exit $status
