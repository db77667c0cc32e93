#!/bin/sh
# Runs inside the virtual machine, as root, in the host's root (read-only)
# with /tmp and /run in memory: loads the USB gadget and HID modules, then
# runs each scenario and writes its result and log for the harness.
set -u
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/tmp/home LANG=C LC_ALL=C QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
# Both folders are named, so both get the mode.
# shellcheck disable=SC2174
mkdir -p -m 700 /run/user/0 /run/user/0/zova3
export XDG_RUNTIME_DIR=/run/user/0
results=$ZOVA_JOB/results
began=$(date +%s)

modprobe configfs
mount -t configfs none /sys/kernel/config
# Three device controllers, each joined to a host controller of its own: two
# units and a keyboard at once.
for m in "dummy_hcd num=3" libcomposite usb_f_hid usbhid hid_generic; do
    # shellcheck disable=SC2086
    modprobe $m || echo "modprobe $m failed" >>"$results/setup.log"
done

scenarios=$*
if [ -z "$scenarios" ]; then
    for file in "$ZOVA_SCENARIOS"/*.sh; do
        file=${file##*/}
        scenarios="$scenarios ${file%.sh}"
    done
fi
for name in $scenarios; do
    work=/tmp/scenario-$name
    mkdir -p "$work"
    start=$(date +%s)
    # Five minutes, unless the scenario names its own limit ("# time limit: N s").
    limit=$(sed -n 's/^# time limit: \([0-9]*\) s$/\1/p' "$ZOVA_SCENARIOS/$name.sh")
    (cd "$work" && ZOVA_WORK=$work timeout "${limit:-300}" sh -e "$ZOVA_SCENARIOS/$name.sh") \
        >"$results/$name.log" 2>&1
    status=$?
    # Whatever a failed scenario left behind goes, so the next starts clean.
    . "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
    clean_up >>"$results/$name.log" 2>&1
    if [ $status -eq 0 ]; then
        echo "pass ($(($(date +%s) - start)) s)" >"$results/$name.result"
    else
        echo "fail (exit $status, $(($(date +%s) - start)) s)" >"$results/$name.result"
    fi
done
echo "$(($(date +%s) - began)) s in the guest, kernel $(uname -r)" >"$results/GUEST-DONE"
