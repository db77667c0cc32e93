#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the run need, when
# any of them is missing. Run as root on Debian 12.
set -euo pipefail

# ccache: scripts/test.sh builds through it, so that a run after the first
# rebuilds only what changed, in each of its build trees.
# umockdev: the tests against mocked hidraw nodes (its preload and wrapper).
# dpkg-dev and file compute the Debian package's dependencies;
# desktop-file-utils and appstream validate its menu entries and metainfo;
# lintian, Debian's own check of a package, judges the whole .deb.
# clang and libclang-rt-14-dev build the libFuzzer targets (scripts/fuzz.sh).
# qt6-wayland and weston: the windows' tests on a headless Wayland compositor;
# xvfb and xdotool: the tests that click from outside through an X server;
# openbox (and x11-utils' xprop) the window manager and panel of the small-screen test.
# libicu-dev: the package reader decodes Shift-JIS packages with ICU's
# converter, the one Qt uses, so that the reader needs no Qt.
# zsh runs zova3's zsh completion in its test.
# clang-format and shellcheck hold the C++ sources and the shell scripts to the
# house style (scripts/check-format.sh); npm installs the pinned ESLint and
# Prettier that hold the JavaScript, HTML and CSS to it (tools/lint/).
# qt6-tools-dev, qt6-l10n-tools and qt6-tools-dev-tools: lrelease and lupdate
# for the translations; qt6-translations-l10n: Qt's own translations, which the
# windows load for the parts Qt draws (file dialogs, questions' buttons), and
# which the tests of those parts in Japanese read.
# dbus and python3-dbusmock: the sleep inhibitor's tests run a mocked logind
# (dbusmock's logind template) on a private bus started by dbus-daemon.
# qemu-system-x86, linux-image-amd64 and busybox-static: the kernel tests boot
# Debian's kernel in a virtual machine from an initramfs of busybox; inside it
# strace (which nodes a command opens), udev (udevadm test of the rule) and
# procps (pgrep) come from this machine's root, shared with the guest.
# emscripten and node-acorn (its optimiser's parser) build the page and the
# virtual unit's model to WebAssembly; chromium, driven headless through its
# DevTools protocol by nodejs with node-ws, runs the page in the browser tests
# and in the kernel tests' guest.
packages=(cmake ninja-build g++ ccache pkg-config qt6-base-dev libicu-dev libgtest-dev fonts-noto-cjk umockdev libumockdev-dev
          dpkg-dev file desktop-file-utils appstream lintian clang libclang-rt-14-dev
          qt6-qpa-plugins qt6-wayland weston xvfb xdotool openbox x11-utils zsh
          qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools qt6-translations-l10n clang-format shellcheck dbus python3-dbusmock
          qemu-system-x86 linux-image-amd64 busybox-static strace udev procps
          emscripten node-acorn nodejs node-ws chromium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A nodejs from elsewhere brings its own npm, which Debian's package would clash with.
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
