#!/usr/bin/env bash
# End-to-end test of the built program under a real window manager on a private Xvfb, looked at
# from outside as a window list, a task bar and a screen reader would:
#   - which of the program's windows are task bar entries (xprop _NET_WM_STATE, wmctrl);
#   - that every window's first showing centres its outer size, frame included
#     (_NET_FRAME_EXTENTS and the client's place, xwininfo), on the screen or in its work area;
#   - what minimizing each window does to the others, and what activating the main window brings
#     back (xdotool windowminimize / windowactivate, WM_STATE), as a table of cases;
#   - that the save dialog speaks Russian;
#   - under openbox, the accessible tree once, through AT-SPI (a11y_check.py), and what a new
#     reply tells it.
#
#   wm_program.sh MANAGER PROGRAM XTOOL A11Y_CHECK WORKDIR RESULTS
#
# MANAGER is one of openbox, xfwm4, metacity, mutter, kwin, icewm, fluxbox. Every check ends as
# pass, FAIL or "not offered" (the manager gives the user no way to do it: no minimize for a
# window that stays out of the task bar); the row goes to RESULTS/MANAGER for wm_matrix.sh.
#
# It runs in a network and mount namespace of its own, where the selected whois server's name is
# a loopback address with nothing listening, so that a lookup fails and brings up the error
# window, and inside a D-Bus session of its own with the accessibility bus.
# Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing, no namespace can be made, or the
# manager does not start here).

set -uo pipefail
export LC_ALL=C.UTF-8

. "$(dirname "$0")/../support/testlib.sh"

# The manager's command line, and what it needs on a bare X server without GL acceleration.
manager_command() {
    case $1 in
    openbox) wm=(openbox --sm-disable) ;;
    xfwm4) wm=(xfwm4 --compositor=off --sm-client-disable) ;;
    metacity) wm=(metacity --no-composite --sm-disable) ;;
    mutter) wm=(env LIBGL_ALWAYS_SOFTWARE=1 mutter --x11 --replace --sm-disable) ;;
    kwin) wm=(env KWIN_COMPOSE=N QT_QPA_PLATFORM=xcb kwin_x11 --replace) ;;
    icewm) wm=(icewm) ;;
    fluxbox) wm=(fluxbox) ;;
    *) return 1 ;;
    esac
}
# The manager's program, for the check that it is installed.
manager_binary() { [ "$1" = kwin ] && echo kwin_x11 || echo "$1"; }

# A skipped test skips the manager's whole row, never passes it.
skipped_row() { [ -n "${results:-}" ] && mkdir -p "$results" && echo "skipped=$1" >"$results/$manager"; }
on_skip=skipped_row

