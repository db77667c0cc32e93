# shellcheck shell=sh
# A soak: one long-lived vsupdate window writes the example package again
# and again on one unit, a third of the updates cut at a random frame by
# disabling the host's port and enabling it again, each cut followed by the
# package once more. The window's case prints its figures; the flash ends as
# the reference's.
# time limit: 3600 s
# shellcheck source=tests/kernel/lib.sh
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
start_display
start_unit soak Z3-SOAK --trace --flash "$ZOVA_WORK/gadget.flash"
start_reference --flash "$ZOVA_WORK/ref.flash"
ZOVA3_DEVICE=$ref_socket "$zova3" update "$examples/example.z3b" >ref.out 2>&1 || { cat ref.out; fail "the reference update failed"; }
began=$(now)
ZOVA_KERNEL_SERIAL=Z3-SOAK ZOVA_KERNEL_PORT=$(port_of "$node") ZOVA_KERNEL_TRACE=$ZOVA_WORK/soak.sim \
    ZOVA_KERNEL_RUNS=$ZOVA_SOAK_RUNS window_case soak
echo "the soak took $(elapsed "$began" "$(now)") s"
stop_unit "$sim_pid"
stop_unit "$ref_pid"
cmp ref.flash gadget.flash || fail "the flash at the end of the soak differs from the reference's"
