#!/usr/bin/env bash
# Checks the built Debian package with the tools Debian checks its own packages with:
#   check.sh DEB WORKDIR
# lintian (no error and no warning; informational tags are shown, not counted), the unpacked
# files' owners, desktop-file-validate on the menu entry, appstreamcli on the AppStream entry and
# the tree it lives in, man and lexgrog on the manual page, and one version everywhere: the
# package's, the changelog's newest entry, the AppStream entry's newest release and what the
# packaged program answers to --version (with no display).
#
# Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing).

set -uo pipefail
export LC_ALL=C.UTF-8

. "$(dirname "$0")/../support/testlib.sh"

deb=$1 work=$2

for tool in lintian dpkg-deb dpkg-parsechangelog desktop-file-validate appstreamcli man lexgrog; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -f "$deb" ] || { echo "FAILED: no package at $deb"; exit 1; }

failures=()
fail() {
    echo "FAIL: $*"
    failures+=("$*")
}

rm -rf "$work"
mkdir -p "$work"
root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAILED: dpkg-deb cannot unpack $deb"; exit 1; }

echo "-- lintian"
# lintian warns that it runs as root; that line goes to standard error and is no finding.
lintian --tag-display-limit 0 --display-info --pedantic "$deb" >"$work/lintian.txt" 2>"$work/lintian.err"
status=$?
cat "$work/lintian.txt"
grep -v 'running with root privileges is not recommended' "$work/lintian.err"
if grep -q '^[EW]: ' "$work/lintian.txt"; then
    fail "lintian has errors or warnings"
elif [ "$status" -ne 0 ]; then
    fail "lintian ended with status $status"
fi

echo "-- owners and modes"
others=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
[ -z "$others" ] || fail "files not owned by root:root: $others"
writable=$(dpkg-deb -c "$deb" | awk '$1 ~ /^.....w|^........w/')
[ -z "$writable" ] || fail "files writable by group or others: $writable"

echo "-- desktop entry"
mapfile -t entries < <(find "$root/usr/share/applications" -name '*.desktop' 2>/dev/null)
[ ${#entries[@]} -eq 1 ] || fail "${#entries[@]} desktop entries, expected 1"
for entry in "${entries[@]}"; do
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed on $entry"
    [ -z "$out" ] || fail "desktop-file-validate: $out"
done

echo "-- AppStream entry"
mapfile -t metainfo < <(find "$root/usr/share/metainfo" -name '*.metainfo.xml' 2>/dev/null)
[ ${#metainfo[@]} -eq 1 ] || fail "${#metainfo[@]} AppStream entries, expected 1"
for file in "${metainfo[@]}"; do
    appstreamcli validate --no-net --pedantic "$file" || fail "appstreamcli validate failed on $file"
    id=$(sed -n 's|^ *<id>\(.*\)</id>$|\1|p' "$file")
    [ "$(basename "$file")" = "$id.metainfo.xml" ] || fail "the AppStream id '$id' is not the file's name"
    [ -f "$root/usr/share/applications/$id.desktop" ] ||
        fail "no desktop entry named after the AppStream id '$id'"
done
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree failed"

echo "-- manual page"
page=$root/usr/share/man/man1/velmwhois.1.gz
if [ -f "$page" ]; then
    # man reads the page as groff would, and lists every warning groff has about it.
    MANWIDTH=80 man --warnings -l "$page" >"$work/manpage.txt" 2>"$work/manpage.err" ||
        fail "man -l failed on the manual page"
    [ -s "$work/manpage.err" ] && fail "man -l warns: $(cat "$work/manpage.err")"
    grep -q '^NAME' "$work/manpage.txt" && grep -q '^SYNOPSIS' "$work/manpage.txt" ||
        fail "the manual page has no NAME or SYNOPSIS section"
    whatis=$(lexgrog "$page" 2>&1) || fail "lexgrog cannot read the page's name line: $whatis"
    echo "$whatis"
else
    fail "no manual page at usr/share/man/man1/velmwhois.1.gz"
fi

echo "-- versions"
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/usr/share/doc/velmwhois/changelog.gz" >"$work/changelog"
changelog=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)
release=$(sed -n 's|^ *<release version="\([^"]*\)".*|\1|p' "${metainfo[0]:-/dev/null}" | head -1)
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/velmwhois" --version 2>&1)
echo "package $version, changelog $changelog, AppStream release $release, program: $answer"
[ "$changelog" = "$version" ] || fail "the changelog's newest entry is $changelog, not $version"
[ "$release" = "$version" ] || fail "the AppStream entry's newest release is $release, not $version"
[ "$answer" = "velmwhois $version" ] || fail "velmwhois --version says '$answer'"

echo "-- dependencies"
depends=$(dpkg-deb -f "$deb" Depends) recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
grep -qw 'fonts-liberation2' <<<"$depends" || fail "Depends lacks the font the layout is made for"
grep -qw 'qt6-translations-l10n' <<<"$depends, $recommends" || fail "Qt's translations are not declared"
grep -qw 'libcurl4' <<<"$depends" || fail "Depends lacks libcurl, which the RDAP module loads"
grep -qw 'ca-certificates' <<<"$depends, $recommends" || fail "the trust store RDAP checks against is not declared"

if [ ${#failures[@]} -gt 0 ]; then
    echo
    echo "FAILED: ${#failures[@]} check(s):"
    printf '  - %s\n' "${failures[@]}"
    exit 1
fi
echo "PASSED: lintian, desktop-file-validate, appstreamcli, man and the versions agree on $(basename "$deb")"
