#!/usr/bin/env bash
# End-to-end test of the built program, driven through its windows as a user would.
#
#   e2e_program.sh PROGRAM FAKEWHOISD XTOOL SERVERS.txt WORKDIR
#
# Runs in a network namespace of its own, where only the loopback device exists, and a mount
# namespace of its own, where /etc/hosts maps every name of the server list (read from the list
# the program is built with, SERVERS.txt) to a loopback address of its own and /etc/nsswitch.conf lets only that file
# answer. A scripted whois server (fakewhoisd) listens on port 43 of those addresses and records
# every connection; the program runs on a private Xvfb without a window manager and is driven with
# xdotool. Saved listings are compared byte for byte with what the server sent. Where a whois
# server's name is made dead, the program asks the registry over RDAP: a scripted HTTPS server
# (fakerdapd.py) answers as the registries' service, with a certificate of a test authority that
# only this namespace trusts, and logs every connection it takes.
#
# There is no window manager: windows stand where the program puts them, the keyboard focus moves
# only when the test moves it (xdotool windowfocus), and a window is closed as a window manager
# would close it, with a WM_DELETE_WINDOW message (e2e_xtool close).
#
# Exit status: 0 passed, 1 failed, 77 skipped (no namespace can be made, or a tool is missing).
# Screenshots, the server's log and the program's output stay in WORKDIR.

set -uo pipefail
export LC_ALL=C

