# shellcheck shell=sh
# In the guest: the time of one exchange through usbhid and a USB gadget,
# beside a virtual unit on a socket and one in the same process.
# shellcheck source=tests/kernel/lib.sh
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
bench=$ZOVA_BUILD_DIR/bench/bench_exchange
start_unit unit1 Z3-BENCH
# shellcheck disable=SC2119 # a plain reference unit: no options
start_reference
"$bench" 500 "$node"
"$bench" 2000 "$ref_socket"
"$bench" 2000
