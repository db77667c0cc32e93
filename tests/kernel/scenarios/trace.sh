# shellcheck shell=sh
# A trace recorded through the real node replays to the end in zova3-sim.
# shellcheck source=tests/kernel/lib.sh
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
start_unit unit1 Z3-TRACE
ZOVA3_DEVICE=$node ZOVA3_RECORD=$ZOVA_WORK/session.trace "$zova3" timing show >recorded.txt
ZOVA3_DEVICE=$node "$zova3" --record "$ZOVA_WORK/capture.trace" capture -o picture.bmp
for t in session capture; do
    "$sim" --replay "$t.trace" --replay-fast --socket "$XDG_RUNTIME_DIR/zova3/replay.sock" >"$t.replay" 2>&1 &
    replay=$!
    wait_for test -S "$XDG_RUNTIME_DIR/zova3/replay.sock" || fail "the replay did not start"
    case $t in
    session) ZOVA3_DEVICE=$XDG_RUNTIME_DIR/zova3/replay.sock "$zova3" timing show >replayed.txt ;;
    capture) ZOVA3_DEVICE=$XDG_RUNTIME_DIR/zova3/replay.sock "$zova3" capture -o replayed.bmp ;;
    esac
    wait "$replay" || { cat "$t.replay"; fail "the $t trace did not replay to the end"; }
    cat "$t.replay"
done
cmp recorded.txt replayed.txt || fail "the replayed unit's timing differs"
cmp picture.bmp replayed.bmp || fail "the replayed capture differs"
