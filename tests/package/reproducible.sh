#!/usr/bin/env bash
# Builds the Debian package twice from the source tree and checks that the two are the same, byte
# for byte:
#   reproducible.sh SOURCE WORKDIR GENERATOR BUILD_TYPE CXX_COMPILER
# Each build gets a copy of SOURCE of its own, in folders of other names and depths, copied at
# other times (so its files have other times, as a fresh clone's have), with the build tree inside
# the copy in one and beside it in the other; and it configures, builds and packs under another
# umask (022, 077), locale (C, C.UTF-8) and time zone, a few seconds later by the clock, with no
# SOURCE_DATE_EPOCH given. Only what the package holds is built (no tests, no benchmarks). Every
# date in the package must then be that of the changelog's newest entry.
#
# On a difference it names what differs: with diffoscope where it is installed, else as a list
# of the differing members of the package and of its archives, with their first differing bytes.
#
# Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing). The two packages stay in
# WORKDIR, and after a failure the two trees too.

set -uo pipefail
export LC_ALL=C

. "$(dirname "$0")/../support/testlib.sh"

if [ $# -ne 5 ]; then
    echo "usage: $0 SOURCE WORKDIR GENERATOR BUILD_TYPE CXX_COMPILER" >&2
    exit 2
fi
source=$1 work=$2 generator=$3 type=$4 cxx=$5

for tool in cmake cpack tar ar cmp od dd dpkg-deb dpkg-parsechangelog; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
if [ -z "$work" ] || [ "$work" = / ]; then
    echo "bad work folder: '$work'"
    exit 2
fi
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# copy FOLDER: the source tree without any build tree in it (a folder holding a CMakeCache.txt)
# or version control; the copies' files are dated when they are copied.
copy() {
    mkdir -p "$1"
    tar -C "$source" --exclude-tag-all=CMakeCache.txt --exclude=.git -cf - . | tar -C "$1" -xmf -
}

# build N SOURCE BUILD UMASK LOCALE TZ: one package, in $work/deb$N.
build() {
    local n=$1 src=$2 tree=$3 log=$work/build$1.log
    echo "-- build $n: umask $4, LC_ALL=$5, TZ=$6, source $src, build tree $tree"
    if ! (
        umask "$4"
        export LC_ALL=$5 TZ=$6
        unset SOURCE_DATE_EPOCH LANG LANGUAGE
        cmake -S "$src" -B "$tree" -G "$generator" -DCMAKE_BUILD_TYPE="$type" \
            -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=OFF &&
            cmake --build "$tree" -j "$jobs" &&
            cpack --config "$tree/CPackConfig.cmake" -B "$work/deb$n"
    ) >"$log" 2>&1; then
        tail -20 "$log"
        echo "FAILED: build $n did not make a package (see $log)"
        exit 1
    fi
    debs[n]=$(find "$work/deb$n" -maxdepth 1 -name '*.deb' -print -quit)
    [ -n "${debs[n]}" ] || { echo "FAILED: build $n made no .deb (see $log)"; exit 1; }
}

# unpack DEB FOLDER: the package's members, and its two archives unpacked beside them.
unpack() {
    mkdir -p "$2/members" "$2/control" "$2/data"
    (cd "$2/members" && ar x "$1") || return 1
    dpkg-deb -e "$1" "$2/control" && dpkg-deb -x "$1" "$2/data"
}

# first_difference A B: where the files first differ and their bytes from there.
first_difference() {
    local at
    at=$(cmp "$1" "$2" 2>&1 | sed -n 's/.* differ: \(byte\|char\) \([0-9]*\),.*/\2/p')
    if [ -z "$at" ]; then
        cmp "$1" "$2" 2>&1 | sed 's/^/      /'
        return
    fi
    echo "      from byte $at:"
    echo "        $(od -A n -t x1 -j $((at - 1)) -N 16 "$1")"
    echo "        $(od -A n -t x1 -j $((at - 1)) -N 16 "$2")"
}

# differing_files A B WHAT: every file of the two folders that is missing in one or differs.
differing_files() {
    local file
    while read -r file; do
        if [ ! -e "$1/$file" ] || [ ! -e "$2/$file" ]; then
            echo "   $3 $file: only in build $([ -e "$1/$file" ] && echo 1 || echo 2)"
        elif [ -f "$1/$file" ] && ! cmp -s "$1/$file" "$2/$file"; then
            echo "   $3 $file differs"
            first_difference "$1/$file" "$2/$file"
        fi
    done < <({ (cd "$1" && find . -mindepth 1) && (cd "$2" && find . -mindepth 1); } | sort -u)
}

# listing PART DEB: the table of contents (modes, owners, sizes, dates and names) of the package
# itself (PART "package"), of its control archive ("control") or of its data archive ("data").
listing() {
    case $1 in
    package) TZ=UTC0 ar tv "$2" ;;
    control) dpkg-deb --ctrl-tarfile "$2" | TZ=UTC0 tar -tv --full-time --numeric-owner -f - ;;
    data) dpkg-deb --fsys-tarfile "$2" | TZ=UTC0 tar -tv --full-time --numeric-owner -f - ;;
    esac
}

