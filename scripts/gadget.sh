#!/bin/sh
# Makes this Linux machine's USB device port look like a ZOVA-3 (or, for
# tests, like a keyboard): a configfs HID gadget whose function node
# (/dev/hidgN) zova3-sim --gadget serves. Works on a board's device port (a
# Raspberry Pi Zero's OTG port with dwc2) and on dummy_hcd, which joins a
# gadget to the same kernel's host side. Run as root.
#
#   gadget.sh create NAME [--udc UDC] [--serial TEXT] [--unit N] [--keyboard]
#                         [--product TEXT]
#       creates the gadget NAME, binds it to UDC (default: the first free one
#       in /sys/class/udc) and prints its function node, e.g. /dev/hidg0.
#       --unit N takes the N-th pair (from 1) of the accepted units' list.
#   gadget.sh unbind NAME         takes the gadget off its port (a pull)
#   gadget.sh bind NAME [UDC]     puts it back (a re-plug)
#   gadget.sh remove NAME         unbinds and removes the gadget
#   gadget.sh node NAME           prints its function node
set -eu

here=$(cd "$(dirname "$0")" && pwd)
units_list=${ZOVA_UNITS_LIST:-$here/../devicelink/accepted_units.list}
configfs=/sys/kernel/config/usb_gadget

die() {
    echo "gadget.sh: $*" >&2
    exit 1
}

# The unit's report descriptor: one vendor-defined collection with a 64-byte
# input and a 64-byte output report, no report IDs; the programs send report
# ID 0 in front of every output report, which the host's usbhid strips.
unit_descriptor='\006\000\377\011\001\241\001\025\000\046\377\000\165\010\225\100\011\001\201\002\225\100\011\001\221\002\300'
# A boot keyboard: 8-byte input report, 1-byte LED output report.
keyboard_descriptor='\005\001\011\006\241\001\005\007\031\340\051\347\025\000\045\001\165\001\225\010\201\002\225\001\165\010\201\001\225\005\165\001\005\010\031\001\051\005\221\002\225\001\165\003\221\001\225\006\165\010\025\000\045\145\005\007\031\000\051\145\201\000\300'

# The N-th vendor and product pair of the accepted units' list.
unit_ids() {
    grep -v '^[[:space:]]*#' "$units_list" | grep -v '^[[:space:]]*$' | sed -n "${1}p"
}

mount_configfs() {
    [ -d "$configfs" ] && return 0
    modprobe libcomposite 2>/dev/null || true
    grep -q ' /sys/kernel/config ' /proc/mounts || mount -t configfs none /sys/kernel/config
    [ -d "$configfs" ] || die "no USB gadget support in configfs (modprobe libcomposite)"
}

free_udc() {
    for udc in /sys/class/udc/*; do
        [ -e "$udc" ] || break
        name=${udc##*/}
        grep -qx "$name" "$configfs"/*/UDC 2>/dev/null || {
            echo "$name"
            return 0
        }
    done
    die "no free USB device controller in /sys/class/udc (modprobe dummy_hcd for a virtual one)"
}

function_node() {
    dev=$(cat "$configfs/$1/functions/hid.usb0/dev")
    for class in /sys/class/hidg/*; do
        if [ "$(cat "$class/dev")" = "$dev" ]; then
            echo "/dev/${class##*/}"
            return 0
        fi
    done
    die "no node for the gadget $1's function"
}

create() {
    name=$1
    shift
    udc='' serial=0001 pair=1 keyboard='' product=ZOVA-3
    while [ $# -gt 0 ]; do
        case $1 in
        --udc) udc=$2; shift ;;
        --serial) serial=$2; shift ;;
        --unit) pair=$2; shift ;;
        --keyboard) keyboard=1 ;;
        --product) product=$2; shift ;;
        *) die "unknown option $1" ;;
        esac
        shift
    done
    mount_configfs
    [ -n "$udc" ] || udc=$(free_udc)
    g=$configfs/$name
    [ ! -e "$g" ] || die "a gadget $name exists already"
    if [ -n "$keyboard" ]; then
        # The Linux Foundation's identifiers for a composite gadget: no unit.
        vendor=0x1d6b device=0x0104 protocol=1 subclass=1 length=8
        descriptor=$keyboard_descriptor
        [ "$product" != ZOVA-3 ] || product=Keyboard
    else
        ids=$(unit_ids "$pair")
        [ -n "$ids" ] || die "no pair $pair in $units_list"
        # The vendor's and the product's identifiers, as $1 and $2.
        # shellcheck disable=SC2086
        set -- $ids
        vendor=0x$1 device=0x$2 protocol=0 subclass=0 length=64
        descriptor=$unit_descriptor
    fi
    mkdir "$g"
    echo "$vendor" >"$g/idVendor"
    echo "$device" >"$g/idProduct"
    echo 0x0111 >"$g/bcdDevice"
    echo 0x0200 >"$g/bcdUSB"
    mkdir "$g/strings/0x409"
    echo "$serial" >"$g/strings/0x409/serialnumber"
    echo "zova3-sim" >"$g/strings/0x409/manufacturer"
    echo "$product" >"$g/strings/0x409/product"
    mkdir "$g/configs/c.1" "$g/configs/c.1/strings/0x409"
    echo "HID" >"$g/configs/c.1/strings/0x409/configuration"
    echo 100 >"$g/configs/c.1/MaxPower"
    f=$g/functions/hid.usb0
    mkdir "$f"
    echo $protocol >"$f/protocol"
    echo $subclass >"$f/subclass"
    echo $length >"$f/report_length"
    # The descriptor is octal escapes, which every sh's printf decodes in its
    # format but not all in an argument.
    # shellcheck disable=SC2059
    printf "$descriptor" >"$f/report_desc"
    ln -s "$f" "$g/configs/c.1/"
    echo "$udc" >"$g/UDC"
    function_node "$name"
}

remove() {
    g=$configfs/$1
    [ -d "$g" ] || return 0
    [ -z "$(cat "$g/UDC")" ] || echo "" >"$g/UDC"
    rm -f "$g/configs/c.1/hid.usb0"
    rmdir "$g/configs/c.1/strings/0x409" "$g/configs/c.1" "$g/functions/hid.usb0" "$g/strings/0x409" "$g"
}

[ $# -ge 2 ] || die "usage: gadget.sh create|remove|bind|unbind|node NAME [options]"
command=$1
name=$2
shift 2
case $command in
create) create "$name" "$@" ;;
remove) remove "$name" ;;
unbind) echo "" >"$configfs/$name/UDC" ;;
bind)
    mount_configfs
    udc=${1:-$(free_udc)}
    echo "$udc" >"$configfs/$name/UDC"
    ;;
node) function_node "$name" ;;
*) die "unknown command $command" ;;
esac
