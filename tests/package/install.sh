#!/usr/bin/env bash
# Installs the built package into a bare Debian 12 and starts the installed program there:
#   install.sh DEB PROGRAM XTOOL SHOTDIFF WORKDIR
#
# The bare system is made with debootstrap (the minbase variant) from the Debian mirror this
# machine's apt uses, read from apt's own sources at run time. The package goes in with
# `apt-get install ./….deb` and --no-install-recommends, so the program has only what the package
# itself declares it needs; nothing of the build is in the chroot.
#
# Then, in a network namespace of its own with only the loopback device (nothing leaves the
# machine), the build tree's PROGRAM and the installed one each run once on a fresh private Xvfb
# without a window manager, through the same steps: the main window (exactly one mapped, titled
# "VelmWhoIs"), the About window over it, and the server access error window after a lookup that
# cannot reach its server; closing the main window ends the program with code 0. The screen is
# photographed at each step once it stands still. The installed program's pictures must be the
# build tree's pixel for pixel: a missing font, a missing image plugin or any text drawn with
# other metrics (cut off, or wider than its label) shows as differing pixels.
#
# Exit status: 0 passed, 1 failed, 77 skipped (not root, a tool missing, no Debian 12 source in
# apt's sources, or the chroot cannot be made: no mount namespace, or the mirror cannot be
# reached). The pictures, logs and, after a failure, the chroot stay in WORKDIR.

set -uo pipefail
export LC_ALL=C

. "$(dirname "$0")/../support/testlib.sh"
codename=bookworm # Debian 12

# ---------------------------------------------------------------------------------------------
# The chroot's phases, each run by the outer part below in namespaces of its own.

# install: in a private mount namespace (with network), the package and what it depends on.
if [ "${1:-}" = --install ]; then
    root=$2 deb=$3
    mount -t proc proc "$root/proc" || exit 1
    cp "$deb" "$root/tmp/" || exit 1
    chroot "$root" apt-get update -q || exit 1
    chroot "$root" /usr/bin/env DEBIAN_FRONTEND=noninteractive sh -c \
        "cd /tmp && apt-get install -y -q --no-install-recommends './$(basename "$deb")'"
    exit
fi

