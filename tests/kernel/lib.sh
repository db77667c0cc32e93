# shellcheck shell=sh
# Some of the variables set here are read only by the scenarios that source it.
# shellcheck disable=SC2034
# Helpers of the kernel scenarios (sourced). The programs come from the build
# directory over the shared root; units are gadgets on dummy_hcd served by
# zova3-sim --gadget.
zova3=$ZOVA_BUILD_DIR/cli/zova3
sim=$ZOVA_BUILD_DIR/sim/zova3-sim
gadget_sh=$ZOVA_SOURCE_DIR/scripts/gadget.sh
examples=$ZOVA_SOURCE_DIR/examples
# The windows' cases (windows_on_kernel.cpp).
windows=$ZOVA_BUILD_DIR/tests/kernel/kernel_windows

fail() {
    echo "FAIL: $*"
    exit 1
}

# expect_grep PATTERN FILE: FILE has a line matching PATTERN.
expect_grep() {
    grep -q -- "$1" "$2" || {
        echo "--- $2:"
        cat "$2"
        fail "no line matching '$1' in $2"
    }
}

# The hidraw node of the USB device with this serial number, or nothing.
hidraw_of() {
    for h in /sys/class/hidraw/hidraw*; do
        [ -e "$h" ] || continue
        if [ "$(cat "$h/device/../../serial" 2>/dev/null)" = "$1" ]; then
            echo "/dev/${h##*/}"
            return 0
        fi
    done
    return 1
}

# wait_for COMMAND...: up to 20 s for COMMAND to succeed.
wait_for() {
    i=0
    while ! "$@" >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -lt 400 ] || return 1
        sleep 0.05
    done
}

# start_unit NAME SERIAL [zova3-sim options...]: a unit gadget, served; its
# hidraw node in $node, the server's pid in $sim_pid, its output in
# $ZOVA_WORK/NAME.sim.
start_unit() {
    name=$1 serial=$2
    shift 2
    hidg=$(sh "$gadget_sh" create "$name" --serial "$serial") || fail "gadget $name not created"
    "$sim" --gadget "$hidg" "$@" >"$ZOVA_WORK/$name.sim" 2>&1 &
    sim_pid=$!
    # The host may send as soon as the node is there; the unit must be reading.
    wait_for grep -q "serving on" "$ZOVA_WORK/$name.sim" || fail "zova3-sim did not serve $hidg"
    wait_for hidraw_of "$serial" || fail "no hidraw node for the unit $serial"
    node=$(hidraw_of "$serial")
    echo "unit $name ($serial): $hidg, served by $sim_pid, host node $node"
}

# traced_frames FILE: the frames a unit served with --trace received, one a
# line, from its server's output FILE without the server's own lines.
traced_frames() {
    grep -v 'serving on\|frames received' "$1"
}

# stop_unit PID: ends a server (it saves its flash on the way out).
stop_unit() {
    kill -TERM "$1" 2>/dev/null
    wait "$1" 2>/dev/null || true
}

# The host port a unit's USB device hangs on: .../usbN-portM of its hub.
port_of() {
    dev=$(readlink -f "/sys/class/hidraw/${1##*/}/device/../..")
    hub_port=${dev##*/}
    bus=${hub_port%%-*}
    echo "$(dirname "$dev")/$bus-0:1.0/usb$bus-port${hub_port#*-}"
}

clean_up() {
    for pid in $(pgrep -x zova3) $(pgrep -x zova3-sim) $(pgrep -x kernel_windows) $(pgrep -x Xvfb); do
        kill -TERM "$pid"
    done
    # Ports a pull left disabled come back for the next scenario's gadgets.
    for port in /sys/bus/usb/devices/*/*-port*/disable; do
        [ "$(cat "$port" 2>/dev/null)" = 1 ] && echo 0 >"$port"
    done
    sleep 0.2
    for g in /sys/kernel/config/usb_gadget/*; do
        [ -d "$g" ] && sh "$gadget_sh" remove "${g##*/}"
    done
    return 0
}

# now: seconds since the epoch, to the microsecond.
now() {
    date +%s.%6N
}