if [ "${1:-}" != --inside ]; then
    [ $# -eq 6 ] || {
        echo "usage: $0 MANAGER PROGRAM XTOOL A11Y_CHECK WORKDIR RESULTS" >&2
        exit 2
    }
    manager=$1 results=$6
    manager_command "$manager" || {
        echo "unknown window manager $manager" >&2
        exit 2
    }
    for tool in Xvfb "$(manager_binary "$manager")" xdotool xprop xwininfo wmctrl dbus-run-session \
        dbus-send unshare mount; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    [ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
    enter_private_session "$0" "$@"
fi
shift
manager=$1 program=$2 xtool=$3 a11y_check=$4 work=$5 results=$6
manager_command "$manager"

# Every check of the matrix, in its order. A check passes when a step of it ran and none failed,
# fails when any failed, and is "not offered" when the manager offered none of its steps.
checks=(taskbar centred-main centred-editor centred-about centred-error in-place about-alone
    along back-together editor-alone blocker-back error-alone save-dialog at-spi closes)
declare -A ran offered_not failed
check=""
checking() { # checking CHECK: the steps that follow belong to CHECK
    check=$1
    ran[$check]=$((${ran[$check]:-0} + 1))
}
not_offered() { # not_offered WHY: the current step of the current check cannot be taken
    echo "(not offered under $manager: $1)"
    ran[$check]=$((${ran[$check]} - 1))
    offered_not[$check]=yes
}
failures=()
fail() {
    echo "FAIL: $*"
    failures+=("$*")
    failed[$check]=yes
}
write_results() {
    local c
    mkdir -p "$results"
    for c in "${checks[@]}"; do
        if [ -n "${failed[$c]:-}" ]; then
            echo "$c=FAIL"
        elif [ "${ran[$c]:-0}" -gt 0 ]; then
            echo "$c=pass"
        elif [ -n "${offered_not[$c]:-}" ]; then
            echo "$c=not offered"
        else
            echo "$c=-"
        fi
    done >"$results/$manager"
}
trap cleanup EXIT

[ -n "$work" ] && [ "$work" != / ] || exit 2
rm -rf "$work"
mkdir -p "$work"/{home,runtime,shots}
chmod 700 "$work/runtime"
shot() { "$xtool" shot "$work/shots/$1.png" 2>/dev/null; }

# The namespace: loopback only; the selected server is 127.0.0.1, where nothing listens on port 43.
echo "127.0.0.1 localhost whois.tcinet.ru" >"$work/hosts"
private_names "$work/hosts" "$work"

screen_w=1024 screen_h=768 # start_xvfb's
start_xvfb "$work"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/runtime"
# Services the manager starts on the session bus (KWin's shortcut daemon) must find the display.
dbus-update-activation-environment DISPLAY HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR
"${wm[@]}" >"$work/$manager.log" 2>&1 &
pids+=($!)
wait_for 30 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || {
    tail -5 "$work/$manager.log"
    skip "$manager did not start (see $work/$manager.log)"
}
# Managers with a panel say where it is once it is up.
wait_for 5 eval 'xprop -root _NET_WORKAREA | grep -q "= "'

start_accessibility_bus "$work"

start_program "$program" "$work"

# ---------------------------------------------------------------------------------------------
# Looking at windows from outside.

window_named() { # the program's mapped window whose title matches REGEX exactly
    xdotool search --all --onlyvisible --pid "$program_pid" --name "^$1\$" 2>/dev/null | head -1
}
wm_state() { # Normal or Iconic (WM_STATE), or Withdrawn: not mapped and not managed
    local s
    s=$(xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/^[[:space:]]*window state: //p')
    [ -n "$s" ] && [ "$s" != Withdrawn ] && { echo "$s"; return; }
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "Unmanaged" || echo Withdrawn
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
# offers_minimize WINDOW: the manager lets the user minimize the window (its allowed actions name
# minimize, or the manager keeps no list of allowed actions).
offers_minimize() {
    xprop -root _NET_SUPPORTED | grep -q _NET_WM_ALLOWED_ACTIONS || return 0
    xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MINIMIZE
}

# expect_centred WHAT WINDOW WIDTH HEIGHT: the client area has that size, and the outer size,
# frame included, is centred on the screen or in its work area (the screen less the panels).
# Where the manager cannot say the frame before the mapping (KWin, fluxbox) the program centres
# the window again once it is framed: the window gets a moment to get there.
framed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q "= "; }
measure_centring() { # sets outer_w outer_h x y on_screen in_area for window $1
    local extents left right top bottom area ax ay aw ah
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r left right top bottom <<<"$extents"
    client_place "$1"
    outer_w=$((W + left + right)) outer_h=$((H + top + bottom))
    x=$((X - left)) y=$((Y - top))
    on_screen=$(((screen_w - outer_w) / 2)),$(((screen_h - outer_h) / 2))
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
    read -r ax ay aw ah _ <<<"${area:-0 0 $screen_w $screen_h}"
    in_area=$((ax + (aw - outer_w) / 2)),$((ay + (ah - outer_h) / 2))
}
centred() {
    measure_centring "$1"
    [ "$x,$y" = "$on_screen" ] || [ "$x,$y" = "$in_area" ]
}
expect_centred() {
    local outer_w outer_h x y on_screen in_area
    wait_for 5 framed "$2" || fail "$1 has no _NET_FRAME_EXTENTS"
    wait_for 3 centred "$2"
    [ "$W"x"$H" = "$3x$4" ] || fail "$1 is ${W}x$H, not $3x$4"
    echo "($1: outer ${outer_w}x$outer_h at $x,$y; centred on the screen $on_screen, in the work area $in_area)"
    centred "$2" ||
        fail "$1: outer ${outer_w}x$outer_h stands at $x,$y, not $on_screen (screen) or $in_area (work area)"
}

# expect_task_bar WHAT: of all the program's client windows only the main window may be a task bar
# entry (without _NET_WM_STATE_SKIP_TASKBAR), and the main window is one.
expect_task_bar() {
    local entries=() id outer=$check
    checking taskbar
    for id in $(wmctrl -l -p | awk -v pid="$program_pid" '$3 == pid { print $1 }'); do
        net_state "$id" | grep -q _NET_WM_STATE_SKIP_TASKBAR || entries+=("$(printf '%d' "$id")")
    done
    [ "${entries[*]}" = "$main" ] ||
        fail "$1: the task bar entries are [${entries[*]}], not only the main window $main"
    check=$outer
}

# ---------------------------------------------------------------------------------------------
# Minimizing and restoring, against a model of what each window should be: Normal (on the
# screen), Iconic (minimized alone) or Along (taken along by the minimized main window: Iconic
# where the manager minimizes the window, else withdrawn by the program; back when the main
# window comes back).
declare -A window_of model

expected_state() { # what the manager should show for window NAME
    case ${model[$1]} in
    Along) offers_minimize_along "$1" && echo Iconic || echo Withdrawn ;;
    *) echo "${model[$1]}" ;;
    esac
}
declare -A minimizable # whether the manager offered minimize for a window while it was shown
offers_minimize_along() { [ "${minimizable[$1]}" = yes ]; }
note_minimizable() {
    local name
    for name in "${!model[@]}"; do
        [ "${model[$name]}" = Normal ] || continue
        offers_minimize "${window_of[$name]}" && minimizable[$name]=yes || minimizable[$name]=no
    done
}