# run: in a network namespace with only loopback and a private mount namespace, both programs.
if [ "${1:-}" = --run ]; then
    root=$2 program=$3 xtool=$4 work=$5
    ip link set lo up || exit 1
    # X server files of our own, the sockets seen by the chroot too; and /proc for the installed
    # program.
    private_x_files || exit 1
    mkdir -p "$root/tmp/.X11-unix" && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" || exit 1
    mount -t proc proc "$root/proc" || exit 1

    failures=0
    fail() {
        echo "FAIL ($name): $*"
        failures=$((failures + 1))
    }
    trap cleanup EXIT

    visible() { xdotool search --all --onlyvisible --pid "$pid" --classname velmwhois 2>/dev/null; }
    count_is() { [ "$(visible | wc -l)" -eq "$1" ]; }
    named() { xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1; }
    click() { # click WINDOW X Y: a left click at a point of the window's client area
        eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y)=[0-9-]+$')"
        xdotool mousemove $((X + $2)) $((Y + $3)) click 1
    }
    # shot NAME: the screen as NAME.png once two pictures a moment apart are the same.
    shot() {
        local file=$dir/$1.png try
        "$xtool" shot "$file.1"
        for try in $(seq 40); do
            sleep 0.15
            "$xtool" shot "$file.2"
            cmp -s "$file.1" "$file.2" && break
            mv "$file.2" "$file.1"
        done
        mv "$file.1" "$file"
        rm -f "$file.2"
    }

    # session NAME COMMAND...: the steps above with the program that COMMAND starts.
    session() {
        name=$1
        shift
        dir=$work/$name
        mkdir -p "$dir"
        start_xvfb "$dir"
        "$@" >"$dir/program.log" 2>&1 &
        pid=$!
        pids+=("$pid")

        if ! wait_for 20 count_is 1; then
            fail "no window appeared: $(tail -3 "$dir/program.log")"
            return
        fi
        sleep 0.3 # a further window that would wrongly come up has time to appear too
        count_is 1 || fail "$(visible | wc -l) windows are mapped, expected 1"
        local main
        main=$(visible | head -1)
        local title
        title=$(xprop -id "$main" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
        [ "$title" = "VelmWhoIs" ] || fail "the window is titled '$title'"
        shot main

        click "$main" 216 16 # "О программе" on the toolbar
        wait_for 10 count_is 2 || fail "the About window did not come up"
        shot about
        local about
        about=$(named '^О программе  VelmWhois$')
        [ -n "$about" ] && "$xtool" close "$about"
        wait_for 10 count_is 1 || fail "the About window did not close"

        # With no network the lookup of the selected server fails at once.
        click "$main" 24 16 # the single lookup
        local error=""
        wait_for 20 eval 'error=$(named "^Ошибка доступа к серверу$"); [ -n "$error" ]' ||
            fail "the error window did not come up"
        shot error
        [ -n "$error" ] && click "$error" 25 72 # "Ок"
        wait_for 10 count_is 1 || fail "'Ок' did not hide the error window"

        sleep 0.3 # the main window's poller enables it again
        "$xtool" close "$main"
        wait_for 10 eval '! kill -0 "$pid" 2>/dev/null' || fail "the program did not end on close"
        kill "$pid" 2>/dev/null
        wait "$pid"
        local code=$?
        [ "$code" -eq 0 ] || fail "exit code $code: $(tail -3 "$dir/program.log")"
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    }

    # The same clean environment for both; the installed program's paths are inside the chroot.
    # Each starter execs the program, so its process id is the one its windows carry.
    clean_env() {
        echo HOME="$1/home" XDG_CONFIG_HOME="$1/home/config" XDG_CACHE_HOME="$1/home/cache" \
            XDG_DATA_HOME="$1/home/data" XDG_RUNTIME_DIR="$1/runtime" DISPLAY="$DISPLAY" \
            QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8 NO_AT_BRIDGE=1
    }
    # shellcheck disable=SC2046 # one word per variable
    start_tree() { exec env -i PATH=/usr/bin:/bin $(clean_env "$work/tree-home") "$program"; }
    # shellcheck disable=SC2046
    start_installed() {
        exec chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin $(clean_env /tmp/installed-home) \
            /usr/bin/velmwhois
    }
    for base in "$work/tree-home" "$root/tmp/installed-home"; do
        mkdir -p "$base/home" "$base/runtime" && chmod 700 "$base/runtime"
    done
    session tree start_tree
    echo "-- the build tree's program: ${failures} failure(s)"
    tree_failures=$failures
    session installed start_installed
    echo "-- the installed program: $((failures - tree_failures)) failure(s)"
    exit $((failures > 0))
fi

# ---------------------------------------------------------------------------------------------
# The outer part: checks, the chroot, then the two phases.

if [ $# -ne 5 ]; then
    echo "usage: $0 DEB PROGRAM XTOOL SHOTDIFF WORKDIR" >&2
    exit 2
fi
deb=$1 program=$2 xtool=$3 shotdiff=$4 work=$5

[ "$(id -u)" -eq 0 ] || skip "making a Debian 12 chroot with debootstrap needs root"
for tool in debootstrap chroot unshare mount findmnt ip apt-get Xvfb xdotool xprop cmp; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
unshare --mount --net true 2>/dev/null ||
    skip "cannot make a private mount and network namespace: $(unshare --mount --net true 2>&1)"
[ -f "$deb" ] || { echo "FAILED: no package at $deb"; exit 1; }

if [ -z "$work" ] || [ "$work" = / ]; then
    echo "bad work folder: '$work'"
    exit 2
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)
root=$work/root
# The mounts of the phases live in their own namespaces and end with them; if anything is still
# mounted below the work folder, removing it could reach beyond it.
if findmnt -rn -o TARGET | grep -q "^$work/"; then
    echo "FAILED: something is mounted below $work; not removing it"
    exit 1
fi
rm -rf --one-file-system "$work"
mkdir -p "$work"

# The Debian 12 sources of this machine's apt: the main suite for debootstrap, and its updates
# and security suites too, so the chroot gets the same package versions as this machine.
arch=$(dpkg --print-architecture)
mapfile -t sources < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' \
    "Identifier: Packages" "Component: main" "Target-Of: deb" "Architecture: $arch" 2>/dev/null |
    awk -v c="$codename" '$2 == c || $2 == c "-updates" || $2 == c "-security"' | sort -u)
