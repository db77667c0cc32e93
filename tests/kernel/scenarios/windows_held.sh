# shellcheck shell=sh
# vsupdate's window started while zova3 holds the unit for an update: it
# says who holds it and sleeps; once zova3 lets go it checks again, on its
# own, and is ready.
# shellcheck source=tests/kernel/lib.sh
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
start_display
# A unit at a real one's pace: the update lasts while the window starts.
start_unit unit1 Z3-HELD --link-pace
ZOVA3_DEVICE=$node in_background update "$zova3" update "$examples/example.z3b"
wait_for grep -q 'app.bin: [1-9]' update.out || { cat update.out; fail "the update did not get under way"; }
ZOVA_KERNEL_READY=$ZOVA_WORK/ready in_background window \
    "$windows" --gtest_filter=on_kernel.a_window_opened_while_zova3_holds_the_unit_is_ready_once_it_lets_go
wait_long test -e ready || { cat window.out; fail "the window did not get ready"; }
[ ! -e update.status ] || { cat window.out; fail "zova3 let go before the window was ready: nothing was shown"; }
wait_long test -e window.status || { cat window.out; fail "the window did not end"; }
cat window.out
cat update.out
[ "$(cat update.status)" = 0 ] || fail "zova3's update failed"
case_passed "$(cat window.status)" window.out || fail "the window's case failed"
