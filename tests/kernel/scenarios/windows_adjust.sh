# shellcheck shell=sh
# vsadjust's windows on a display, through the real node: the start-up check,
# a timing change in the timing window and a key of the remote window. The
# unit behind the gadget receives the frames that a reference unit on a
# socket receives from the same windows.
# shellcheck source=tests/kernel/lib.sh
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
start_display
start_unit unit1 Z3-WADJ --trace
start_reference --trace
ZOVA3_DEVICE=$node window_case vsadjust_checks_changes_a_timing_and_sends_a_key
mv vsadjust_checks_changes_a_timing_and_sends_a_key.out gadget.out
ZOVA3_DEVICE=$ref_socket window_case vsadjust_checks_changes_a_timing_and_sends_a_key
stop_unit "$sim_pid"
stop_unit "$ref_pid"
traced_frames unit1.sim >gadget.frames
traced_frames ref.sim >ref.frames
cat gadget.frames
cmp ref.frames gadget.frames || fail "the unit behind the gadget received other frames than the reference"
expect_grep "^presence_query" gadget.frames
expect_grep "^timing_write" gadget.frames
expect_grep "^timing_apply" gadget.frames
expect_grep "^remote_key *13 0C" gadget.frames