mirror=$(printf '%s\n' "${sources[@]}" | awk -v c="$codename" '$2 == c { print $1; exit }')
[ -n "$mirror" ] || skip "apt's sources have no Debian 12 ($codename) main suite to bootstrap from"
echo "   apt's Debian 12 sources: $(printf '%s, ' "${sources[@]}" | sed 's/, $//')"

step_start=$SECONDS
step() { # step WHAT: the time the previous step took, then the next one's name
    [ -z "${step_name:-}" ] || echo "   (${step_name}: $((SECONDS - step_start)) s)"
    step_name=$1 step_start=$SECONDS
    [ -z "$1" ] || echo "-- $1"
}

step "debootstrap --variant=minbase $codename"
if ! debootstrap --variant=minbase --arch="$arch" "$codename" "$root" "$mirror" \
    >"$work/debootstrap.log" 2>&1; then
    reason=$(grep -E '^(E|W):' "$work/debootstrap.log" | tail -2)
    if grep -qE 'Failed getting release file|Couldn.t download|Temporary failure|resolve|Connection (refused|timed out)|No route|unreachable' \
        "$work/debootstrap.log"; then
        rm -rf --one-file-system "$root"
        skip "debootstrap cannot reach the Debian mirror: $reason"
    fi
    # A container may forbid what a chroot needs (device nodes, mounts): no chroot can be made.
    if grep -qE 'Operation not permitted|mknod' "$work/debootstrap.log"; then
        rm -rf --one-file-system "$root"
        skip "this machine does not let debootstrap make a chroot: $reason"
    fi
    echo "FAILED: debootstrap: $reason (see $work/debootstrap.log)"
    exit 1
fi
printf '%s\n' "${sources[@]}" | awk '{ print "deb " $1 " " $2 " main" }' >"$root/etc/apt/sources.list"
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null

step "apt-get install ./$(basename "$deb") --no-install-recommends"
if ! unshare --mount --fork bash "$0" --install "$root" "$deb" >"$work/install.log" 2>&1; then
    tail -15 "$work/install.log"
    echo "FAILED: the package does not install on a bare Debian 12 (see $work/install.log)"
    exit 1
fi
echo "   packages set up: $(grep -c '^Setting up' "$work/install.log")"
installed=$(chroot "$root" dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }')
for p in velmwhois fonts-liberation2; do
    grep -qx "$p" <<<"$installed" || { echo "FAILED: $p is not installed in the chroot"; exit 1; }
done
answer=$(chroot "$root" /usr/bin/env -i /usr/bin/velmwhois --version 2>&1)
echo "   the installed program says: $answer"

step "both programs on Xvfb, no network"
unshare --net --mount --fork bash "$0" --run "$root" "$program" "$xtool" "$work"
status=$?

step "comparing the pictures"
for picture in main about error; do
    if [ ! -f "$work/tree/$picture.png" ] || [ ! -f "$work/installed/$picture.png" ]; then
        echo "FAIL: no picture of the $picture step to compare"
        status=1
    elif ! out=$("$shotdiff" "$work/tree/$picture.png" "$work/installed/$picture.png" \
        "$work/$picture-diff.png"); then
        echo "FAIL: the installed program's $picture picture differs from the build tree's: $out"
        echo "      ($work/tree/$picture.png, $work/installed/$picture.png, $work/$picture-diff.png)"
        status=1
    else
        echo "   $picture: the same"
    fi
done
step ""

if [ "$status" -ne 0 ]; then
    echo "FAILED (the chroot stays in $root)"
    exit 1
fi
rm -rf --one-file-system "$root"
echo "PASSED: installed on a bare Debian 12 with only its declared dependencies; one window" \
    "'VelmWhoIs', the same pictures as the build tree's program, exit code 0 (${SECONDS} s)"
