#!/usr/bin/env bash
# End-to-end test of the built program under a real window manager (openbox on a private Xvfb),
# looked at from outside as a window list, a task bar and a screen reader would:
#   - which of the program's windows are task bar entries (xprop _NET_WM_STATE, wmctrl);
#   - that every window's first showing centres its outer size, frame included
#     (_NET_FRAME_EXTENTS and the client's place, xwininfo);
#   - what minimizing each window does to the others, and what activating the main window brings
#     back (xdotool windowminimize / windowactivate, WM_STATE), as a table of cases;
#   - that the save dialog speaks Russian;
#   - the accessible tree once, through AT-SPI (a11y_check.py), and what a new reply tells it.
#
#   wm_program.sh PROGRAM XTOOL A11Y_CHECK WORKDIR
#
# It runs in a network and mount namespace of its own, where the selected whois server's name is
# a loopback address with nothing listening, so that a lookup fails and brings up the error
# window, and inside a D-Bus session of its own with the accessibility bus.
# Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing or no namespace can be made).

set -uo pipefail
export LC_ALL=C.UTF-8

. "$(dirname "$0")/../support/testlib.sh"
if [ "${1:-}" != --inside ]; then
    [ $# -eq 4 ] || {
        echo "usage: $0 PROGRAM XTOOL A11Y_CHECK WORKDIR" >&2
        exit 2
    }
    for tool in Xvfb openbox xdotool xprop xwininfo wmctrl dbus-run-session dbus-send unshare mount; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    [ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
    if unshare --net --mount true 2>/dev/null; then
        exec unshare --net --mount dbus-run-session -- bash "$0" --inside "$@"
    elif unshare --user --map-root-user --net --mount true 2>/dev/null; then
        exec unshare --user --map-root-user --net --mount dbus-run-session -- bash "$0" --inside "$@"
    fi
    skip "cannot make a private network and mount namespace"
fi
shift
program=$1 xtool=$2 a11y_check=$3 work=$4

failures=()
fail() {
    echo "FAIL: $*"
    failures+=("$*")
}
trap cleanup EXIT


[ -n "$work" ] && [ "$work" != / ] || exit 2
rm -rf "$work"
mkdir -p "$work"/{home,runtime,shots}
chmod 700 "$work/runtime"
shot() { "$xtool" shot "$work/shots/$1.png" 2>/dev/null; }

# The namespace: loopback only; the selected server is 127.0.0.1, where nothing listens on port 43.
ip link set lo up 2>/dev/null || skip "cannot bring up the loopback device"
echo "127.0.0.1 localhost whois.tcinet.ru" >"$work/hosts"
echo "hosts: files" >"$work/nsswitch.conf"
mount --bind "$work/hosts" /etc/hosts || skip "cannot bind-mount a hosts file"
mount --bind "$work/nsswitch.conf" /etc/nsswitch.conf || skip "cannot bind-mount nsswitch.conf"
mkdir -p /tmp/.X11-unix
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix || skip "cannot mount a private X socket folder"

Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
pids+=($!)
wait_for 20 grep -q '^[0-9]' "$work/display" || {
    echo "FAILED: Xvfb did not start"
    exit 1
}
export DISPLAY=":$(head -1 "$work/display")"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/runtime"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || {
    echo "FAILED: openbox did not start"
    exit 1
}

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
pids+=($!)
wait_for 20 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress >/dev/null 2>&1 || skip "the accessibility bus did not start"

(
    export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C.UTF-8
    unset XDG_CURRENT_DESKTOP DESKTOP_SESSION QT_QPA_PLATFORMTHEME SESSION_MANAGER QT_SCALE_FACTOR
    exec "$program"
) >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

# ---------------------------------------------------------------------------------------------
# Looking at windows from outside.

window_named() { # the program's mapped window whose title matches REGEX exactly
    xdotool search --all --onlyvisible --pid "$program_pid" --name "^$1\$" 2>/dev/null | head -1
}
wm_state() { # Normal, Iconic or Withdrawn
    local s
    s=$(xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/^[[:space:]]*window state: //p')
    echo "${s:-Withdrawn}"
}
net_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }
active_window() { printf '%d' "$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//')"; }
client_place() { # sets X Y W H of the client area, in root coordinates
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print "X=" $4 }
        /Absolute upper-left Y/ { print "Y=" $4 } /Width:/ { print "W=" $2 }
        /Height:/ { print "H=" $2 }')"
}
click() { # click WINDOW X Y: at a point of the window's client area
    client_place "$1"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}