states_match() { # every window of the model in its expected state, and ACTIVE active if given
    local name
    for name in "${!model[@]}"; do
        [ "$(wm_state "${window_of[$name]}")" = "$(expected_state "$name")" ] || return 1
    done
    [ -z "${1:-}" ] || [ "$(active_window)" = "${window_of[$1]}" ]
}
expect_model() { # expect_model WHAT [ACTIVE]
    wait_for 5 states_match "${2:-}" && return
    local name expected="" seen=""
    for name in "${!model[@]}"; do
        expected+=" $name=$(expected_state "$name")"
        seen+=" $name=$(wm_state "${window_of[$name]}")"
    done
    fail "$1: expected$expected${2:+ active=$2}, saw$seen active=$(active_window)"
}

declare -A place_before
places_now() { # the client places of the model's windows, on one line
    local name line=""
    for name in "${!model[@]}"; do
        client_place "${window_of[$name]}"
        line+=" $name=$X,$Y"
    done
    echo "$line"
}
remember_places() { # once they stand still: openbox animates a window it has just brought back
    local name before now
    now=$(places_now)
    for _ in $(seq 30); do
        sleep 0.1
        before=$now
        now=$(places_now)
        [ "$now" = "$before" ] && break
    done
    for name in "${!model[@]}"; do
        client_place "${window_of[$name]}"
        place_before[$name]=$X,$Y
    done
}
places_match() {
    local name
    for name in "${!model[@]}"; do
        [ "${model[$name]}" = Normal ] || continue
        client_place "${window_of[$name]}"
        [ "$X,$Y" = "${place_before[$name]}" ] || return 1
    done
}
expect_same_places() { # managers that animate the restoring get a moment to finish it
    wait_for 3 places_match && return
    local name
    for name in "${!model[@]}"; do
        [ "${model[$name]}" = Normal ] || continue
        client_place "${window_of[$name]}"
        [ "$X,$Y" = "${place_before[$name]}" ] ||
            fail "$1: the $name window came back at $X,$Y, not where it was (${place_before[$name]})"
    done
}

