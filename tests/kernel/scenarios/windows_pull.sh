# shellcheck shell=sh
# A unit pulled (its host port disabled) in the middle of vsupdate's package:
# the window tells the lost unit and the way back; with the port enabled
# again the same package completes, and the flash is the reference's.
# shellcheck source=tests/kernel/lib.sh
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
start_display
start_unit unit1 Z3-WPULL --trace --flash "$ZOVA_WORK/gadget.flash"
start_reference --flash "$ZOVA_WORK/ref.flash"
ZOVA3_DEVICE=$ref_socket "$zova3" update "$examples/example.z3b" >ref.out 2>&1 || { cat ref.out; fail "the reference update failed"; }
ZOVA_KERNEL_SERIAL=Z3-WPULL ZOVA_KERNEL_PORT=$(port_of "$node") \
    window_case a_pull_mid_update_is_told_and_the_package_runs_again
stop_unit "$sim_pid"
stop_unit "$ref_pid"
cmp ref.flash gadget.flash || fail "after the cut and the run again the flash differs from the reference's"
