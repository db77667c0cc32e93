#!/usr/bin/env bash
# Seeds a corpus folder per fuzz target under $1 from examples/ and from the
# fixtures the tests use (written here as the tests write them). Files already
# in a corpus stay: what earlier runs found is kept.
set -euo pipefail
root=$1
src=$(cd "$(dirname "$0")/.." && pwd)
ex=$src/examples

for t in package address hex timing_file report_descriptor greeting unit trace; do
  mkdir -p "$root/$t"
done

# Writes the bytes given as hexadecimal pairs (blanks and line ends allowed) to a file.
bytes() {
  local hex=${2//[$' \n']/} escaped=
  for ((i = 0; i < ${#hex}; i += 2)); do escaped+="\\x${hex:i:2}"; done
  printf '%b' "$escaped" >"$1"
}
# n zero bytes as hexadecimal pairs.
zeros() { printf '00%.0s' $(seq "$1"); }

# Packages: the example, and the shapes the package tests use.
cp "$ex/example.z3b" "$root/package/example.z3b"
printf 'download,a.bin,&HE8000\r\ndownload_hex_prog,prog.hex,0\r\n' >"$root/package/crlf.z3b"
printf '"download" , "sub\\a b.bin" ,&he8000\rdownload_hex_short,../boot.hex,\n' >"$root/package/quoted_cr.z3b"
printf 'download,\x83\x74\x83\x40\x83\x43\x83\x8b.bin,&HE8000\r\n' >"$root/package/shift_jis.z3b"
printf 'Download,a.bin,&HE8000\r\ndownload,"unterminated' >"$root/package/unknown_kind.z3b"

# Addresses, as package fields hold them.
for a in '&HE8000' '&hFFFFFF' '  -12.5' '+0.5e3' '&HZZ' '' '1.5.5' '99999999999999999999999999' '&H8000x'; do
  printf '%s' "$a" >"$root/address/$(printf '%s' "$a" | md5sum | cut -c1-12)"
done

# HEX images: the examples, and one record of each kind the loaders look at.
cp "$ex"/*.hex "$root/hex/"
printf ':020000040000FA\n:10000000000102030405060708090A0B0C0D0E0F78\n:0E0010000102030405060708090A0B0C0D0E6C\n:020000040001F9\n:00000001FF\n' \
  >"$root/hex/records.hex"

# Timing data files: a whole table of zeros, and one with every 12-bit value at its top.
head -c 257 /dev/zero >"$root/timing_file/zeros.dat"
top=$(zeros 257)
set_byte() { top=${top:0:$(($1 * 2))}$2${top:$(($1 * 2 + 2))}; }
for low in 2 6 10 14 40 44 54 58 62 66; do set_byte "$low" FF; set_byte $((low + 2)) 0F; done
for low in 18 20 48 50; do set_byte "$low" FF; done
bytes "$root/timing_file/top.dat" "$top"
# Report descriptors of tests/test_report_descriptor.cpp.
d=$root/report_descriptor
bytes "$d/boot_mouse" '05 01 09 02 A1 01 09 01 A1 00 05 09 19 01 29 03 15 00 25 01 95 03 75 01 81 02 95 01 75 05
  81 01 05 01 09 30 09 31 15 81 25 7F 75 08 95 02 81 06 C0 C0'
bytes "$d/boot_keyboard" '05 01 09 06 A1 01 05 07 19 E0 29 E7 15 00 25 01 75 01 95 08 81 02 95 01 75 08 81 01 95 05
  75 01 05 08 19 01 29 05 91 02 95 01 75 03 91 01 95 06 75 08 15 00 25 65 05 07 19 00 29 65 81 00 C0'
bytes "$d/vendor_64" '06 00 FF 09 01 A1 01 19 01 29 40 15 00 26 FF 00 75 08 95 40 81 00 19 01 29 40 91 00 C0'
bytes "$d/report_ids" '85 01 75 08 95 07 81 02 85 02 95 03 81 02 85 03 75 10 95 02 91 02 B1 02'
bytes "$d/push_pop_long_item" '75 08 95 04 A4 95 10 81 02 B4 81 02 FE 02 10 91 91 91 02'

# A unit's greeting (17A7:0001, version 0111, 65-byte reports) and its replies
# to the presence query and a checksum poll; length-prefixed messages.
bytes "$root/greeting/unit" "0A A7 17 01 00 11 01 41 00 41 00
  41 00 5A 33 11 01 01 $(zeros 59)
  04 00 01 34 12"
bytes "$root/greeting/short_reports" '0A A7 17 01 00 11 01 02 00 09 00 01 00'

# Frame sequences to the unit (after two bytes of input report length, 65):
# presence, an erase, a 16-byte write with its two data frames, the checksum
# and its polls; timing access, a read, a write and apply; picture info, a
# line read and the freeze.
bytes "$root/unit/flash" '41 00
  09 00 02 00 00 00 00 00 00 00
  09 00 04 00 80 0E 00 00 00 00
  09 00 01 00 80 0E 00 10 00 00
  09 00 00 01 02 03 04 05 06 07
  09 00 08 09 0A 0B 0C 0D 0E 0F
  09 00 06 00 80 0E 00 10 00 00
  09 00 00 00 00 00 00 00 00 00
  09 00 00 00 00 00 00 00 00 00
  09 00 0B 00 00 80 0F F8 7F 00'
bytes "$root/unit/timing_picture" '41 00
  09 00 0F 01 00 00 00 00 00 00
  09 00 10 00 00 08 00 00 00 00
  09 00 11 02 00 01 02 03 04 00
  09 00 12 00 00 00 00 00 00 00
  09 00 14 00 00 00 00 00 00 00
  09 00 15 00 00 04 00 00 00 00
  09 00 16 01 00 00 00 00 00 00
  09 00 13 05 00 00 00 00 00 00
  03 00 0F'

# Traces: the ones the tests replay, and a header of a newer major version.
cp "$src"/tests/traces/*.jsonl "$root/trace/" 2>/dev/null || true
printf '{"format":"zova3-trace","version":"2.0","program":"zova3"}\n' >"$root/trace/newer.jsonl"