report() {
    echo "-- what differs"
    if command -v diffoscope >/dev/null; then
        diffoscope --text "$work/diffoscope.txt" "${debs[1]}" "${debs[2]}" >/dev/null 2>&1
        head -200 "$work/diffoscope.txt"
        echo "   (diffoscope's whole report: $work/diffoscope.txt)"
        return
    fi
    unpack "${debs[1]}" "$work/unpacked1" && unpack "${debs[2]}" "$work/unpacked2" ||
        { echo "   cannot unpack the packages"; return; }
    differing_files "$work/unpacked1/members" "$work/unpacked2/members" "member"
    differing_files "$work/unpacked1/control" "$work/unpacked2/control" "control.tar:"
    differing_files "$work/unpacked1/data" "$work/unpacked2/data" "data.tar:"
    local part
    for part in package control data; do
        diff <(listing $part "${debs[1]}") <(listing $part "${debs[2]}") >"$work/$part.diff" &&
            continue
        echo "   the $part's table of contents (modes, owners, sizes, dates) differs," \
            "< build 1, > build 2:"
        grep '^[<>]' "$work/$part.diff" | sed 's/^/      /'
    done
}

# The dates of the package's members (from their ar headers: a name of 16 bytes, then the time
# in seconds) and of its archives' members, one "YYYY-MM-DD HH:MM:SS: NAME" a line, in UTC.
package_dates() {
    local size offset=8 header name
    size=$(stat -c %s "$1")
    while [ "$offset" -lt "$size" ]; do
        header=$(dd if="$1" bs=1 skip="$offset" count=60 2>/dev/null)
        name=${header:0:16}
        echo "$(date -u -d "@${header:16:12}" '+%Y-%m-%d %H:%M:%S'): ${name%% *}"
        offset=$((offset + 60 + ${header:48:10}))
        offset=$((offset + offset % 2))
    done
    for part in --ctrl-tarfile --fsys-tarfile; do
        dpkg-deb "$part" "$1" | TZ=UTC0 tar -tv --full-time -f - | awk '{ print $4 " " $5 ": " $6 }'
    done
}

declare -a debs
started=$(date +%s)
copy "$work/one/velmwhois"
build 1 "$work/one/velmwhois" "$work/one/velmwhois/build" 022 C UTC0
# The second build starts a few seconds after the first one on the clock, whatever its speed.
while [ $(($(date +%s) - started)) -lt 3 ]; do sleep 1; done
copy "$work/second-place/deeper/source"
build 2 "$work/second-place/deeper/source" "$work/second-place/b" 077 C.UTF-8 XYZ-10

sha256sum "${debs[@]}" | sed "s|$work/||"
if ! cmp -s "${debs[1]}" "${debs[2]}"; then
    report
    echo "FAILED: two builds of the same sources give different packages"
    exit 1
fi

# One date in the package: the changelog's newest entry's, as dpkg reads it.
epoch=$(dpkg-parsechangelog -l "$source/packaging/changelog" -S Timestamp)
expected=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
others=$(package_dates "${debs[1]}" | grep -v "^$expected: ")
if [ -n "$others" ]; then
    echo "$others" | sed 's/^/   /'
    echo "FAILED: these members are not dated $expected, the changelog's newest entry"
    exit 1
fi
rm -rf "$work/one" "$work/second-place"
echo "PASSED: the two builds give the same package, $(basename "${debs[1]}"), every member dated" \
    "$expected (${SECONDS} s)"
