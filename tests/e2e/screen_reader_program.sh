#!/usr/bin/env bash
# End-to-end test of the built program with a screen reader listening: the lookups send the
# address as typed, lookup after lookup, and what is given during a run is still dropped.
#
#   screen_reader_program.sh PROGRAM FAKEWHOISD SCREEN_READER WORKDIR
#
# Runs in a network and mount namespace of its own, where whois.tcinet.ru (the server selected at
# start) is a loopback address with a scripted whois server (fakewhoisd) on port 43, and inside a
# D-Bus session of its own with the accessibility bus, where SCREEN_READER (screen_reader.py)
# listens as a screen reader does. The program runs on a private Xvfb without a window manager and
# is driven with xdotool; the address field is read through the accessibility bus, and the server's
# log shows what each lookup asked.
# Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing or no namespace can be made).

set -uo pipefail
export LC_ALL=C.UTF-8

. "$(dirname "$0")/../support/testlib.sh"
if [ "${1:-}" != --inside ]; then
    [ $# -eq 4 ] || {
        echo "usage: $0 PROGRAM FAKEWHOISD SCREEN_READER WORKDIR" >&2
        exit 2
    }
    for tool in Xvfb xdotool dbus-run-session dbus-send unshare mount ip; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    [ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
    enter_private_session "$0" "$@"
fi
shift
program=$1 fakewhoisd=$2 screen_reader=$3 work=$4

trap cleanup EXIT

[ -n "$work" ] && [ "$work" != / ] || exit 2
rm -rf "$work"
mkdir -p "$work"/{home,runtime,log,replies/whois.tcinet.ru}
chmod 700 "$work/runtime"

# The namespace: loopback only, and a name table of our own.
echo "127.0.0.2 whois.tcinet.ru" >"$work/servers.hosts"
echo "127.0.0.1 localhost" | cat - "$work/servers.hosts" >"$work/hosts"
private_names "$work/hosts" "$work"

printf 'domain: ANY\r\n' >"$work/replies/whois.tcinet.ru/_.reply"
start_fakewhoisd "$fakewhoisd" "$work"

start_xvfb "$work"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/runtime"

start_accessibility_bus "$work"
/usr/bin/python3 "$screen_reader" listen "$work/heard" >"$work/screen-reader.log" 2>&1 &
pids+=($!)
wait_for 20 grep -q '^listening' "$work/screen-reader.log" || {
    echo "FAILED: the screen reader did not register: $(cat "$work/screen-reader.log")"
    exit 1
}

start_program "$program" "$work"

main=$(timeout 30 xdotool search --sync --onlyvisible --name '^VelmWhoIs$' 2>/dev/null | head -1)
[ -n "$main" ] || {
    echo "FAILED: no window named VelmWhoIs appeared; the program wrote:"
    tail -20 "$work/program.log"
    exit 1
}
timeout 5 xdotool windowfocus --sync "$main" || fail "cannot give the main window the focus"
# Qt's bridge sends a listener only the events it was asked for: once the screen reader hears the
# program, the bridge has seen the listeners and holds the keys back.
wait_for 20 grep -q . "$work/heard" || fail "the screen reader hears nothing from the program"

# ---------------------------------------------------------------------------------------------

eval "$(xdotool getwindowgeometry --shell "$main" | grep -E '^(X|Y)=[0-9]+$')"
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; } # a point of the main window
single_button=(24 16) address_field=(40 66)
# set_address TEXT: replaces the address field's text, and waits until the field reads TEXT, as the
# keys reach it only after the screen reader has been asked about each.
set_address() {
    click "${address_field[@]}"
    xdotool key ctrl+a
    xdotool type --delay 20 -- "$1"
    /usr/bin/python3 "$screen_reader" read "$program_pid" "Ведите адрес сайта" "$1" ||
        fail "the address field does not read '$1'"
}
connections() { if [ -f "$work/log/index" ]; then wc -l <"$work/log/index"; else echo 0; fi; }
connection_count_is() { [ "$(connections)" -ge "$1" ]; }
# lookup WHAT: one click on the single lookup button; the server's next connection must ask WHAT.
lookup() {
    local n=$(($(connections) + 1))
    click "${single_button[@]}"
    if ! wait_for 20 connection_count_is $n; then
        fail "lookup $n: no connection to the server"
    elif ! cmp -s <(printf '%s\r\n' "$1") "$(printf '%s/log/%03d.in' "$work" $n)"; then
        fail "lookup $n asked '$(tr -d '\r\n' <"$(printf '%s/log/%03d.in' "$work" $n)")', not '$1'"
    fi
    sleep 0.3 # the run ends and gives the window its input back
}

echo "-- ten lookups, each of an address typed after the last one"
for i in 1 2 3 4 5 6 7 8 9 10; do
    set_address "lookup$i.example"
    lookup "lookup$i.example"
done

echo "-- keys and clicks given during a run are dropped, not replayed"
printf 'domain: SLOW.EXAMPLE\r\n' >"$work/replies/whois.tcinet.ru/slow.example.slow"
set_address slow.example
base=$(connections)
click "${single_button[@]}"
sleep 0.7 # the run waits for the slow reply
rm "$work/replies/whois.tcinet.ru/slow.example.slow"
for _ in 1 2 3; do
    click "${single_button[@]}"
    sleep 0.1
done
xdotool key ctrl+a
xdotool type --delay 20 -- zzz
wait_for 20 connection_count_is $((base + 1)) || fail "the slow lookup made no connection"
sleep 2
[ "$(connections)" = $((base + 1)) ] || fail "a click given during the run started another one"
lookup slow.example # nothing typed during the run reached the field

echo "-- and the next address typed goes through"
set_address after.example
lookup after.example

if [ ${#failures[@]} -gt 0 ]; then
    echo "FAILED: ${#failures[@]} check(s); the server's connections:"
    cat "$work/log/index"
    echo "The program wrote:"
    tail -20 "$work/program.log"
    exit 1
fi
echo "PASSED ($(connections) whois connections, the screen reader heard $(wc -l <"$work/heard") events)"
