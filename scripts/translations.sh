#!/usr/bin/env bash
# Brings the Qt Linguist catalogues in translations/ up to date with the
# sources (lupdate), so that a translator sees every new text as unfinished.
# With --check it changes nothing and fails when a catalogue lacks a text,
# holds one the sources no longer have, or has an unfinished translation.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}
check=0
[[ ${1:-} == --check ]] && check=1

# catalogue: the folders whose sources it translates, from the one list
declare -A sources=()
while read -r catalogue _library folders; do
  [[ -z $catalogue || $catalogue == \#* ]] && continue
  sources[$catalogue]=$folders
done <"$root/translations/catalogues.list"

status=0
# A catalogue the build does not list would never reach a program.
for ts in "$root"/translations/*.ts; do
  if ! grep -q "[ (]$(basename "$ts")[ )]" "$root/translations/catalogue_files.cmake"; then
    echo "$(basename "$ts"): not listed in translations/catalogue_files.cmake" >&2
    status=1
  fi
done
for ts in "$root"/translations/*.ts; do
  name=$(basename "$ts" .ts)
  catalogue=${name%_*}
  dirs=()
  for d in ${sources[$catalogue]}; do dirs+=("$root/$d"); done
  if ((check)); then
    work=$(mktemp -d)
    cp "$ts" "$work/$name.ts"
    "$lupdate" -silent -no-obsolete -locations none -extensions cpp,h "${dirs[@]}" -ts "$work/$name.ts"
    if ! diff -u "$ts" "$work/$name.ts"; then
      echo "$name.ts: not up to date with the sources (scripts/translations.sh brings it up to date)" >&2
      status=1
    fi
    if grep -nE 'type="(unfinished|vanished|obsolete)"|<translation></translation>|<translation/>' "$work/$name.ts"; then
      echo "$name.ts: unfinished or missing translations above" >&2
      status=1
    fi
    rm -rf "$work"
  else
    "$lupdate" -no-obsolete -locations none -extensions cpp,h "${dirs[@]}" -ts "$ts"
  fi
done
exit $status