# elapsed FROM TO: TO - FROM in seconds.
elapsed() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'
}

# at_most LIMIT SECONDS: fails unless SECONDS <= LIMIT.
at_most() {
    awk -v l="$1" -v s="$2" 'BEGIN { exit !(s <= l) }'
}

# A virtual unit on a socket, the reference for what the unit behind the
# gadget must end up with: $ref_socket, $ref_pid.
start_reference() {
    "$sim" --socket "$XDG_RUNTIME_DIR/zova3/ref.sock" "$@" >"$ZOVA_WORK/ref.sim" 2>&1 &
    ref_pid=$!
    ref_socket=$XDG_RUNTIME_DIR/zova3/ref.sock
    wait_for test -S "$ref_socket" || fail "the reference unit did not start"
}

# in_background NAME COMMAND...: runs COMMAND; when it ends, NAME.status
# holds its exit status and NAME.ended the time.
in_background() {
    name=$1
    shift
    (set +e; "$@" >"$name.out" 2>&1; echo $? >"$name.status.new"; now >"$name.ended"; mv "$name.status.new" "$name.status") &
}

# hand_over PATH: the path of a copy of the file or folder PATH that every
# account may read, and run what may be run. The trees come from the host with
# their modes and those of the folders they are in, which may let only root
# in (mktemp -d, a home folder, umask 077): what another account needs is
# handed to it, not reached through the tree.
hand_over() {
    # shellcheck disable=SC2174
    mkdir -p -m 755 /run/handed
    rm -rf "/run/handed/${1##*/}"
    cp -R "$1" "/run/handed/${1##*/}" || { echo "FAIL: cannot hand over $1" >&2; exit 1; }
    chmod -R a+rX "/run/handed/${1##*/}"
    echo "/run/handed/${1##*/}"
}

# as_account UID COMMAND...: runs COMMAND as an account of its own.
as_account() {
    uid=$1
    shift
    mkdir -p "/tmp/home-$uid" "/run/user/$uid"
    chown "$uid:$uid" "/tmp/home-$uid" "/run/user/$uid"
    chmod 700 "/run/user/$uid"
    HOME=/tmp/home-$uid XDG_RUNTIME_DIR=/run/user/$uid setpriv --reuid "$uid" --regid "$uid" --clear-groups "$@"
}

# start_display: an X server of the scenario's own for the windows, named in
# DISPLAY. It takes any local client, whatever its account.
start_display() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ZOVA_WORK/display" >"$ZOVA_WORK/xvfb.log" 2>&1 &
    i=0
    while [ ! -s "$ZOVA_WORK/display" ]; do
        i=$((i + 1))
        [ $i -lt 600 ] || { cat "$ZOVA_WORK/xvfb.log"; fail "Xvfb did not start"; }
        sleep 0.1
    done
    DISPLAY=:$(head -n1 "$ZOVA_WORK/display")
    QT_QPA_PLATFORM=xcb
    export DISPLAY QT_QPA_PLATFORM
}

# window_case CASE [COMMAND...]: runs the windows' case CASE (through
# COMMAND, which ends with the program, when given), its words in CASE.out;
# fails unless the one case ran and passed.
window_case() {
    case_name=$1
    shift
    [ $# -gt 0 ] || set -- "$windows"
    "$@" --gtest_filter="on_kernel.$case_name" >"$case_name.out" 2>&1 && status=0 || status=$?
    cat "$case_name.out"
    case_passed "$status" "$case_name.out" || fail "the windows' case $case_name failed"
}

# case_passed STATUS OUTPUT: a windows' case ended with STATUS 0, and its one
# test ran and passed (a filter that matches nothing passes too).
case_passed() {
    [ "$1" = 0 ] || return 1
    grep -q '^\[  PASSED  \] 1 test' "$2"
}

# wait_long COMMAND...: up to a minute for COMMAND to succeed, as what a
# window does under emulation may take.
wait_long() {
    i=0
    while ! "$@" >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -lt 600 ] || return 1
        sleep 0.1
    done
}
