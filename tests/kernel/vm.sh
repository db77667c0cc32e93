#!/bin/sh
# Boots a virtual machine on Debian's own kernel and runs the kernel
# scenarios in it, against real hidraw nodes of USB HID gadgets on dummy_hcd.
#
#   vm.sh SOURCE_DIR BUILD_DIR JOB_DIR [SCENARIO...]
#
# The scenarios are tests/kernel/scenarios/*.sh (ZOVA_SCENARIOS names another
# folder of them); all of them unless some are named (the soak among them,
# which takes longer than all the others: ctest names the others).
# No disk image: the initramfs (busybox-static and the modules that mount 9p)
# is built here, the machine's root is shared read-only over virtio-9p for its
# programs and libraries; SOURCE_DIR, BUILD_DIR and the scenarios' folder are
# each on a share of their own, mounted at the same path in the guest (after
# /tmp and /run are made fresh, so that a tree under /tmp is seen, and
# whatever the folders above them allow); JOB_DIR is shared read-write.
# The guest runs guest.sh, which writes each scenario's result and log into
# JOB_DIR/results. KVM when it works, TCG otherwise. The machine is stopped
# after ZOVA_VM_TIME_LIMIT seconds (2400); ZOVA_SOAK_RUNS is the soak's
# number of updates (30). Exits 0 when the guest
# ran to the end; a machine that cannot boot the guest fails with the reason.
set -eu

source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
job=$3
shift 3
here=$source_dir/tests/kernel
scenarios_dir=$(cd "${ZOVA_SCENARIOS:-$here/scenarios}" && pwd)

fail() {
    echo "kernel tests: $*" >&2
    mkdir -p "$job/results"
    echo "$*" >"$job/results/VM-FAILED"
    exit 1
}

rm -rf "$job"
mkdir -p "$job/results" "$job/initramfs"
job=$(cd "$job" && pwd)

command -v qemu-system-x86_64 >/dev/null || fail "qemu-system-x86_64 is missing (apt-get install qemu-system-x86)"
# busybox-static's busybox: the initramfs has no libraries.
busybox=/bin/busybox
[ -x "$busybox" ] || fail "busybox is missing (apt-get install busybox-static)"

# The newest kernel in /boot whose modules include dummy_hcd.
kernel=
for image in $(printf '%s\n' /boot/vmlinuz-* | sort -r -V); do
    version=${image#/boot/vmlinuz-}
    if [ -r "$image" ] && [ -n "$(find "/lib/modules/$version" -name 'dummy_hcd.ko*' 2>/dev/null)" ]; then
        kernel=$image
        break
    fi
done
[ -n "$kernel" ] || fail "no readable kernel in /boot with dummy_hcd among its modules (apt-get install linux-image-amd64)"
modules=/lib/modules/$version

# The modules that mount the root over 9p, each after those it needs.
loaded=
add_module() {
    # Debian's sh, dash, has local.
    # shellcheck disable=SC3043
    local path needed
    path=$(grep "/$1.ko[.a-z]*:" "$modules/modules.dep" | head -1 | cut -d: -f1)
    if [ -z "$path" ]; then
        # Built into the kernel.
        grep -q "/$1.ko" "$modules/modules.builtin" && return 0
        fail "module $1 not found for $version"
    fi
    case " $loaded " in *" $path "*) return 0 ;; esac
    # modules.dep names a module's dependencies as words on its one line.
    # shellcheck disable=SC2013
    for needed in $(grep "^$path:" "$modules/modules.dep" | cut -d: -f2); do
        add_module "$(basename "$needed" | sed 's/\.ko.*//')"
    done
    case " $loaded " in *" $path "*) return 0 ;; esac
    loaded="$loaded $path"
}
for m in virtio_pci 9pnet_virtio 9p; do
    add_module $m
done

