# shellcheck shell=sh
# zova3 list shows each unit with its serial; a foreign HID device (a
# keyboard) is listed, and no command opens it for writing.
# shellcheck source=tests/kernel/lib.sh
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
sh "$gadget_sh" create kbd --keyboard --serial KBD1 >/dev/null
wait_for hidraw_of KBD1 || fail "no keyboard node"
keyboard=$(hidraw_of KBD1)
start_unit unit1 Z3-0001
strace -f --seccomp-bpf -o opens.txt -e trace=open,openat "$zova3" list >list.txt 2>&1
strace -f --seccomp-bpf -o opens-check.txt -e trace=open,openat "$zova3" check >check.txt 2>&1
cat list.txt check.txt
expect_grep "^$node  17a7:0001  serial Z3-0001  in 65 out 65  ZOVA-3, would be used" list.txt
expect_grep "^$keyboard  1d6b:0104  serial KBD1  .*not a ZOVA-3" list.txt
expect_grep "ZOVA-3 answers at $node" check.txt
if grep "$keyboard" opens.txt opens-check.txt | grep -E 'O_RDWR|O_WRONLY'; then
    fail "the keyboard was opened for writing"
fi
expect_grep "$node.*O_RDWR" opens-check.txt
