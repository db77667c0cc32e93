#!/usr/bin/env bash
# Builds the Debian package from a build tree, installs it, checks what it
# installed, and removes it again. Called by scripts/test.sh; needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export DEBIAN_FRONTEND=noninteractive

fail() { echo "check-package: $*" >&2; exit 1; }
package_status() { dpkg-query -W -f='${Status}' zova3-tools 2>/dev/null || true; }

# A package left installed by an earlier, interrupted run goes first, so that
# what is checked below is what this build installs.
if [[ -n $(package_status) && $(package_status) != *not-installed ]]; then
  apt-get remove --purge -y -qq zova3-tools >/dev/null
fi

rm -f "$build"/zova3-tools_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/zova3-tools_*_amd64.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack wrote no zova3-tools_<version>_amd64.deb"
deb=$(realpath "${debs[0]}")
version=$(dpkg-deb -f "$deb" Version)
[[ $(basename "$deb") == "zova3-tools_${version}_amd64.deb" ]] || fail "unexpected name $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libqt6widgets6 <<<"$depends" || fail "no computed library dependencies"
grep -q qt6-qpa-plugins <<<"$depends" || fail "no dependency on the platform plugins the windows need"
dpkg-deb -f "$deb" Recommends | grep -q qt6-wayland || fail "qt6-wayland, the windows' Wayland plugin, is not recommended"

# Debian's own judge of packages: no error at all; the warnings it may still
# give are the ones packaging/debian/lintian-overrides explains.
if ! lintian --fail-on error,warning --suppress-tags-from-file packaging/debian/lintian-overrides "$deb"; then
  fail "lintian found what packaging/debian/lintian-overrides does not explain"
fi

apt-get install -y -qq "$deb" >/dev/null 2>&1 || apt-get install -y "$deb"

# The programs know the upstream version, the package's without its release.
upstream=${version%-*}
programs=(vsadjust vsupdate zova3 zova3-sim)
for p in "${programs[@]}"; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "/usr/bin/$p" --version) || fail "$p --version failed"
  [[ $out == "$p $upstream" ]] || fail "$p --version printed '$out', not '$p $upstream'"
done

expected=(/usr/lib/udev/rules.d/60-zova3.rules /usr/share/bash-completion/completions/zova3
          /usr/share/zsh/vendor-completions/_zova3 /usr/share/doc/zova3-tools/copyright
          /usr/share/doc/zova3-tools/changelog.Debian.gz)
for p in "${programs[@]}"; do
  expected+=("/usr/bin/$p" "/usr/share/man/man1/$p.1.gz" "/usr/share/man/ja/man1/$p.1.gz")
done
for app in vsadjust vsupdate; do
  expected+=("/usr/share/applications/jp.zova3.$app.desktop" "/usr/share/metainfo/jp.zova3.$app.metainfo.xml"
             "/usr/share/icons/hicolor/scalable/apps/$app.svg")
  for size in 16 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app.png")
  done
done
installed=$(dpkg -L zova3-tools)
for f in "${expected[@]}"; do
  grep -qx "$f" <<<"$installed" || fail "not installed: $f"
  [[ -f $f ]] || fail "listed but missing: $f"
done
unexpected=$(grep -v -x -F -f <(printf '%s\n' "${expected[@]}") <<<"$installed" | while read -r f; do
  [[ -d $f ]] || echo "$f"; done)
[[ -z $unexpected ]] || fail "installed beyond the expected files: $unexpected"
bash -c 'source /usr/share/bash-completion/completions/zova3 && complete -p zova3' >/dev/null ||
  fail "the bash completion does not register for zova3"
cmp -s /usr/share/zsh/vendor-completions/_zova3 <(/usr/bin/zova3 completion zsh) ||
  fail "the installed zsh completion differs from what zova3 writes"
cmp -s /usr/lib/udev/rules.d/60-zova3.rules "$build/packaging/60-zova3.rules" || fail "installed udev rule differs"
for page in "${programs[@]}"; do gzip -t "/usr/share/man/man1/$page.1.gz"; done
for page in "${programs[@]}"; do gzip -t "/usr/share/man/ja/man1/$page.1.gz"; done
gzip -t /usr/share/doc/zova3-tools/changelog.Debian.gz
[[ $(zcat /usr/share/doc/zova3-tools/changelog.Debian.gz | head -n 1) == "zova3-tools ($version) "* ]] ||
  fail "the changelog's first entry is not for version $version"

desktop-file-validate /usr/share/applications/jp.zova3.vsadjust.desktop /usr/share/applications/jp.zova3.vsupdate.desktop ||
  fail "desktop-file-validate"
appstreamcli validate --no-net /usr/share/metainfo/jp.zova3.vsadjust.metainfo.xml \
  /usr/share/metainfo/jp.zova3.vsupdate.metainfo.xml

apt-get remove --purge -y -qq zova3-tools >/dev/null
[[ -z $(package_status) || $(package_status) == *not-installed ]] || fail "not purged: $(package_status)"
for f in "${expected[@]}"; do
  [[ ! -e $f ]] || fail "left behind after removal: $f"
done
echo "check-package: $(basename "$deb") builds, installs, validates and removes cleanly"