# expect_centred WHAT WINDOW WIDTH HEIGHT: the client area has that size, and the outer size,
# frame included, is centred on the screen.
framed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q "= "; }
expect_centred() {
    local extents left right top bottom
    wait_for 5 framed "$2" || fail "$1 has no _NET_FRAME_EXTENTS"
    extents=$(xprop -id "$2" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r left right top bottom <<<"$extents"
    client_place "$2"
    [ "$W"x"$H" = "$3x$4" ] || fail "$1 is ${W}x$H, not $3x$4"
    local outer_w=$((W + left + right)) outer_h=$((H + top + bottom))
    local want_x=$(((1024 - outer_w) / 2)) want_y=$(((768 - outer_h) / 2))
    [ $((X - left)),$((Y - top)) = "$want_x,$want_y" ] ||
        fail "$1: outer ${outer_w}x$outer_h stands at $((X - left)),$((Y - top)), not $want_x,$want_y"
}

# expect_task_bar WHAT: of all the program's client windows only the main window may be a task bar
# entry (without _NET_WM_STATE_SKIP_TASKBAR), and the main window is one.
expect_task_bar() {
    local entries=() id
    for id in $(wmctrl -l -p | awk -v pid="$program_pid" '$3 == pid { print $1 }'); do
        net_state "$id" | grep -q _NET_WM_STATE_SKIP_TASKBAR || entries+=("$(printf '%d' "$id")")
    done
    [ "${entries[*]}" = "$main" ] ||
        fail "$1: the task bar entries are [${entries[*]}], not only the main window $main"
}

declare -A window_of
# expect_states CASE "name=STATE ...": every named window reaches its WM state (active=NAME: and
# is the active window) within five seconds.
states_are() {
    local pair
    for pair in $1; do
        case $pair in
        active=*) [ "$(active_window)" = "${window_of[${pair#active=}]:-none}" ] || return 1 ;;
        *) [ "$(wm_state "${window_of[${pair%%=*}]:-0}")" = "${pair#*=}" ] || return 1 ;;
        esac
    done
}
expect_states() {
    wait_for 5 states_are "$2" && return
    local pair seen=""
    for pair in $2; do
        [ "${pair%%=*}" = active ] && continue
        seen+=" ${pair%%=*}=$(wm_state "${window_of[${pair%%=*}]:-0}")"
    done
    fail "$1: expected $2, saw$seen active=$(active_window)"
}

# run_cases CASE...: each case is "what | minimize|activate WINDOW | expected states".
run_cases() {
    local row what action target expected
    for row in "$@"; do
        IFS='|' read -r what action expected <<<"$row"
        read -r action target <<<"$action"
        echo "-- $what"
        if [ -z "${window_of[$target]:-}" ]; then
            fail "$what: there is no $target window"
            continue
        fi
        case $action in
        minimize) xdotool windowminimize "${window_of[$target]}" ;;
        activate) xdotool windowactivate "${window_of[$target]}" 2>/dev/null ;;
        esac
        expect_states "$what" "$expected"
    done
}

a11y() { timeout 60 /usr/bin/python3 "$a11y_check" "$program_pid" "$@" || fail "AT-SPI: $*"; }

# ---------------------------------------------------------------------------------------------
echo "-- start-up"
main=""
wait_for 30 eval 'main=$(window_named VelmWhoIs); [ -n "$main" ]' || {
    echo "FAILED: no main window within 30 s; the program wrote:"
    tail -20 "$work/program.log"
    exit 1
}
window_of[main]=$main
expect_centred "the main window" "$main" 465 428
expect_task_bar "at start"
[ "$(xprop -id "$main" WM_ICON_NAME)" = 'WM_ICON_NAME(STRING) = "Whois"' ] ||
    fail "the main window's icon name is $(xprop -id "$main" WM_ICON_NAME)"
shot start

echo "-- the list editor (list mode)"
click "$main" 24 96 # "Использовать список адресов для проверки"
editor=""
for _ in 1 2 3 4 5 6; do # the compose button is enabled by the mode poller's next tick
    click "$main" 120 16
    wait_for 2 eval 'editor=$(window_named "Состав списка сканирования"); [ -n "$editor" ]' && break
done
[ -n "$editor" ] || {
    fail "the list editor did not come up"
    exit 1
}
window_of[editor]=$editor
expect_centred "the list editor" "$editor" 319 375
expect_task_bar "with the list editor"
client_place "$editor"
editor_place=$X,$Y

echo "-- the accessible tree while the list editor keeps the main window disabled"
a11y tree disabled
a11y press "О программе"
sleep 1
[ -z "$(window_named "О программе  VelmWhois")" ] ||
    fail "AT-SPI pressed 'О программе' in the disabled main window and the About window came up"