# minimize NAME, activate NAME: what the user does, and what must follow.
minimize() {
    local name
    if [ "$1" = main ]; then
        note_minimizable
        remember_places
        for name in "${!model[@]}"; do
            [ "${model[$name]}" = Normal ] && model[$name]=Along
        done
        model[main]=Iconic
        xdotool windowminimize "${window_of[main]}"
        expect_model "$what"
        return
    fi
    if ! offers_minimize "${window_of[$1]}"; then
        not_offered "no minimize among the $1 window's allowed actions"
        return
    fi
    model[$1]=Iconic
    xdotool windowminimize "${window_of[$1]}"
    expect_model "$what"
}
activate() {
    local name blocker=""
    if [ "$1" = main ] && [ "${model[main]}" = Iconic ]; then
        for name in "${!model[@]}"; do
            [ "${model[$name]}" = Along ] && model[$name]=Normal
        done
        model[main]=Normal
        xdotool windowactivate "${window_of[main]}" 2>/dev/null
        expect_model "$what"
        expect_same_places "$what"
        expect_task_bar "$what"
        return
    fi
    if [ "$1" = main ]; then # a minimized window that keeps the main window disabled comes back
        for name in editor error; do
            [ "${model[$name]:-}" = Iconic ] && blocker=$name
        done
        [ -n "$blocker" ] || {
            not_offered "no window that keeps the main window disabled could be minimized"
            return
        }
        model[$blocker]=Normal
    else
        [ "${model[$1]}" = Iconic ] || {
            not_offered "the $1 window could not be minimized"
            return
        }
        model[$1]=Normal
    fi
    xdotool windowactivate "${window_of[$1]}" 2>/dev/null
    expect_model "$what" "$blocker"
}

# run_cases CASE...: each case is "check | what | minimize|activate WINDOW".
run_cases() {
    local row what action target
    for row in "$@"; do
        IFS='|' read -r check what action <<<"$row"
        read -r check <<<"$check"
        read -r action target <<<"$action"
        echo "-- $what"
        checking "$check"
        "$action" "$target"
    done
}

a11y() { timeout 60 /usr/bin/python3 "$a11y_check" "$program_pid" "$@" || fail "AT-SPI: $*"; }
# The accessible tree is looked at once, under the first manager of the matrix.
[ "$manager" = openbox ] && accessible=yes || accessible=""

# ---------------------------------------------------------------------------------------------
echo "-- start-up under $manager"
main=""
wait_for 30 eval 'main=$(window_named VelmWhoIs); [ -n "$main" ]' || {
    echo "FAILED: no main window within 30 s; the program wrote:"
    tail -20 "$work/program.log"
    exit 1
}
window_of[main]=$main
model[main]=Normal
checking centred-main
expect_centred "the main window" "$main" 465 428
expect_task_bar "at start"
checking taskbar
[ "$(xprop -id "$main" WM_ICON_NAME)" = 'WM_ICON_NAME(STRING) = "Whois"' ] ||
    fail "the main window's icon name is $(xprop -id "$main" WM_ICON_NAME)"
shot start

echo "-- the list editor (list mode)"
checking centred-editor
click "$main" 24 96 # "Использовать список адресов для проверки"
editor=""
for _ in 1 2 3 4 5 6; do # the compose button is enabled by the mode poller's next tick
    click "$main" 120 16
    wait_for 2 eval 'editor=$(window_named "Состав списка сканирования"); [ -n "$editor" ]' && break
done
[ -n "$editor" ] || {
    fail "the list editor did not come up"
    write_results
    exit 1
}
window_of[editor]=$editor
expect_centred "the list editor" "$editor" 319 375
expect_task_bar "with the list editor"
client_place "$editor"
editor_place=$X,$Y

if [ -n "$accessible" ]; then
    echo "-- the accessible tree while the list editor keeps the main window disabled"
    checking at-spi
    a11y tree disabled
    a11y press "О программе"
    sleep 1
    [ -z "$(window_named "О программе  VelmWhoIs")" ] ||
        fail "AT-SPI pressed 'О программе' in the disabled main window and the About window came up"
