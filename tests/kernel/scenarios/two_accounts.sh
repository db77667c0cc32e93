# shellcheck shell=sh
# Two accounts, one unit: while one account's program holds the unit, the
# other's is refused and told who holds it; a killed holder frees the unit.
# shellcheck source=tests/kernel/lib.sh
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
start_unit unit1 Z3-SHARED
# The accounts' own copies: the trees may be in a folder only root may enter.
their_zova3=$(hand_over "$zova3")
# The package names its files beside it.
example=$(hand_over "$examples")/example.z3b
# Both accounts may open the node, as the seat's user may through uaccess.
chmod 0666 "$node"
export ZOVA3_DEVICE="$node"
in_background holder as_account 1000 "$their_zova3" update "$example"
wait_for grep -q 'app.bin: [1-9]' holder.out || { cat holder.out; fail "the first account's update did not start"; }
holder=$(pgrep -u 1000 -x zova3)
as_account 1001 "$their_zova3" check >refused.txt 2>&1 && status=0 || status=$?
cat refused.txt
[ "$status" = 4 ] || fail "the second account got exit $status, not 4"
expect_grep "the ZOVA-3 at $node is in use by zova3, process $holder" refused.txt
# root is one more account, with no runtime folder in common either.
"$zova3" key menu >refused-root.txt 2>&1 && fail "root's command went among the update's frames"
expect_grep "in use by zova3, process $holder" refused-root.txt
kill -KILL "$holder"
wait_for test -e holder.status
# The unit itself is still in the middle of the killed update's flash write
# and may take the next frames for its data; the lock must be free all the same.
as_account 1001 "$their_zova3" check >after.txt 2>&1 && status=0 || status=$?
cat after.txt
[ "$status" != 4 ] || fail "the unit stayed taken after its holder was killed"
! grep -q "in use" after.txt || fail "the unit stayed taken after its holder was killed"