. "$(dirname "$0")/../support/testlib.sh"
if [ "${1:-}" != --inside ]; then
    if [ $# -ne 5 ]; then
        echo "usage: $0 PROGRAM FAKEWHOISD XTOOL SERVERS.txt WORKDIR" >&2
        exit 2
    fi
    for tool in Xvfb xdotool unshare ip mount getent awk cmp od iconv timeout openssl python3; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    if unshare --net --mount true 2>/dev/null; then
        exec unshare --net --mount bash "$0" --inside "$@"
    elif unshare --user --map-root-user --net --mount true 2>/dev/null; then
        exec unshare --user --map-root-user --net --mount bash "$0" --inside "$@"
    fi
    skip "cannot make a private network and mount namespace: $(unshare --net --mount true 2>&1)"
fi
shift
program=$1 fakewhoisd=$2 xtool=$3 server_list=$4 work=$5

# ---------------------------------------------------------------------------------------------
# Bookkeeping: failures are collected, so one run reports everything it saw.

failures=()
fail() {
    echo "FAIL: $*"
    failures+=("$*")
}
phase="start-up"
note() { # note PHASE: the start of a step of the test
    still_running
    phase=$*
    echo "-- $*"
}

trap cleanup EXIT
trap 'echo "interrupted"; exit 1' INT TERM

# finish: the verdict, with what the test saw when something failed.
finish() {
    if [ ${#failures[@]} -gt 0 ]; then
        echo
        echo "FAILED: ${#failures[@]} check(s):"
        printf '  - %s\n' "${failures[@]}"
        if program_alive; then
            shot failed
            describe_screen
        else
            echo "   (the program is no longer running)"
        fi
        echo "The server's last connections ($work/log/index):"
        tail -8 "$work/log/index" 2>/dev/null
        echo "The program wrote:"
        tail -20 "$work/program.log"
        echo "Screenshots: $work/shots"
        exit 1
    fi
    echo "PASSED ($(connections) whois connections, ${SECONDS} s)"
    exit 0
}

# still_running: ends the test when the program is gone before its time.
still_running() {
    [ -z "$program_pid" ] || program_alive && return 0
    wait "$program_pid"
    local status=$?
    fail "the program ended (status $status) during: $phase"
    program_pid=""
    finish
}

program_pid=""
program_alive() { kill -0 "$program_pid" 2>/dev/null; }

# wait_for SECONDS COMMAND...: true once COMMAND succeeds, false when SECONDS have passed first.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    while :; do
        "$@" && return 0
        [ "$SECONDS" -le "$deadline" ] || return 1
        [ -z "$program_pid" ] || program_alive || return 1
        sleep 0.05
    done
}

if [ -z "$work" ] || [ "$work" = / ]; then
    echo "bad work folder: '$work'"
    exit 2
fi
rm -rf "$work"
mkdir -p "$work"/{replies,log,shots,saved,home,runtime}
chmod 700 "$work/runtime"
work=$(cd "$work" && pwd)

shot_number=0
shot() {
    shot_number=$((shot_number + 1))
    "$xtool" shot "$(printf '%s/shots/%02d-%s.png' "$work" "$shot_number" "$1")" 2>/dev/null
}

# ---------------------------------------------------------------------------------------------
# The namespace: loopback only, our own name table, our own X socket folder.

ip link set lo up || skip "cannot bring up the loopback device in the new namespace"
others=$(ip -o link show | awk -F': ' '$2 != "lo" { print $2 }')
if [ -n "$others" ]; then
    echo "FAILED: the namespace has devices besides lo: $others"
    exit 1
fi

if [ ! -f "$server_list" ]; then
    echo "FAILED: the server list $server_list is missing"
    exit 1
fi
# The host names of the server list, in its order: the first word of each line, comments left out.
mapfile -t servers < <(sed 's/#.*//' "$server_list" | awk 'NF { print $1 }')
selected=$(sed 's/#.*//' "$server_list" | awk '$3 == "selected" { print $1 }')
[ "${#servers[@]}" -eq 84 ] || fail "the server list has ${#servers[@]} entries, not 84"
[ "${servers[74]:-}" = whois.tcinet.ru ] || fail "entry 74 of the server list is '${servers[74]:-}'"
[ "$selected" = whois.tcinet.ru ] || fail "the server selected at start is '$selected'"
[ "${#servers[@]}" -gt 4 ] || exit 1

# One loopback address per distinct name, so the server sees which name the program asked for.
declare -A address_of
next=10
for name in "${servers[@]}"; do
    [ -n "${address_of[$name]:-}" ] && continue
    address_of[$name]=127.0.$((next / 250)).$((next % 250 + 1))
    next=$((next + 1))
    echo "${address_of[$name]} $name"
done >"$work/servers.hosts"
{
    echo "127.0.0.1 localhost"
    cat "$work/servers.hosts"
} >"$work/hosts"
if grep -q '^hosts:' /etc/nsswitch.conf 2>/dev/null; then
    sed 's/^hosts:.*/hosts: files/' /etc/nsswitch.conf
else
    cat /etc/nsswitch.conf 2>/dev/null
    echo "hosts: files"
fi >"$work/nsswitch.conf"
mount --bind "$work/hosts" /etc/hosts || skip "cannot bind-mount a hosts file in the namespace"
mount --bind "$work/nsswitch.conf" /etc/nsswitch.conf || skip "cannot bind-mount nsswitch.conf"
# A name service cache daemon would answer from outside the namespace: hide its socket.
for d in /run/nscd /var/run/nscd; do
    [ -d "$d" ] && mount -t tmpfs tmpfs "$d"
done
resolved=$(getent hosts whois.tcinet.ru | awk 'NR == 1 { print $1 }')
if [ "$resolved" != "${address_of[whois.tcinet.ru]}" ]; then
    echo "FAILED: whois.tcinet.ru resolves to '$resolved' in the namespace"
    exit 1
fi
mkdir -p /tmp/.X11-unix
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix || skip "cannot mount a private X socket folder"

# ---------------------------------------------------------------------------------------------
# Scripted replies. Files under replies/HOST/ are named after the query; "_" answers any query.

reply() { # reply HOST QUERY reply|reset BYTES...: the pieces are printf formats, joined
    local file="$work/replies/$1/$2.$3" piece
    mkdir -p "$work/replies/$1"
    : >"$file"
    for piece in "${@:4}"; do printf "$piece" >>"$file"; done
}
ru=whois.tcinet.ru
reply $ru example.ru reply '%% TCI Whois Service. Terms of use: see the registry site\r\n' \
    '%% (fake)\r\n\r\ndomain:        EXAMPLE.RU\r\nnserver:       ns1.example.ru.\r\n' \
    'state:         REGISTERED, DELEGATED, VERIFIED\r\nsource:        TCI\r\n\r\n' \
    'Last updated on 2026-01-01T00:00:00Z\r\n'
reply $ru high.example reply 'domain: HIGH.EXAMPLE\r\ndescr: \317\360\350\354\345\360 \300\377\200\n' \
    'bare line feed\n\nno final line feed'
reply $ru Alpha.example reply 'alpha line 1\r\nalpha line 2\r\n'
reply $ru beta.example reply 'beta only line\n'
reply $ru gamma.example reply ''
reply $ru reset.example reset 'domain: RESET.EXAMPLE\r\nstate: the server resets the connection after this\r\n'
reply $ru reset.example.ok reply 'domain: RESET.EXAMPLE.OK\r\n'
reply _ _ reply '%% no data for this query\r\n'
for i in "${!servers[@]}"; do
    [ "${servers[i]}" = $ru ] ||
        reply "${servers[i]}" _ reply "%% ${servers[i]} says: reply to server $i\r\n" '%% a second line\r\n'
done
reply "${servers[0]}" _ reply 'a reply without any line feed'
reply "${servers[1]}" _ reply '\nthe reply began with a line feed\n'
reply "${servers[2]}" _ reply ''
reply "${servers[3]}" _ reply 'unix line ends\nsecond\n'

# ---------------------------------------------------------------------------------------------
# The server, the X server and the program.

start_fakewhoisd "$fakewhoisd" "$work"
mkdir -p "$work/rdap"
start_rdap_server "$work/rdap"

start_xvfb "$work"

(
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"
    export XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR="$work/runtime"
    export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8 NO_AT_BRIDGE=1
    unset XDG_CURRENT_DESKTOP DESKTOP_SESSION QT_QPA_PLATFORMTHEME SESSION_MANAGER
    unset DBUS_SESSION_BUS_ADDRESS QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
    unset https_proxy HTTPS_PROXY http_proxy HTTP_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
    exec "$program"
) >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

# ---------------------------------------------------------------------------------------------
# Looking at windows and the server's log.

visible_named() { # visible_named REGEX: ids of the program's mapped windows whose name matches
    xdotool search --all --onlyvisible --pid "$program_pid" --name "$1" 2>/dev/null
}
geometry_of() { # sets X Y WIDTH HEIGHT of a window
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9-]+$')"
}
# expect_placed WHAT WINDOW WIDTH HEIGHT: the window has that size and is centred on the 1024x768
# screen (with no window manager there is no frame: the outer size is the client size).
expect_placed() {
    geometry_of "$2"
    [ "$WIDTH" = "$3" ] && [ "$HEIGHT" = "$4" ] || fail "$1 is ${WIDTH}x$HEIGHT, not $3x$4"
    [ "$X" = $(((1024 - WIDTH) / 2)) ] && [ "$Y" = $(((768 - HEIGHT) / 2)) ] ||
        fail "$1 stands at $X,$Y, not centred on the screen"
}
click() { # click WINDOW X Y: a left click at a point of the window's client area
    still_running
    geometry_of "$1"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}
focus() { timeout 5 xdotool windowfocus --sync "$1"; }
type_text() { xdotool type --delay 20 -- "$1"; }
connections() { if [ -f "$work/log/index" ]; then wc -l <"$work/log/index"; else echo 0; fi; }
connection_count_is() { [ "$(connections)" -ge "$1" ]; }
conn_file() { printf '%s/log/%03d.%s' "$work" "$1" "$2"; }
conn_host() { awk -v n="$(printf %03d "$1")" '$1 == n { print $3 }' "$work/log/index"; }

describe_screen() {
    echo "   windows of the program now mapped:"
    local w
    for w in $(visible_named ''); do
        geometry_of "$w"
        echo "     $w '$(xdotool getwindowname "$w")' at $X,$Y size ${WIDTH}x$HEIGHT"
    done
}

# expect_query CONNECTION BYTES(printf format): what the server received on that connection.
expect_query() {
    local want
    want=$(printf "$2" | od -An -c)
    if [ ! -f "$(conn_file "$1" in)" ]; then
        fail "connection $1 never came (expected the query: $want)"
    elif ! cmp -s <(printf "$2") "$(conn_file "$1" in)"; then
        fail "connection $1: the server received$(od -An -c "$(conn_file "$1" in)") instead of$want"
    fi
}

# Listing text that a run writes for a reply, every line followed by CR LF.
reply_lines() { awk 'BEGIN { ORS = "\r\n" } { print }' "$1"; }
reply_lines_spaced() { awk 'BEGIN { ORS = "\r\n\r\n" } { print }' "$1"; }
first_reply_line() {
    awk 'BEGIN { ORS = "" } NR == 1 { print; exit }' "$1"
    printf '\r\n'
}

# save_as PATH [as-offered]: the save command through the real dialog, typing the full path PATH,
# or with "as-offered" accepting the name the dialog comes up with. False when no dialog came up.
save_as() {
    local main_window=$main dialog="" _
    for _ in 1 2 3; do
        click "$main_window" "${save_button[@]}"
        wait_for 5 eval 'dialog=$(visible_named "" | grep -vx "$main_window" | head -1); [ -n "$dialog" ]' && break
    done
    if [ -z "$dialog" ]; then
        fail "save ($1): no file dialog came up"
        describe_screen
        return 1
    fi
    focus "$dialog" || fail "save ($1): cannot focus the file dialog"
    if [ "${2:-}" != as-offered ]; then
        xdotool key ctrl+a
        type_text "$1"
    fi
    shot "save-dialog-$(basename "$1")"
    xdotool key Return
    wait_for 10 eval '! visible_named "" | grep -qx "$dialog"' ||
        fail "save ($1): the file dialog stayed open"
}

# save_listing NAME EXPECTED-FILE [as-offered]: save_as WORK/saved/NAME; the program must write
# WORK/saved/NAME.txt with the expected bytes.
save_listing() {
    local path="$work/saved/$1"
    save_as "$path" "${3:-}" || return
    if ! wait_for 10 cmp -s "$2" "$path.txt"; then
        if [ -f "$path.txt" ]; then
            fail "save ($1): $path.txt differs from what the server sent; expected vs saved:"
            diff <(od -An -c "$2") <(od -An -c "$path.txt") | head -40
        else
            fail "save ($1): no file $path.txt; the saved folder holds: $(ls -A "$work/saved")"
        fi
    fi
}

# click_until WHAT COUNT AWAITED WINDOW X Y: clicks a button until COUNT (a command that prints a
# number) grows; AWAITED says what is missing when it never does. Used where the main window is
# enabled again by its 110 ms poller: a click on a disabled window is dropped, not queued, so
# repeating it is safe, and the pause between tries is far longer than a run needs to make its
# first connection.
click_until() {
    local what=$1 count=$2 base try
    base=$($count)
    for try in 1 2 3 4 5 6; do
        click "$4" "$5" "$6"
        wait_for 2 eval '[ "$($count)" -gt "$base" ]' && return 0
    done
    fail "$what: still no $3 after $try clicks"
    return 1
}

# click_until_connection WHAT WINDOW X Y: clicks a button until the server sees a new connection.
click_until_connection() { click_until "$1" connections "connection to the server" "${@:2}"; }

# expect_no_connection WHAT SECONDS: the server sees nothing new for that long.
expect_no_connection() {
    local base
    base=$(connections)
    sleep "$2"
    [ "$(connections)" = "$base" ] || fail "$1"
}

# Main window points (client-area coordinates): the toolbar buttons, the address field in
# addressGroup (8,40) at 8,16, the list check box at 8,48 in addressGroup, the scan-all check box at 8,48
# in settingsGroup (8,352).
single_button=(24 16) save_button=(64 16) compose_button=(120 16) list_button=(160 16)
about_button=(216 16) address_field=(40 66) list_box=(24 96) scan_box=(24 408)

# open_list_editor: clicks the compose button until the list editor shows (the button is enabled
# by the mode poller's next tick); the editor's window is then in `editor`, which stays empty when
# it never came.
open_list_editor() {
    local try
    editor=""
    for try in 1 2 3 4 5 6; do
        click "$main" "${compose_button[@]}"
        wait_for 2 eval 'editor=$(visible_named "^Состав списка сканирования$" | head -1); [ -n "$editor" ]' &&
            return 0
    done
    return 1
}

set_address() { # set_address TEXT: replaces the address field's text
    click "$main" "${address_field[@]}"
    xdotool key ctrl+a
    type_text "$1"
}

# ---------------------------------------------------------------------------------------------
# Start-up: one window, "VelmWhoIs", with a 465 x 428 client area.

main=$(timeout 30 xdotool search --sync --onlyvisible --name '^VelmWhoIs$' 2>/dev/null | head -1)
if [ -z "$main" ]; then
    echo "FAILED: no window named VelmWhoIs appeared within 30 s; the program wrote:"
    tail -30 "$work/program.log"
    program_alive || echo "(the program has exited)"
    exit 1
fi
sleep 0.3 # the first ticks of the pollers
shot start
expect_placed "the main window" "$main" 465 428
count=$(visible_named '' | wc -l)
[ "$count" = 1 ] || {
    fail "$count windows are mapped at start, not only the main window"
    describe_screen
}

# ---------------------------------------------------------------------------------------------
note "save before any lookup: the listing is one empty line"
printf '\r\n' >"$work/expected-empty"
save_listing before-lookup "$work/expected-empty"

# ---------------------------------------------------------------------------------------------
note "single lookup of example.ru on the selected server whois.tcinet.ru"
focus "$main" || fail "cannot give the main window the keyboard focus"
type_text example.ru # the focus is in the address field from the start
base=$(connections)
click "$main" "${single_button[@]}"
wait_for 20 connection_count_is $((base + 1)) || fail "single lookup: no connection to the server"
shot single
n=$((base + 1))
expect_query $n 'example.ru\r\n'
[ "$(conn_host $n)" = $ru ] || fail "single lookup asked $(conn_host $n), not $ru"
reply_lines "$(conn_file $n out)" >"$work/expected-single"
save_listing single "$work/expected-single"

note "single lookup of a reply with bytes above 127, bare line feeds and no final line feed"
set_address high.example
base=$(connections)
click "$main" "${single_button[@]}"
wait_for 20 connection_count_is $((base + 1)) || fail "single lookup 2: no connection"
n=$((base + 1))
expect_query $n 'high.example\r\n'
reply_lines "$(conn_file $n out)" >"$work/expected-high"
save_listing high.txt "$work/expected-high" # saved as high.txt.txt

# ---------------------------------------------------------------------------------------------
note "clicks and keys given during a lookup are dropped, not replayed; the busy cursor shows"
reply $ru slow.example slow 'domain: SLOW.EXAMPLE\r\n' # answered after 4 s
set_address slow.example
geometry_of "$main"
xdotool mousemove $((X + single_button[0])) $((Y + single_button[1]))
sleep 0.2
idle_cursor=$("$xtool" cursor -)
base=$(connections)
click "$main" "${single_button[@]}"
sleep 0.7 # the run now waits for the slow reply; from now on the server answers at once
rm "$work/replies/$ru/slow.example.slow"
reply $ru slow.example reply 'domain: SLOW.EXAMPLE\r\nstate: answered at once\r\n'
busy_cursor=$("$xtool" cursor -)
shot slow-lookup
for _ in 1 2 3 4 5 6; do
    click "$main" "${single_button[@]}"
    sleep 0.1
done
click "$main" "${address_field[@]}"
type_text zzz
xdotool mousemove $((X + single_button[0])) $((Y + single_button[1]))
wait_for 20 connection_count_is $((base + 1)) || fail "slow lookup: no connection"
expect_no_connection "slow lookup: a click given during the run started another one" 2
sleep 0.2
echo "   (the cursor over the lookup button: $idle_cursor, during the run: $busy_cursor)"
[ "$busy_cursor" != "$idle_cursor" ] ||
    fail "slow lookup: the cursor did not change while the run held the window ($busy_cursor)"
[ "$("$xtool" cursor -)" = "$idle_cursor" ] || fail "slow lookup: the busy cursor stayed"
base=$(connections)
click "$main" "${single_button[@]}"
wait_for 20 connection_count_is $((base + 1)) || fail "after the slow lookup: no connection"
expect_query $((base + 1)) 'slow.example\r\n' # nothing typed during the run landed

# ---------------------------------------------------------------------------------------------
note "the About window leaves the main window usable"
click "$main" "${about_button[@]}"
about=""
wait_for 5 eval 'about=$(visible_named "^О программе  VelmWhois$" | head -1); [ -n "$about" ]' || {
    fail "the About window 'О программе  VelmWhois' did not come up"
    describe_screen
}
shot about
[ -z "$about" ] || expect_placed "the About window" "$about" 265 120
base=$(connections)
click "$main" "${single_button[@]}"
wait_for 5 connection_count_is $((base + 1)) ||
    fail "with the About window open the single lookup button does nothing"
if [ -n "$about" ]; then
    "$xtool" close "$about"
    wait_for 5 eval '! visible_named "^О программе  VelmWhois$" | grep -q .' ||
        fail "the About window did not close"
fi

# ---------------------------------------------------------------------------------------------
note "scan-all: the address asked of all ${#servers[@]} servers in list order"
click "$main" "${scan_box[@]}" # "Сканировать все сервера Whois"; the click handler reads it
set_address example.ru
base=$(connections)
click "$main" "${single_button[@]}"
wait_for 20 connection_count_is $((base + 10)) && shot scan-all-running
wait_for 180 connection_count_is $((base + ${#servers[@]})) ||
    fail "scan-all: only $(($(connections) - base)) of ${#servers[@]} servers were asked"
: >"$work/expected-scan"
for i in "${!servers[@]}"; do
    n=$((base + i + 1))
    [ -f "$(conn_file $n out)" ] || break
    [ "$(conn_host $n)" = "${servers[i]}" ] ||
        fail "scan-all: connection $((i + 1)) asked $(conn_host $n), expected ${servers[i]}"
    expect_query $n 'example.ru\r\n'
    {
        printf '%s   %d\r\n\r\n' "${servers[i]}" "$i"
        first_reply_line "$(conn_file $n out)"
        printf '\r\n'
    } >>"$work/expected-scan"
done
save_listing scan-all "$work/expected-scan"
shot scan-all-done
[ "$(connections)" = $((base + ${#servers[@]})) ] ||
    fail "scan-all: $(($(connections) - base)) connections, expected ${#servers[@]}"
lines=$(tr -cd '\n' <"$work/saved/scan-all.txt" 2>/dev/null | wc -c)
[ "$lines" = $((4 * ${#servers[@]})) ] || fail "scan-all: the listing has $lines lines"

note "a save onto a full disk: the error box, and the file saved there before keeps every byte"
mkdir -p "$work/fulldisk"
mount -t tmpfs -o size=4k tmpfs "$work/fulldisk" || fail "cannot mount a small file system"
printf 'the listing saved before\r\n' >"$work/fulldisk/kept.txt"
cp "$work/fulldisk/kept.txt" "$work/expected-kept"
if save_as "$work/fulldisk/kept"; then
    box=""
    wait_for 10 eval 'box=$(visible_named "^Whois$" | head -1); [ -n "$box" ]' ||
        fail "full disk: no error box 'Whois' came up"
    shot full-disk-error
    if [ -n "$box" ]; then
        focus "$box" || fail "full disk: cannot focus the error box"
        xdotool key Return
        wait_for 5 eval '! visible_named "^Whois$" | grep -q .' ||
            fail "full disk: the error box did not go away"
    fi
fi
cmp -s "$work/expected-kept" "$work/fulldisk/kept.txt" ||
    fail "full disk: the file saved before changed: $(od -An -c "$work/fulldisk/kept.txt" | head -3)"
[ "$(ls -A "$work/fulldisk")" = kept.txt ] ||
    fail "full disk: the folder holds $(ls -A "$work/fulldisk" | tr '\n' ' ')"
umount "$work/fulldisk"
# Scan-all stays ticked: list mode must turn it off.

# ---------------------------------------------------------------------------------------------
note "list mode (ticked over scan-all): addresses composed in the list editor"
click "$main" "${list_box[@]}" # "Использовать список адресов для проверки"
open_list_editor
if [ -z "$editor" ]; then
    fail "list mode: the list editor did not come up"
    describe_screen
else
    expect_placed "the list editor" "$editor" 319 375
    focus "$editor" || fail "cannot give the list editor the keyboard focus"
    for address in beta.example Alpha.example gamma.example beta.example; do
        click "$editor" 60 318 # the entry field, addressGroup (8,8) > resultGroup (0,280) > 8,20
        type_text "$address"
        click "$editor" 250 318 # "Добавить", at 192,20 in resultGroup
    done
    click "$main" "${list_button[@]}"
    expect_no_connection "list mode: the main window took a click while the list editor was open" 1
    sleep 0.3 # by now the count box, updated every second, shows 4
    shot list-editor
    "$xtool" close "$editor"
    wait_for 5 eval '! visible_named "^Состав списка сканирования$" | grep -q .' ||
        fail "list mode: the list editor did not close"
fi
base=$(connections)
click_until_connection "list run" "$main" "${list_button[@]}"
wait_for 20 connection_count_is $((base + 4)) ||
    fail "list run: $(($(connections) - base)) of 4 addresses were asked"
shot list-run
: >"$work/expected-list"
j=0
for address in Alpha.example beta.example beta.example gamma.example; do
    j=$((j + 1))
    n=$((base + j))
    [ -f "$(conn_file $n out)" ] || break
    expect_query $n "$address\\r\\n"
    printf '%s\r\n' "$address" >>"$work/expected-list"
    reply_lines_spaced "$(conn_file $n out)" >>"$work/expected-list"
done
save_listing list "$work/expected-list"
[ "$(connections)" = $((base + 4)) ] || fail "list run: $(($(connections) - base)) connections, not 4"
click "$main" "${single_button[@]}"
expect_no_connection "list mode: the single lookup button still starts a lookup" 1

note "leaving list mode: a single lookup (scan-all was turned off) of the list mode notice"
click "$main" "${list_box[@]}"
base=$(connections)
click_until_connection "after list mode" "$main" "${single_button[@]}"
expect_no_connection "after list mode the lookup went on to further servers: scan-all is still on" 1.5
notice="используеться список адресов"
if cmp -s <(printf '%s\r\n' "$notice") "$(conn_file $((base + 1)) in)"; then
    echo "   (the notice was sent in UTF-8)"
elif cmp -s <(printf '%s\r\n' "$notice" | iconv -f UTF-8 -t CP1251) "$(conn_file $((base + 1)) in)"; then
    echo "   (the notice was sent in Windows-1251)"
else
    fail "after list mode the lookup sent$(od -An -c "$(conn_file $((base + 1)) in)" | head -3), not the notice"
fi

# ---------------------------------------------------------------------------------------------
note "a server that resets the connection: the error window, and the main window takes no input"
set_address reset.example
base=$(connections)
click "$main" "${single_button[@]}"
wait_for 20 connection_count_is $((base + 1)) || fail "reset: no connection"
error=""
wait_for 10 eval 'error=$(visible_named "^Ошибка доступа к серверу$" | head -1); [ -n "$error" ]' || {
    fail "reset: the error window 'Ошибка доступа к серверу' did not come up"
    describe_screen
}
shot error-window
# From now on the server answers this address normally.
rm "$work/replies/$ru/reset.example.reset"
reply $ru reset.example reply 'domain: RESET.EXAMPLE\r\nstate: answered the second time\r\n'
if [ -n "$error" ]; then
    expect_placed "the error window" "$error" 243 95
    click "$main" "${address_field[@]}" # typing into the main window while the error window is up
    focus "$main"
    xdotool key ctrl+a
    type_text zzz
    click "$main" "${single_button[@]}" # and a lookup
    expect_no_connection "reset: the main window started a lookup while the error window was up" 1
    shot error-window-typed
    visible_named "^Ошибка доступа к серверу$" | grep -qx "$error" ||
        fail "reset: the error window went away by itself"
    click "$error" 25 72 # "Ок", at 5,56
    wait_for 5 eval '! visible_named "^Ошибка доступа к серверу$" | grep -q .' ||
        fail "reset: 'Ок' did not hide the error window"
    shot error-dismissed
    base=$(connections)
    click_until_connection "reset: after 'Ок' the main window" "$main" "${single_button[@]}"
    expect_query $((base + 1)) 'reset.example\r\n' # nothing typed while the error window was up
    reply_lines "$(conn_file $((base + 1)) out)" >"$work/expected-reset-again"
    save_listing reset-again "$work/expected-reset-again"
    click "$main" "${address_field[@]}"
    xdotool key End
    type_text .ok
    base=$(connections)
    click "$main" "${single_button[@]}"
    wait_for 20 connection_count_is $((base + 1)) || fail "reset: after 'Ок' the main window takes no input"
    expect_query $((base + 1)) 'reset.example.ok\r\n'
fi

note "the error window closed by its close button instead of 'Ок' gives the main window back too"
reply $ru closed.example reset 'domain: CLOSED.EXAMPLE\r\n'
set_address closed.example
click "$main" "${single_button[@]}"
error=""
wait_for 10 eval 'error=$(visible_named "^Ошибка доступа к серверу$" | head -1); [ -n "$error" ]' ||
    fail "the second failure did not bring the error window up again"
rm "$work/replies/$ru/closed.example.reset"
if [ -n "$error" ]; then
    "$xtool" close "$error"
    wait_for 5 eval '! visible_named "^Ошибка доступа к серверу$" | grep -q .' ||
        fail "closing the error window did not hide it"
    base=$(connections)
    click_until_connection "after closing the error window the main window" "$main" "${single_button[@]}"
    expect_query $((base + 1)) 'closed.example\r\n'
fi

note "an empty address sends a bare line end; the next save offers the last name again"
click "$main" "${address_field[@]}"
xdotool key ctrl+a BackSpace
base=$(connections)
click "$main" "${single_button[@]}"
wait_for 20 connection_count_is $((base + 1)) || fail "empty address: no connection"
expect_query $((base + 1)) '\r\n'
reply_lines "$(conn_file $((base + 1)) out)" >"$work/expected-empty-address"
save_listing reset-again "$work/expected-empty-address" as-offered

# ---------------------------------------------------------------------------------------------
# RDAP where port 43 has closed. The registry of .google (pubapi.registry.google in the program's
# bootstrap) is the scripted RDAP server, and the first label of the name asked chooses its answer
# (fakerdapd.py). Its whois server, whois.nic.google, is made dead as it is in the world: its name
# is taken out of the name table.

rdap_log=$work/rdap/rdap.log
rdap_url=https://pubapi.registry.google/rdap/domain
server_box=(331 378) # the server box, at 200,16 in settingsGroup (8,352)
error_title="^Ошибка доступа к серверу$"
version=$("$program" --version | awk '{ print $NF }')

# name_table [NAME=ADDRESS | NAME=]...: the namespace's names from now on: every server of the
# list at its scripted whois server and the registry's RDAP service at 127.0.0.1, but each NAME
# given at ADDRESS instead, or with none at no address at all. Written in place: /etc/hosts is
# bound to this very file.
name_table() {
    local -A at
    local name change
    for name in "${!address_of[@]}"; do at[$name]=${address_of[$name]}; done
    at[pubapi.registry.google]=127.0.0.1
    for change; do at[${change%%=*}]=${change#*=}; done
    {
        echo "127.0.0.1 localhost"
        for name in "${!at[@]}"; do
            [ -z "${at[$name]}" ] || echo "${at[$name]} $name"
        done
    } >"$work/hosts"
}

# select_server NAME: NAME chosen in the server box as a user does: the list opened with a click,
# the name typed (the list's keyboard search), Return.
select_server() {
    click "$main" "${server_box[@]}"
    sleep 0.3
    type_text "$1"
    xdotool key Return
    sleep 0.2
}

# What the RDAP server logged: rdap_count connection|request, how many so far; rdap_mark, the
# counts from which expect_rdap WHAT connection|request ITEM... looks: exactly those connections
# (ADDRESS:PORT) or requests (ADDRESS:PORT PATH) came since.
rdap_count() { grep -c "^$1 " "$rdap_log"; }
declare -A rdap_seen
rdap_mark() { rdap_seen=([connection]=$(rdap_count connection) [request]=$(rdap_count request)); }
expect_rdap() {
    local got want
    got=$(grep "^$2 " "$rdap_log" | tail -n +$((rdap_seen[$2] + 1)) |
        awk '$1 == "request" { print $2, $3; next } { print $2 }')
    want=$(printf '%s\n' "${@:3}")
    [ "$got" = "$want" ] ||
        fail "$1: the RDAP server saw the ${2}s [$(echo $got)], not [$(echo $want)]"
}

# rdap_reply NAME LINE...: the reply the program makes of the registry's answer for NAME (into
# WORK/rdap/reply-NAME): the line that names what was asked, then LINE..., each ended by a line
# feed as a reply's lines are.
rdap_reply() {
    {
        printf '%% RDAP %s/%s\n' "$rdap_url" "$1"
        printf '%s\n' "${@:2}"
    } >"$work/rdap/reply-$1"
}

# dismiss_error_window WHAT SECONDS: the error window comes up within SECONDS, and 'Ок' hides it.
dismiss_error_window() {
    local error=""
    wait_for "$2" eval 'error=$(visible_named "$error_title" | head -1); [ -n "$error" ]' || {
        fail "$1: the error window did not come up"
        describe_screen
        return 1
    }
    click "$error" 25 72 # "Ок", at 5,56
    wait_for 5 eval '! visible_named "$error_title" | grep -q .' ||
        fail "$1: 'Ок' did not hide the error window"
}

expect_no_error_window() { # expect_no_error_window WHAT
    visible_named "$error_title" | grep -q . || return 0
    fail "$1: the error window came up"
    dismiss_error_window "$1" 1
}

rdap_reply registered.google "Domain Name: registered.google" \
    "Registry Domain ID: 2C1F5A0B7-GOOGLE" "Updated Date: 2026-01-12T09:30:00Z" \
    "Creation Date: 2019-05-08T16:21:07Z" "Registry Expiry Date: 2027-05-08T16:21:07Z" \
    "Registrar: Регистратор Пример" "Registrar IANA ID: 1234" \
    "Registrar Abuse Contact Email: abuse@registrar.test" \
    "Domain Status: clientTransferProhibited https://icann.org/epp#clientTransferProhibited" \
    "Domain Status: ok https://icann.org/epp#ok" "Registrant Name: [REDACTED]" \
    "Registrant State/Province: Москва" "Registrant Country: RU" \
    "Name Server: ns1.registrar.test" "Name Server: ns2.registrar.test" "DNSSEC: unsigned" \
    "%" "% Terms of Service" "% Queries are limited per network."
rdap_reply missing.google "% The registry holds no domain of this name (HTTP 404 Not Found)."
rdap_reply limited.google "% The registry takes no more queries for now; it asks to wait 120 \
seconds (HTTP 429 Too Many Requests)."

note "RDAP: the selected whois.nic.google does not resolve: the registry answers, 404 and 429 too"
name_table whois.nic.google=
getent hosts whois.nic.google >/dev/null && fail "whois.nic.google still resolves"
select_server whois.nic.google
shot rdap-server-selected
for address in registered.google missing.google limited.google; do
    rdap_mark
    base=$(connections)
    set_address $address
    click "$main" "${single_button[@]}"
    wait_for 20 eval '[ "$(rdap_count request)" -gt "${rdap_seen[request]}" ]' ||
        fail "RDAP $address: no request came to the registry"
    # The first fallback loads the RDAP module: the run may hold the window a while longer.
    wait_for 30 eval '[ "$("$xtool" cursor -)" = "$idle_cursor" ]' ||
        fail "RDAP $address: the busy cursor stayed"
    reply_lines "$work/rdap/reply-$address" >"$work/expected-rdap-$address"
    save_listing "rdap-$address" "$work/expected-rdap-$address"
    expect_no_error_window "RDAP $address"
    expect_rdap "RDAP $address" request "127.0.0.1:443 /rdap/domain/$address"
    [ "$(connections)" = "$base" ] ||
        fail "RDAP $address: $(conn_host "$(connections)") was asked over port 43, not the dead whois.nic.google"
done
grep '^request ' "$rdap_log" | tail -1 | grep -q " User-Agent: VelmWhois/$version$" ||
    fail "RDAP: the request did not name VelmWhois/$version: $(grep '^request ' "$rdap_log" | tail -1)"

# rdap_failure WHAT ADDRESS SECONDS [SERVER [asked]]: a single lookup of ADDRESS fails within
# SECONDS: the error window, and the view left empty. The RDAP server took one connection on
# SERVER (ADDRESS:PORT), and a request on it when "asked"; with no SERVER, none.
rdap_failure() {
    rdap_mark
    set_address "$2"
    click "$main" "${single_button[@]}"
    dismiss_error_window "RDAP, $1" "$3" || return
    save_listing "rdap-$2" "$work/expected-nothing"
    expect_rdap "RDAP, $1" connection ${4:+"$4"}
    expect_rdap "RDAP, $1" request ${5:+"$4 /rdap/domain/$2"}
}

note "RDAP: a failed exchange fails the query: the error window, and nothing appended"
: >"$work/expected-nothing" # the run cleared the view
rdap_failure "a domain without a service" example.ru 10
rdap_failure "a body that is not JSON" html.google 20 127.0.0.1:443 asked
rdap_failure "a body past the bound" huge.google 20 127.0.0.1:443 asked
rdap_failure "a redirect to plain HTTP" to-http.google 20 127.0.0.1:443 asked
name_table whois.nic.google= pubapi.registry.google=127.0.0.2 # where an untrusted authority signed
rdap_failure "a certificate of an untrusted authority" registered.google 20 127.0.0.2:443
name_table whois.nic.google=
rdap_failure "a body stalling past 30 s" stall.google 45 127.0.0.1:443 asked

note "RDAP: where port 43 answers, its reply stands and no HTTPS connection is made"
name_table
rdap_mark
base=$(connections)
set_address registered.google
click "$main" "${single_button[@]}"
wait_for 20 connection_count_is $((base + 1)) || fail "port 43 answering: no connection"
[ "$(conn_host $((base + 1)))" = whois.nic.google ] ||
    fail "port 43 answering: $(conn_host $((base + 1))) was asked, not whois.nic.google"
expect_query $((base + 1)) 'registered.google\r\n'
reply_lines "$(conn_file $((base + 1)) out)" >"$work/expected-port-43"
save_listing rdap-port-43 "$work/expected-port-43"
expect_rdap "port 43 answering" connection

note "RDAP: scan-all goes on past a dead name, a refused connection and a reset, the registry asked once"
# Nothing listens at 127.0.9.9.
for i in "${!servers[@]}"; do
    case ${servers[i]} in
    whois.nic.google) dead=$i ;;
    whois.identitydigital.services) refusing=$i ;;
    whois.nic.gov) resetting=$i ;;
    esac
done
name_table whois.nic.google= whois.identitydigital.services=127.0.9.9
reply whois.nic.gov registered.google reset '%% dropped with the reset\r\n'
click "$main" "${scan_box[@]}"
set_address registered.google
rdap_mark
base=$(connections)
click "$main" "${single_button[@]}"
asked=$((${#servers[@]} - 2))
wait_for 180 connection_count_is $((base + asked)) ||
    fail "scan-all past dead servers: only $(($(connections) - base)) of $asked servers were asked"
n=$base
for i in "${!servers[@]}"; do
    printf '%s   %d\r\n\r\n' "${servers[i]}" "$i"
    if [ "$i" != "$dead" ] && [ "$i" != "$refusing" ]; then
        n=$((n + 1))
        [ -f "$(conn_file $n out)" ] || break
        [ "$(conn_host $n)" = "${servers[i]}" ] ||
            fail "scan-all past dead servers: connection $((n - base)) asked $(conn_host $n), not ${servers[i]}"
    fi
    if [ "$i" = "$dead" ] || [ "$i" = "$refusing" ] || [ "$i" = "$resetting" ]; then
        printf '%% RDAP %s/registered.google\r\n' "$rdap_url"
    else
        first_reply_line "$(conn_file $n out)"
    fi
    printf '\r\n'
done >"$work/expected-rdap-scan"
save_listing rdap-scan-all "$work/expected-rdap-scan"
expect_no_error_window "scan-all past dead servers"
[ "$(connections)" = $((base + asked)) ] ||
    fail "scan-all past dead servers: $(($(connections) - base)) connections, expected $asked"
expect_rdap "scan-all past dead servers" request "127.0.0.1:443 /rdap/domain/registered.google"
rm "$work/replies/whois.nic.gov/registered.google.reset"

note "RDAP: a list run on the dead whois.nic.google, every address answered by the registry"
name_table whois.nic.google=
click "$main" "${list_box[@]}" # scan-all goes off with it
if open_list_editor; then
    for _ in 1 2 3 4; do # the four addresses of the list mode phase
        click "$editor" 60 32 # the first row of the list, at 8,16 in listGroup (8,8)
        sleep 0.2 # the selection mirror's 50 ms tick
        click "$editor" 250 346 # "Удалить", at 192,48 in editorGroup (0,280) of listGroup
    done
    for address in registered.google missing.google; do
        click "$editor" 60 318
        type_text "$address"
        click "$editor" 250 318
    done
    "$xtool" close "$editor"
    wait_for 5 eval '! visible_named "^Состав списка сканирования$" | grep -q .' ||
        fail "RDAP list run: the list editor did not close"
else
    fail "RDAP list run: the list editor did not come up"
fi
rdap_mark
base=$(connections)
click_until "RDAP list run" "rdap_count request" "request to the registry" "$main" "${list_button[@]}"
wait_for 20 eval '[ "$(rdap_count request)" -ge $((rdap_seen[request] + 2)) ]' ||
    fail "RDAP list run: $(($(rdap_count request) - rdap_seen[request])) of 2 addresses were asked"
for address in missing.google registered.google; do
    printf '%s\r\n' "$address"
    reply_lines_spaced "$work/rdap/reply-$address"
done >"$work/expected-rdap-list"
save_listing rdap-list "$work/expected-rdap-list"
expect_no_error_window "RDAP list run"
expect_rdap "RDAP list run" request "127.0.0.1:443 /rdap/domain/missing.google" \
    "127.0.0.1:443 /rdap/domain/registered.google"
[ "$(connections)" = "$base" ] || fail "RDAP list run: a whois connection was made"

# ---------------------------------------------------------------------------------------------
note "closing the main window ends the program"
"$xtool" close "$main"
if wait_for 10 eval '! program_alive'; then
    wait "$program_pid"
    status=$?
    [ "$status" = 0 ] || fail "the program ended with status $status"
    program_pid=""
else
    shot not-closed
    fail "the program still runs 10 s after its main window was closed"
fi

# ---------------------------------------------------------------------------------------------
still_running
finish
