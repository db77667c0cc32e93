# shellcheck shell=sh
# vsupdate's window started before its unit, by an account of its own: it
# waits without waking. The gadget is bound: the node comes, closed to the
# account, and the window says so; the node's access changes, as udev's
# rules change it a moment later, and the window finds the unit: the unit
# receives the window's one presence query and nothing else.
# shellcheck source=tests/kernel/lib.sh
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
start_display
start_unit unit1 Z3-LATER --trace
sh "$gadget_sh" unbind unit1
unplugged() {
    ! hidraw_of Z3-LATER
}
wait_for unplugged || fail "the unbound unit's node stayed"
# The account reaches only what is handed to it.
program=$(hand_over "$windows")
# shellcheck disable=SC2174
mkdir -p -m 777 shared
ZOVA_KERNEL_READY=$ZOVA_WORK/shared/ready ZOVA_KERNEL_SAID=$ZOVA_WORK/shared/said \
    in_background window as_account 1000 "$program" --gtest_filter=on_kernel.a_window_opened_before_the_unit_finds_it
wait_long test -e shared/ready || { cat window.out; fail "the window did not get ready"; }
sh "$gadget_sh" bind unit1
wait_for hidraw_of Z3-LATER || fail "the unit's node did not come"
node=$(hidraw_of Z3-LATER)
ls -l "$node"
# The window tells the node it cannot open before it may.
wait_long grep -q "へのアクセスが拒否されました。" shared/said || { cat shared/said; fail "the window did not tell the closed node"; }
chmod 0666 "$node"
wait_long test -e window.status || { cat window.out; fail "the window did not end"; }
cat window.out
case_passed "$(cat window.status)" window.out || fail "the window's case failed"
stop_unit "$sim_pid"
traced_frames unit1.sim >gadget.frames
cat gadget.frames
expect_grep "^presence_query" gadget.frames
[ "$(grep -c . gadget.frames)" = 1 ] || fail "the unit received other frames than the window's one presence query"
