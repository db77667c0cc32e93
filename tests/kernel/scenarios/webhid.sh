# shellcheck shell=sh
# The page in headless Chromium over real WebHID: the browser's policy grants
# the unit behind the gadget to the page's origin on localhost (no chooser);
# the page checks it as it loads, with no click, and then the start-up check
# and a timing change send the frames the shared vectors give, as the unit's
# trace shows them.
# A browser under emulation takes minutes where others take seconds:
# time limit: 900 s
# shellcheck source=tests/kernel/lib.sh
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
site=$ZOVA_BUILD_DIR/tests/web/out/site
[ -f "$site/index.html" ] || fail "no built page in $site (the test web_build builds it)"
command -v chromium >/dev/null || fail "chromium is missing (apt-get install chromium)"
cases=$ZOVA_SOURCE_DIR/tests/vectors/adjust_frames.json
port=8391
# The page is served on localhost: the guest's loopback must be up.
ip link set lo up || fail "cannot bring up the loopback interface"

# Chromium reads managed policies from /etc/chromium/policies/managed; the
# shared root is read-only here, so /etc/chromium becomes a copy in memory.
mkdir -p etc-chromium
cp -a /etc/chromium/. etc-chromium/
mount -t tmpfs chromium-etc /etc/chromium
trap 'umount /etc/chromium 2>/dev/null' EXIT
cp -a etc-chromium/. /etc/chromium/
mkdir -p /etc/chromium/policies/managed
# The first unit of the accepted list is the one gadget.sh makes by default
# (its vendor and product, split into the positional parameters).
# shellcheck disable=SC2046
set -- $(grep -m1 '^[0-9A-Fa-f]' "$ZOVA_SOURCE_DIR/devicelink/accepted_units.list")
cat >/etc/chromium/policies/managed/zova3-webhid.json <<POLICY
{"WebHidAllowDevicesForUrls": [{"devices": [{"vendor_id": $((0x$1)), "product_id": $((0x$2))}],
                                "urls": ["http://localhost:$port"]}]}
POLICY

start_unit web Z3-WEB --trace
NODE_PATH=/usr/share/nodejs node "$ZOVA_SOURCE_DIR/tests/web/drive.js" real --site "$site" \
    --port $port --cases "$cases" --expect expected.frames --limit 840 --idle-limit 300 ||
    { cat web.sim; fail "the page did not run its case over WebHID"; }
stop_unit "$sim_pid"
# The frames the unit received: the last eight bytes of each traced line.
grep -v 'serving on\|frames received' web.sim |
    awk '{ s = ""; for (i = NF - 7; i <= NF; i++) s = s $i; print tolower(s) }' >received.frames
echo "expected:"; cat expected.frames
echo "received:"; cat received.frames
cmp expected.frames received.frames || fail "the unit behind the gadget received other frames than the vectors give"
