# shellcheck shell=sh
# vsupdate's window on a display writes the example package through the real
# node: the flash behind the gadget ends as the reference unit's does after
# the same window's update, with the package's application where it belongs.
# shellcheck source=tests/kernel/lib.sh
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
start_display
start_unit unit1 Z3-WUPD --trace --flash "$ZOVA_WORK/gadget.flash"
start_reference --trace --flash "$ZOVA_WORK/ref.flash"
began=$(now)
ZOVA3_DEVICE=$node window_case vsupdate_writes_the_example_package
echo "the update through usbhid: $(elapsed "$began" "$(now)") s"
ZOVA3_DEVICE=$ref_socket window_case vsupdate_writes_the_example_package
stop_unit "$sim_pid"
stop_unit "$ref_pid"
traced_frames unit1.sim >gadget.frames
traced_frames ref.sim >ref.frames
cmp ref.frames gadget.frames || fail "the unit behind the gadget received other frames than the reference"
cmp ref.flash gadget.flash || fail "the flash behind the gadget differs from the reference's"
size=$(stat -c %s "$examples/app.bin")
cmp -n "$size" "$examples/app.bin" gadget.flash 0 "$((0xE8000))" || fail "app.bin is not at 0xE8000"