fi

echo "-- the About window, once the main window takes input again"
checking centred-about
wmctrl -i -c "$editor"
wait_for 5 eval '[ -z "$(window_named "Состав списка сканирования")" ]' || fail "the list editor did not close"
about=""
if [ -n "$accessible" ]; then
    checking at-spi
    a11y tree enabled
    a11y press "О программе"
    wait_for 5 eval 'about=$(window_named "О программе  VelmWhoIs"); [ -n "$about" ]' ||
        fail "AT-SPI pressed 'О программе' and no About window came up"
    checking centred-about
else
    sleep 0.5 # the window-enable poller (110 ms) gives the main window its input back
    for _ in 1 2 3; do
        click "$main" 216 16 # "О программе"
        wait_for 2 eval 'about=$(window_named "О программе  VelmWhoIs"); [ -n "$about" ]' && break
    done
    [ -n "$about" ] || fail "'О программе' brought up no About window"
fi
if [ -n "$about" ]; then
    window_of[about]=$about
    model[about]=Normal
    expect_centred "the About window" "$about" 265 120
fi
checking in-place
click "$main" 120 16 # the list editor again: closing destroyed its X window, the place stays
wait_for 5 eval 'editor=$(window_named "Состав списка сканирования"); [ -n "$editor" ]' ||
    fail "the list editor did not come back"
window_of[editor]=$editor
model[editor]=Normal
wait_for 5 framed "$editor"
client_place "$editor"
[ "$X,$Y" = "$editor_place" ] || fail "the list editor came back at $X,$Y, not where it was ($editor_place)"
expect_task_bar "with the About window and the list editor"
shot three-windows

run_cases \
    "about-alone | the About window minimizes alone | minimize about" \
    "along | the main window takes the visible windows along | minimize main" \
    "back-together | restoring the main window brings back exactly those | activate main" \
    "editor-alone | the list editor minimizes alone | minimize editor" \
    "blocker-back | activating the main window brings the list editor back | activate main" \
    "about-alone | the About window comes back through the window manager | activate about"

echo "-- the error window (a lookup that finds nothing listening)"
checking centred-error
wmctrl -i -c "$editor"
wmctrl -i -c "${window_of[about]:-0}"
unset 'model[editor]' 'model[about]'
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
    model[error]=Normal
    expect_centred "the error window" "$error" 243 95
    expect_task_bar "with the error window"
    shot error-window
    run_cases \
        "error-alone | the error window minimizes alone | minimize error" \
        "blocker-back | activating the main window brings the error window back | activate main" \
        "along | the main window takes the error window along | minimize main" \
        "back-together | restoring the main window brings the error window back | activate main"
    checking closes
    gone=""
    for _ in 1 2 3 4 5; do # a window just brought back may not take the first click yet
        click "$error" 25 72 # "Ок"
        wait_for 1 eval '[ -z "$(window_named "Ошибка доступа к серверу")" ]' && gone=yes && break
    done
    [ -n "$gone" ] || fail "'Ок' did not hide the error window"
fi

echo "-- the save dialog speaks Russian"
checking save-dialog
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

if [ -n "$accessible" ]; then
    echo "-- a new reply as a screen reader hears it"
    checking at-spi
    a11y reply
fi

echo "-- closing the main window ends the program"
checking closes
wmctrl -i -c "$main"
if wait_for 10 eval '! kill -0 "$program_pid" 2>/dev/null'; then
    wait "$program_pid"
    status=$?
    [ "$status" = 0 ] || fail "the program ended with status $status"
else
    fail "the program still runs 10 s after its main window was closed"
fi

write_results
if [ ${#failures[@]} -gt 0 ]; then
    echo
    echo "FAILED under $manager: ${#failures[@]} check(s):"
    printf '  - %s\n' "${failures[@]}"
    shot failed
    echo "The program wrote:"
    tail -20 "$work/program.log"
    exit 1
fi
echo "PASSED under $manager (${SECONDS} s)"