root=$job/initramfs
mkdir -p "$root/bin" "$root/proc" "$root/sys" "$root/dev" "$root/host" "$root/modules" "$root/trees"
# The trees' paths go in files, not into the script: any character may be in them.
# The one nearer the root is mounted first, should one hold the other.
case $source_dir/ in
"$build_dir"/*) printf '%s' "$build_dir" >"$root/trees/1-build"; printf '%s' "$source_dir" >"$root/trees/2-source" ;;
*) printf '%s' "$source_dir" >"$root/trees/1-source"; printf '%s' "$build_dir" >"$root/trees/2-build" ;;
esac
# The scenarios' folder last: it may be in either tree, or elsewhere.
printf '%s' "$scenarios_dir" >"$root/trees/3-scenarios"
cp "$busybox" "$root/bin/busybox"
order=
for path in $loaded; do
    name=$(basename "$path")
    case $name in
    *.xz) xz -dc "$modules/$path" >"$root/modules/${name%.xz}"; name=${name%.xz} ;;
    *.zst) zstd -qdc "$modules/$path" >"$root/modules/${name%.zst}"; name=${name%.zst} ;;
    *) cp "$modules/$path" "$root/modules/$name" ;;
    esac
    order="$order $name"
done
cat >"$root/init" <<EOF
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
grep -q zova_probe /proc/cmdline && poweroff -f
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in $order; do insmod /modules/\$m || echo "insmod \$m failed"; done
if mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=512000 hostroot /host; then
    for d in proc sys dev; do mount --move /\$d /host/\$d; done
    mount -t tmpfs tmp /host/tmp
    mount -t tmpfs run /host/run
    for tree in /trees/*; do
        path=\$(cat "\$tree")
        # Under the fresh /tmp or /run the mount point is made here, open to
        # every account; elsewhere it is the host's own folder.
        mkdir -p "/host\$path"
        mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=512000 "\${tree#/trees/?-}" "/host\$path" ||
            echo "cannot mount \$path"
    done
    mkdir -p /host/dev/pts /host/dev/shm /host/run/job
    mount -t devpts pts /host/dev/pts
    mount -t tmpfs shm /host/dev/shm
    mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 job /host/run/job
    chroot /host /bin/sh /run/job/guest.sh
    sync
    umount /host/run/job
else
    echo "cannot mount the host's root over 9p"
    echo "modules: \$(cat /proc/modules | cut -d' ' -f1)"
    echo "virtio devices: \$(ls /sys/bus/virtio/devices)"
fi
poweroff -f
EOF
chmod +x "$root/init"
(cd "$root" && find . | "$busybox" cpio -o -H newc 2>/dev/null | gzip -1 >"$job/initramfs.gz")
rm -rf "$root"

# What the guest runs, and where it finds things.
quoted() {
    printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}
cat >"$job/guest.sh" <<EOF
#!/bin/sh
export ZOVA_SOURCE_DIR=$(quoted "$source_dir") ZOVA_BUILD_DIR=$(quoted "$build_dir") ZOVA_JOB=/run/job
export ZOVA_SCENARIOS=$(quoted "$scenarios_dir") ZOVA_SOAK_RUNS=$(quoted "${ZOVA_SOAK_RUNS:-30}")
exec /bin/sh $(quoted "$here/guest.sh") $*
EOF

# KVM when a guest really starts with it: on some machines /dev/kvm opens
# but a guest never gets going, so a guest that only powers off is tried first.
accel=tcg
if [ -r /dev/kvm ] && [ -w /dev/kvm ] &&
    timeout 20 qemu-system-x86_64 -accel kvm -m 256 -nographic -no-reboot -kernel "$kernel" \
        -initrd "$job/initramfs.gz" -append "console=ttyS0 panic=-1 quiet zova_probe" </dev/null >/dev/null 2>&1; then
    accel=kvm
fi
echo "kernel tests: booting $kernel with $accel"

# A comma in QEMU's options is written twice.
opt() {
    printf '%s' "$1" | sed 's/,/,,/g'
}

timeout "${ZOVA_VM_TIME_LIMIT:-2400}" qemu-system-x86_64 -accel $accel -m 1536 -smp 2 -nodefaults -display none -serial stdio -no-reboot \
    -kernel "$kernel" -initrd "$job/initramfs.gz" \
    -append "console=ttyS0 panic=-1 loglevel=4" \
    -fsdev local,id=hostroot,path=/,security_model=none,readonly=on,multidevs=remap \
    -device virtio-9p-pci,fsdev=hostroot,mount_tag=hostroot \
    -fsdev local,id=source,path="$(opt "$source_dir")",security_model=none,readonly=on,multidevs=remap \
    -device virtio-9p-pci,fsdev=source,mount_tag=source \
    -fsdev local,id=build,path="$(opt "$build_dir")",security_model=none,readonly=on,multidevs=remap \
    -device virtio-9p-pci,fsdev=build,mount_tag=build \
    -fsdev local,id=scenarios,path="$(opt "$scenarios_dir")",security_model=none,readonly=on,multidevs=remap \
    -device virtio-9p-pci,fsdev=scenarios,mount_tag=scenarios \
    -fsdev local,id=job,path="$(opt "$job")",security_model=none,multidevs=remap \
    -device virtio-9p-pci,fsdev=job,mount_tag=job \
    </dev/null >"$job/console.log" 2>&1 || true

if [ ! -e "$job/results/GUEST-DONE" ]; then
    tail -n 30 "$job/console.log" >&2
    fail "the guest did not run to the end (console: $job/console.log)"
fi
echo "kernel tests: guest done ($(cat "$job/results/GUEST-DONE"))"
for r in "$job"/results/*.result; do
    [ -e "$r" ] || continue
    echo "  $(basename "$r" .result): $(head -1 "$r")"
done
