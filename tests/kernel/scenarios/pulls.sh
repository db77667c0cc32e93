# shellcheck shell=sh
# A unit pulled in the middle of an update: by disabling the host's port and
# by unbinding the gadget. The update ends with the lost-unit message within
# 1.5 s of the node's going; after a re-plug the next command works.
# shellcheck source=tests/kernel/lib.sh
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
start_unit unit1 Z3-PULL

# pull HOW: starts an update, pulls the unit once it is under way, checks
# the ending.
pull() {
    rm -f update.status
    ZOVA3_DEVICE=$node in_background update "$zova3" update "$examples/example.z3b"
    wait_for grep -q 'app.bin: [1-9]' update.out || { cat update.out; fail "the update did not get under way"; }
    pulled_node=$node
    "$@"
    while [ -e "$pulled_node" ]; do sleep 0.01; done
    gone=$(now)
    if ! wait_for test -e update.status; then
        cat update.out
        for pid in $(pgrep -x zova3); do
            ps -o pid,stat,wchan:32,args -p "$pid"
            cat /proc/"$pid"/task/*/stack
        done
        fail "the update did not end after the pull"
    fi
    took=$(elapsed "$gone" "$(cat update.ended)")
    cat update.out
    echo "$*: the update ended $took s after the node went"
    [ "$(cat update.status)" != 0 ] || fail "the update succeeded without its unit"
    expect_grep "the connection to the ZOVA-3 was lost" update.out
    at_most 1.5 "$took" || fail "the lost unit was told $took s after the node went"
}

replugged() {
    wait_for hidraw_of Z3-PULL || fail "the unit did not come back"
    node=$(hidraw_of Z3-PULL)
    ZOVA3_DEVICE=$node "$zova3" check >check.out 2>&1 || { cat check.out; fail "no answer after the re-plug"; }
    "$zova3" timing show >timing.out 2>&1 || { cat timing.out; fail "the first found unit failed after the re-plug"; }
}

port=$(port_of "$node")
echo "host port: $port"
pull sh -c "echo 1 >'$port/disable'"
echo 0 >"$port/disable"
replugged

pull sh "$gadget_sh" unbind unit1
sh "$gadget_sh" bind unit1
replugged
