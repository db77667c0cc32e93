#!/usr/bin/env bash
# Runs build/bench/bench_flash with a screen reader's bridge taking the
# windows' events: on an X server without a screen (Xvfb), with an AT-SPI bus
# and a listener registered for the events a screen reader follows, so that
# Qt's bridge sends every text and value change over D-Bus. The offscreen
# platform has no such bridge: build/bench/bench_flash run on its own gives the
# figures with accessibility off. Installs Xvfb, the AT-SPI bus and pyatspi
# when they are missing. Run as root on Debian 12.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
missing=()
for p in xvfb at-spi2-core dbus-x11 python3-pyatspi; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target bench_flash

source scripts/xvfb-session.sh

start_xvfb

# A screen reader in miniature: it asks for the events Orca follows and takes
# each one off the bus.
cat >"$work/listener.py" <<'PY'
import pyatspi
def heard(event):
    pass
pyatspi.Registry.registerEventListener(heard, "object:text-changed", "object:property-change",
                                       "object:state-changed", "object:value-changed", "focus:")
pyatspi.Registry.start()
PY

export DISPLAY=$display
# shellcheck disable=SC2016 # expanded by the inner bash
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  sleep 1
  /usr/bin/python3 "$1/listener.py" >/dev/null 2>&1 &
  sleep 1
  QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 build/bench/bench_flash
  kill %1 %2 2>/dev/null || true
' bench "$work"