echo "-- the About window, pressed through AT-SPI once the main window takes input again"
wmctrl -i -c "$editor"
wait_for 5 eval '[ -z "$(window_named "Состав списка сканирования")" ]' || fail "the list editor did not close"
a11y tree enabled
a11y press "О программе"
about=""
wait_for 5 eval 'about=$(window_named "О программе  VelmWhois"); [ -n "$about" ]' ||
    fail "AT-SPI pressed 'О программе' and no About window came up"
if [ -n "$about" ]; then
    window_of[about]=$about
    expect_centred "the About window" "$about" 265 120
fi
click "$main" 120 16 # the list editor again: closing destroyed its X window, the place stays
wait_for 5 eval 'editor=$(window_named "Состав списка сканирования"); [ -n "$editor" ]' ||
    fail "the list editor did not come back"
window_of[editor]=$editor
wait_for 5 framed "$editor"
client_place "$editor"
[ "$X,$Y" = "$editor_place" ] || fail "the list editor came back at $X,$Y, not where it was ($editor_place)"
expect_task_bar "with the About window and the list editor"
shot three-windows

run_cases \
    "the About window minimizes alone | minimize about | main=Normal about=Iconic editor=Normal" \
    "the main window takes the visible windows along | minimize main | main=Iconic about=Iconic editor=Iconic" \
    "restoring the main window brings back exactly those | activate main | main=Normal about=Iconic editor=Normal" \
    "the list editor minimizes alone | minimize editor | main=Normal about=Iconic editor=Iconic" \
    "activating the main window brings the list editor back | activate main | main=Normal editor=Normal active=editor" \
    "the About window comes back through the window manager | activate about | main=Normal about=Normal editor=Normal"

echo "-- the error window (a lookup that finds nothing listening)"
wmctrl -i -c "$editor"
wmctrl -i -c "${window_of[about]:-0}"
wait_for 5 eval '[ -z "$(window_named "Состав списка сканирования")" ]' || fail "the list editor did not close"
sleep 0.5 # the window-enable poller (110 ms) gives the main window its input back
click "$main" 24 96 # list mode off
sleep 0.5 # and the mode poller turns the address field on
click "$main" 40 66
xdotool key ctrl+a
xdotool type --delay 20 example.ru
error=""
for _ in 1 2 3 4 5 6; do # the lookup button is enabled by the mode poller's next tick
    click "$main" 24 16
    wait_for 3 eval 'error=$(window_named "Ошибка доступа к серверу"); [ -n "$error" ]' && break
done
if [ -z "$error" ]; then
    fail "the failed lookup brought up no error window"
    shot no-error-window
else
    window_of[error]=$error
    expect_centred "the error window" "$error" 243 95
    expect_task_bar "with the error window"
    shot error-window
    run_cases \
        "the error window minimizes alone | minimize error | main=Normal error=Iconic" \
        "activating the main window brings the error window back | activate main | main=Normal error=Normal active=error" \
        "the main window takes the error window along | minimize main | main=Iconic error=Iconic" \
        "restoring the main window brings the error window back | activate main | main=Normal error=Normal"
    gone=""
    for _ in 1 2 3 4 5; do # a window just brought back may not take the first click yet
        click "$error" 25 72 # "Ок"
        wait_for 1 eval '[ -z "$(window_named "Ошибка доступа к серверу")" ]' && gone=yes && break
    done
    [ -n "$gone" ] || fail "'Ок' did not hide the error window"
fi

echo "-- the save dialog speaks Russian"
sleep 0.3
dialog=""
for _ in 1 2 3 4 5 6; do
    click "$main" 64 16
    wait_for 3 eval 'dialog=$(window_named "Сохранить как"); [ -n "$dialog" ]' && break
done
if [ -z "$dialog" ]; then
    fail "no save dialog titled 'Сохранить как' came up; windows: $(wmctrl -l)"
else
    shot save-dialog
    expect_task_bar "with the save dialog"
    xdotool key Escape
    wait_for 5 eval '[ -z "$(window_named "Сохранить как")" ]' || fail "Escape did not close the save dialog"
fi

echo "-- a new reply as a screen reader hears it"
a11y reply

echo "-- closing the main window ends the program"
wmctrl -i -c "$main"
if wait_for 10 eval '! kill -0 "$program_pid" 2>/dev/null'; then
    wait "$program_pid"
    status=$?
    [ "$status" = 0 ] || fail "the program ended with status $status"
else
    fail "the program still runs 10 s after its main window was closed"
fi

if [ ${#failures[@]} -gt 0 ]; then
    echo
    echo "FAILED: ${#failures[@]} check(s):"
    printf '  - %s\n' "${failures[@]}"
    shot failed
    echo "The program wrote:"
    tail -20 "$work/program.log"
    exit 1
fi
echo "PASSED (${SECONDS} s)"
