# shellcheck shell=sh
# The project's udev rule tags the real node uaccess (and nothing else does);
# an account without access to the node gets the permission message, exit 3.
# shellcheck source=tests/kernel/lib.sh
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
start_unit unit1 Z3-ACCESS
sys=/sys/class/hidraw/${node##*/}
if [ -d /etc/udev/rules.d ] && command -v udevadm >/dev/null; then
    mount -t tmpfs rules /etc/udev/rules.d
    udevadm test --action=add "$sys" >without.txt 2>&1 || true
    cp "$ZOVA_BUILD_DIR/packaging/60-zova3.rules" /etc/udev/rules.d/
    udevadm test --action=add "$sys" >with.txt 2>&1 || true
    umount /etc/udev/rules.d
    grep TAGS with.txt
    expect_grep '^TAGS=.*:uaccess:' with.txt
    ! grep -q '^TAGS=.*:uaccess:' without.txt || fail "the node is tagged uaccess without the rule"
else
    echo "udevadm or /etc/udev/rules.d missing: the rule is not tried"
    exit 1
fi
ls -l "$node"
# The account's own copy: the trees may be in a folder only root may enter.
as_account 1000 "$(hand_over "$zova3")" check >denied.txt 2>&1 && status=0 || status=$?
cat denied.txt
[ "$status" = 3 ] || fail "exit $status, not 3, without access"
expect_grep "access to the ZOVA-3 at $node was denied" denied.txt
