# shellcheck shell=sh
# Two units with different serials: --device and ZOVA3_DEVICE choose one;
# without either, the first found is used and the other left alone.
# shellcheck source=tests/kernel/lib.sh
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
start_unit unit1 Z3-AAAA --trace
first=$node first_pid=$sim_pid
start_unit unit2 Z3-BBBB --trace
second=$node second_pid=$sim_pid
"$zova3" list >list.txt
cat list.txt
"$zova3" --device "$second" key menu
ZOVA3_DEVICE=$first "$zova3" key ok
used=$(grep 'would be used' list.txt | cut -d' ' -f1)
"$zova3" key guide
stop_unit "$first_pid"
stop_unit "$second_pid"
grep remote_key unit1.sim >unit1.keys || true
grep remote_key unit2.sim >unit2.keys || true
cat unit1.keys unit2.keys
expect_grep "remote_key *13 05" unit2.keys
expect_grep "remote_key *13 18" unit1.keys
! grep -q "13 05" unit1.keys || fail "--device reached the other unit"
! grep -q "13 18" unit2.keys || fail "ZOVA3_DEVICE reached the other unit"
if [ "$used" = "$first" ]; then default=unit1.keys other=unit2.keys; else default=unit2.keys other=unit1.keys; fi
[ "$used" = "$first" ] || [ "$used" = "$second" ] || fail "list used neither unit"
expect_grep "remote_key *13 4B" "$default"
! grep -q "13 4B" "$other" || fail "the default command reached both units"
expect_grep "not needed" list.txt
