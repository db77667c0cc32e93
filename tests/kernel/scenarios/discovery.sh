# zova3 list shows each unit with its serial; a foreign HID device (a
# keyboard) is listed and never opened for writing.
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
kbd=$(sh "$gadget_sh" create kbd --keyboard --serial KBD1)
wait_for hidraw_of KBD1 || fail "no keyboard node"
keyboard=$(hidraw_of KBD1)
start_unit unit1 Z3-0001
"$zova3" list >list.txt 2>&1
cat list.txt
expect_grep "$node .*17a7:0001.*would be used" list.txt
expect_grep "$keyboard .*1d6b:0104" list.txt
"$zova3" check
