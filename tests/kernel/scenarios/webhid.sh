# shellcheck shell=sh
# The page in headless Chromium over real WebHID: the browser's policy grants
# the unit behind the gadget to the page's origin on localhost (no chooser);
# the page checks it as it loads, with no click, and then the start-up check
# and a timing change send the frames the shared vectors give, as the unit's
# trace shows them. The same page then writes the example package, each
# entry's sum check alike, and captures the unit's picture: the unit's flash
# ends byte for byte as a reference unit's after zova3 update, with the
# package's application where it belongs; the BMP the browser saved is
# zova3 capture's byte for byte (the PNG and the canvas the same pixels);
# and for both the unit received the frames the reference received from
# zova3.
# A browser under emulation takes minutes where others take seconds, and its
# update takes five to ten (each of its eighteen thousand frames crosses the
# browser's processes):
# time limit: 1500 s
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

# A picture of a width that is not a multiple of four (the unit pads it), and
# small, for a quick read-out under emulation.
start_unit web Z3-WEB --trace --flash "$ZOVA_WORK/gadget.flash" --picture-size 150x110
began=$(now)
NODE_PATH=/usr/share/nodejs node "$ZOVA_SOURCE_DIR/tests/web/drive.js" real --site "$site" \
    --port $port --cases "$cases" --expect expected.frames --examples "$examples" --bmp page.bmp \
    --limit 1440 --idle-limit 1200 ||
    { tail -n 40 web.sim; fail "the page did not run its case, the update and the capture over WebHID"; }
echo "the page's run over WebHID: $(elapsed "$began" "$(now)") s"
stop_unit "$sim_pid"
traced_frames web.sim >gadget.trace
# The timing case's frames, first: the last eight bytes of each traced line.
timing=$(grep -c . expected.frames)
head -n "$timing" gadget.trace |
    awk '{ s = ""; for (i = NF - 7; i <= NF; i++) s = s $i; print tolower(s) }' >received.frames
echo "expected:"; cat expected.frames
echo "received:"; cat received.frames
cmp expected.frames received.frames || fail "the unit behind the gadget received other frames than the vectors give"
# The update's and the capture's, after them, as traced.
tail -n +"$((timing + 1))" gadget.trace >gadget.frames

# The reference serves the same picture.
start_reference --trace --flash "$ZOVA_WORK/ref.flash" --picture-size 150x110
{ ZOVA3_DEVICE=$ref_socket "$zova3" update "$examples/example.z3b" &&
    ZOVA3_DEVICE=$ref_socket "$zova3" capture -o ref.bmp; } >ref.out 2>&1 ||
    { cat ref.out; fail "zova3 failed on the reference unit"; }
stop_unit "$ref_pid"
# zova3 opens each command with the presence query; the page, connected
# since it loaded, sends none before its update (whose frames give every byte)
# and checks the unit again before its capture.
traced_frames ref.sim >ref.trace
head -n 1 ref.trace | grep -q '^presence_query' || fail "zova3 update did not open with the presence query"
tail -n +2 ref.trace >ref.frames
echo "frames of the update and the capture: $(grep -c . ref.frames) from zova3, $(grep -c . gadget.frames) from the page"
cmp ref.frames gadget.frames ||
    { diff ref.frames gadget.frames | head -n 20; fail "the unit behind the gadget received other frames than the reference from zova3"; }
cmp ref.flash gadget.flash || fail "the flash behind the gadget differs from the reference's"
size=$(stat -c %s "$examples/app.bin")
cmp -n "$size" "$examples/app.bin" gadget.flash 0 "$((0xE8000))" || fail "app.bin is not at 0xE8000"
cmp ref.bmp page.bmp || fail "the page's BMP is not zova3 capture's byte for byte"
