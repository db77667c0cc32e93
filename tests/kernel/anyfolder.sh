#!/bin/sh
# The virtual machine run from a tree where many first try a project: a copy
# of what one scenario needs, under /tmp (which the guest makes fresh), in a
# folder only root may enter (as mktemp -d makes it), under a path with a
# space and a comma in it.
#
#   anyfolder.sh SOURCE_DIR BUILD_DIR SCENARIO
#
# The scenario should be one that another account takes part in: what it
# must read cannot be reached through such a tree.
set -eu
source_dir=$1
build_dir=$2
scenario=$3

top=$(mktemp -d /tmp/zova-anyfolder.XXXXXX)
trap 'rm -rf "$top"' EXIT
# mktemp -d makes it 0700; the copies inside are closed to others too, as
# a clone made with umask 077 is.
tree="$top/a clone, here"
mkdir -p "$tree/source/tests" "$tree/source/scripts" "$tree/source/examples" \
    "$tree/source/devicelink" "$tree/source/build/cli" "$tree/source/build/sim"
cp -R "$source_dir/tests/kernel" "$tree/source/tests/"
cp "$source_dir/scripts/gadget.sh" "$tree/source/scripts/"
cp "$source_dir/devicelink/accepted_units.list" "$tree/source/devicelink/"
cp -R "$source_dir/examples/." "$tree/source/examples/"
cp "$build_dir/cli/zova3" "$tree/source/build/cli/"
cp "$build_dir/sim/zova3-sim" "$tree/source/build/sim/"
chmod -R go= "$top"
job=$tree/source/build/tests/kernel/job

unset ZOVA_SCENARIOS
status=0
sh "$tree/source/tests/kernel/vm.sh" "$tree/source" "$tree/source/build" "$job" "$scenario" || status=$?
sh "$tree/source/tests/kernel/result.sh" "$job" "$scenario" || status=1
[ $status -eq 0 ] || tail -n 30 "$job/console.log" 2>/dev/null
exit $status
