# shellcheck shell=sh
# Every operation through the real node: the same commands against the unit
# behind the gadget and against a reference unit on a socket; the frames each
# unit received, its flash afterwards, the capture and zova3's words agree,
# and the command file lies in the unit's flash where it was loaded.
# shellcheck source=tests/kernel/lib.sh
. "$ZOVA_SOURCE_DIR/tests/kernel/lib.sh"
printf 'command file of the kernel test\r\n' >commands.txt
# operations FOLDER: the commands, their files in FOLDER.
operations() (
    mkdir -p "$1"
    cd "$1" || return 1
    "$zova3" update "$examples/example.z3b" || return 1
    "$zova3" capture -o picture.bmp || return 1
    "$zova3" timing show || return 1
    "$zova3" timing set h2pos=150 v2size=470 || return 1
    "$zova3" timing show || return 1
    "$zova3" timing save saved.timing || return 1
    "$zova3" timing set h2pos=100 || return 1
    "$zova3" timing load saved.timing || return 1
    "$zova3" timing show || return 1
    "$zova3" key menu ok 0x4B || return 1
    "$zova3" load ../commands.txt || return 1
)
start_unit unit1 Z3-OPS --trace --flash "$ZOVA_WORK/gadget.flash"
start_reference --trace --flash "$ZOVA_WORK/ref.flash"
# Both units at once: each is paced, and the guest mostly waits on them.
(ZOVA3_DEVICE=$ref_socket operations ref >ref.out 2>&1; echo $? >ref.status) &
reference=$!
began=$(now)
ZOVA3_DEVICE=$node operations gadget >gadget.out 2>&1 || { cat gadget.out; fail "an operation failed through $node"; }
echo "operations through usbhid: $(elapsed "$began" "$(now)") s"
wait "$reference"
[ "$(cat ref.status)" = 0 ] || { cat ref.out; fail "an operation failed on the socket"; }
stop_unit "$sim_pid"
stop_unit "$ref_pid"
cat gadget.out
sed "s|$node|UNIT|g" gadget.out >gadget.words
sed "s|$ref_socket|UNIT|g" ref.out >ref.words
diff ref.words gadget.words || fail "zova3 said other things through the node"
traced_frames unit1.sim >gadget.frames
traced_frames ref.sim >ref.frames
cmp ref.frames gadget.frames || fail "the unit behind the gadget received other frames"
[ "$(grep -c . gadget.frames)" -gt 100 ] || fail "too few frames traced"
cmp ref.flash gadget.flash || fail "the flash behind the gadget differs"
cmp ref/picture.bmp gadget/picture.bmp || fail "the capture differs"
cmp ref/saved.timing gadget/saved.timing || fail "the saved timing differs"
# 640x480: width and height at bytes 18 and 22 of the header (a height below
# zero for rows stored top down).
# shellcheck disable=SC2046 # the two numbers, as $1 and $2
set -- $(od -An -td4 -j18 -N8 gadget/picture.bmp)
case "$1 $2" in
"640 480" | "640 -480") ;;
*) fail "the capture is $1 by $2, not 640x480" ;;
esac
size=$(stat -c %s commands.txt)
cmp -n "$size" commands.txt gadget.flash "0" "$((0xE8000))" || fail "the command file is not at 0xE8000"
expect_grep "h2pos *150" gadget.out
expect_grep "remote_key *13 05" gadget.frames
expect_grep "remote_key *13 4B" gadget.frames
