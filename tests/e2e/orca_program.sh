#!/usr/bin/env bash
# End-to-end test of the built program with the real screen reader: what Orca speaks at start, on
# Tab through the main window, for the server list on focus and after Down, for a failed lookup's
# error window, for the About window, for the result view's keys and for the list editor.
#
#   orca_program.sh PROGRAM FAKEWHOISD XTOOL ORCA_LOGGED CONTACT WORKDIR
#
# Runs in a network and mount namespace of its own, where whois.tcinet.ru (the server selected at
# start) is a loopback address with a scripted whois server (fakewhoisd) on port 43 and every other
# server's name is unknown, and inside a D-Bus session of its own with the accessibility bus. The
# program runs on a private Xvfb under openbox; Debian's Orca (started by ORCA_LOGGED, which keeps
# its debug log line by line) speaks through speech-dispatcher and espeak-ng into a null ALSA
# device. Keys are pressed as a person presses them, each key down and up on its own with pauses:
# a chord sent at once reaches Orca as other keys. What Orca speaks is read from its log
# ("SPEECH OUTPUT: '...'"), waiting for each expected utterance rather than for a fixed time.
# Only one Orca may run for a user: another one running makes this test skip, and it is never
# replaced.
# Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing, another Orca runs, or no
# namespace can be made).

set -uo pipefail
export LC_ALL=C.UTF-8

. "$(dirname "$0")/../support/testlib.sh"
if [ "${1:-}" != --inside ]; then
    [ $# -eq 6 ] || {
        echo "usage: $0 PROGRAM FAKEWHOISD XTOOL ORCA_LOGGED CONTACT WORKDIR" >&2
        exit 2
    }
    for tool in Xvfb openbox xdotool dbus-run-session dbus-send unshare mount ip orca \
        speech-dispatcher pgrep; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    [ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] ||
        skip "speech-dispatcher-espeak-ng is not installed"
    [ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
    /usr/bin/python3 -c 'import pyatspi, speechd' 2>/dev/null ||
        skip "python3-pyatspi or python3-speechd is not installed"
    enter_private_session "$0" "$@"
fi
shift
program=$1 fakewhoisd=$2 xtool=$3 orca_logged=$4 contact=$5 work=$6

trap cleanup EXIT

[ -n "$work" ] && [ "$work" != / ] || exit 2
rm -rf "$work"
mkdir -p "$work"/{home/config/speech-dispatcher,home/orca,runtime,log,speech-log,shots}
mkdir -p "$work/replies/whois.tcinet.ru"
shots=0
shot() { "$xtool" shot "$work/shots/$((++shots))-$1.png" 2>/dev/null; }
chmod 700 "$work/runtime"

# The namespace: loopback only, and a name table of our own that knows one whois server.
echo "127.0.0.2 whois.tcinet.ru" >"$work/servers.hosts"
echo "127.0.0.1 localhost" | cat - "$work/servers.hosts" >"$work/hosts"
private_names "$work/hosts" "$work"

printf 'domain: EXAMPLE.RU\r\nstate: REGISTERED\r\nsource: TCI\r\n' \
    >"$work/replies/whois.tcinet.ru/_.reply"
start_fakewhoisd "$fakewhoisd" "$work"

start_xvfb "$work"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_RUNTIME_DIR="$work/runtime"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
start_accessibility_bus "$work"

# Speech: espeak-ng through speech-dispatcher, its sound into a null ALSA device.
echo 'pcm.!default { type null }' >"$HOME/.asoundrc"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<EOF
LogLevel 3
LogDir "$work/speech-log"
AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
EOF
speech-dispatcher --run-single --timeout 0 --communication-method unix_socket \
    --socket-path default >"$work/speech-dispatcher.log" 2>&1 &
pids+=($!)
wait_for 20 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" || {
    echo "FAILED: speech-dispatcher did not start: $(tail -5 "$work/speech-dispatcher.log")"
    exit 1
}

# Orca, alone: it would not start beside another Orca of this user, and --replace would end that.
heard=$work/orca.log
pgrep -u "$(id -u)" -x orca >/dev/null && skip "another Orca runs for this user"
/usr/bin/python3 "$orca_logged" "$heard" --user-prefs "$work/home/orca" \
    >"$work/orca.out" 2>&1 &
pids+=($!)

# The utterances, one a line, in the order Orca spoke them. (Read whole, never cut short by a
# reader that stops early: under pipefail that would count as not found.)
spoken() { sed -n "s/^[0-9:.]* - SPEECH OUTPUT: '\(.*\)' \?{.*}$/\1/p" "$heard"; }
mark=0
# from_here: what Orca speaks after this point is what the next checks look at.
from_here() { mark=$(spoken | wc -l); }
said() { spoken | tail -n +$((mark + 1)); }
said_has() {
    local all
    all=$(said)
    [[ $all == *"$1"* ]]
}
# said_in_order TEXT...: the texts come in this order among the utterances since the mark.
said_in_order() {
    local rest text
    rest=$(said)
    for text in "$@"; do
        [[ $rest == *"$text"* ]] || return 1
        rest=${rest#*"$text"}
    done
}
# show_said WHAT: what Orca said since the mark, the active window, and a shot of the screen.
show_said() {
    said | sed 's/^/    /'
    shot "${1// /-}"
    echo "  (the active window: $(xdotool getactivewindow getwindowname 2>/dev/null))"
}
# expect WHAT TEXT...: each TEXT is spoken, in this order, after the mark, within 30 s.
expect() {
    local what=$1 text
    shift
    for text in "$@"; do
        wait_for 30 said_has "$text" || {
            fail "$what: Orca did not say '$text'; it said:"
            show_said "$what"
            return 1
        }
    done
    said_in_order "$@" || {
        fail "$what: Orca said $(printf "'%s' " "$@")out of order:"
        show_said "$what"
    }
}
# never_said WHAT TEXT: TEXT is not among the utterances since the mark.
never_said() {
    ! said_has "$2" || {
        fail "$1: Orca said '$2':"
        show_said "$1"
    }
}
# settled: Orca has been quiet for a second.
settled() {
    local before
    before=$(spoken | wc -l)
    sleep 1
    [ "$(spoken | wc -l)" = "$before" ]
}
settle() { wait_for 30 settled; }

wait_for 60 grep -qs "SPEECH OUTPUT: 'Screen reader on.'" "$heard" || {
    echo "FAILED: Orca did not start; it wrote:"
    tail -20 "$work/orca.out"
    exit 1
}
settle

# press KEY...: the keys of one chord, pressed down one after the other and let go in reverse.
press() {
    local key i
    for key in "$@"; do
        xdotool keydown "$key"
        sleep 0.15
    done
    for ((i = $#; i > 0; i--)); do
        xdotool keyup "${!i}"
        sleep 0.15
    done
    sleep 0.3
}

# The desktop's mail handler, for the About window's link: it notes what it was asked to open.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "$*" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

echo "-- start"
from_here
start_program "$program" "$work"
main=$(timeout 30 xdotool search --sync --onlyvisible --name '^VelmWhoIs$' 2>/dev/null | head -1)
[ -n "$main" ] || {
    echo "FAILED: no window named VelmWhoIs appeared; the program wrote:"
    tail -20 "$work/program.log"
    exit 1
}
# The main window comes up active, the focus in the address field. The field's group box bears
# the field's name as its caption; stock Qt names the group box too ("Ведите адрес сайта panel."
# "Ведите адрес сайта text."), which only says the caption twice.
expect "start" "VelmWhoIs frame" "Ведите адрес сайта text"
settle
never_said "start" "Ведите адрес сайта panel"
for key in e x a m p l e period r u; do press "$key"; done
settle

# click X Y: a click at a point of the main window.
# click X Y: a click on the main window, the button let go only once Orca has handled its press.
# Orca looks the active window up when it handles a press; handled late, once the window that the
# click opens is up, it takes that window for one already active, and presents only its focus. A
# person's click is long enough for Orca to keep up; xdotool's is not.
presses_handled() { grep -c 'PROCESS OBJECT EVENT mouse:button:1p ^' "$heard"; }
press_handled_since() { [ "$(presses_handled)" -gt "$1" ]; }
click() {
    local before
    xdotool mousemove --window "$main" "$1" "$2"
    sleep 0.3
    before=$(presses_handled)
    xdotool mousedown 1
    wait_for 10 press_handled_since "$before" || echo "(Orca did not handle the press in 10 s)"
    sleep 0.15
    xdotool mouseup 1
}
lookup_button=(24 16) about_button=(216 16)

echo "-- Tab through the main window"
from_here
press Tab
expect "Tab to the result view" "Найденная инфа о ресурсе read only text"
settle
from_here
press Tab
expect "Tab to the list mode box" "Использовать список адресов для проверки check box not checked"
settle
# The server list says which server a lookup will ask. A stock QComboBox says only "Выбрать
# сервера Whois combo box." (on Linux its value is its name, which Orca leaves out for the
# label), so a blind user never learns the server.
from_here
press Tab
expect "Tab to the server list" "Настройка panel" "Выбрать сервера Whois combo box" \
    "whois.tcinet.ru"
settle

echo "-- the server list after Down and Up"
# A stock QComboBox is silent here: Orca ignores the name and selection events it sends.
from_here
press Down
wait_for 30 said_has whois. || fail "Down on the server list: Orca said no server"
settle
next_server=$(said | grep -o 'whois\.[a-z0-9.-]*[a-z]' | head -1)
[ -n "$next_server" ] && [ "$next_server" != whois.tcinet.ru ] ||
    fail "Down on the server list: Orca said '$next_server', not the next server"
from_here
press Up
expect "Up on the server list" "whois.tcinet.ru"
settle
from_here
press Tab
expect "Tab to the scan-all box" "Сканировать все сервера Whois check box not checked"
settle

echo "-- a failed lookup's error window"
# The server after whois.tcinet.ru has no name here, so a lookup there fails.
press Shift_L Tab
press Down
expect "Down again" "$next_server"
settle
from_here
click "${lookup_button[@]}"
# Spoken as an alert, as a stock QMessageBox with the same texts is: the title, the cause and
# both likely causes, then the button. As a plain window it was only "Ошибка доступа к серверу
# frame." "Ок push button.": the causes were never read.
expect "the error window" "alert Ошибка доступа к серверу" \
    "Причина: --Нет соединения с интернет --Недоступен   порт  сервера" "Ок push button"
settle
from_here
press Return
# Back in the main window, where the focus was, the server kept.
expect "back from the error window" "VelmWhoIs frame" "Выбрать сервера Whois combo box" \
    "$next_server"
settle

echo "-- the About window"
from_here
click "${about_button[@]}"
# Spoken as an alert, as Qt's own About box (a QMessageBox) is: every text, then the link, which
# takes the focus. As a plain window with nothing to focus it was only its title.
expect "the About window" "alert О программе  VelmWhois" "Автор:" "Версия:" "1.0.3.58" \
    "Программа распространяется бесплатно" "$contact link"
settle
press Return
wait_for 30 grep -qxF "mailto:$contact" "$work/opened" 2>/dev/null ||
    fail "Enter on the link did not open mailto:$contact ($(cat "$work/opened" 2>/dev/null))"
from_here
press Alt_L F4
expect "the About window closed" "VelmWhoIs frame" "Выбрать сервера Whois combo box"
settle

echo "-- the result view's keys"
from_here
press Up # back to whois.tcinet.ru, which answers
expect "Up to whois.tcinet.ru" "whois.tcinet.ru"
settle
click "${lookup_button[@]}"
wait_for 30 test -s "$work/log/index" || fail "the lookup made no connection"
settle
press Shift_L Tab # the list mode box
press Shift_L Tab # the result view, its caret at the end of the reply
settle
# Read as a read-only QPlainTextEdit with the same text is.
from_here
press Control_L Home
expect "Ctrl+Home" "domain: EXAMPLE.RU"
settle
from_here
press Down
expect "Down" "state: REGISTERED"
settle
from_here
press Control_L End
expect "Ctrl+End" "source: TCI"
settle

echo "-- the list editor"
from_here
press Tab # the list mode box
expect "Tab to the list mode box" "Использовать список адресов для проверки check box not checked"
settle
press space
settle
from_here
click 120 16 # the compose button, which list mode enables
expect "the list editor" "Состав списка сканирования frame" "Список адресов"
settle
for _ in 1 2 3 4 5; do press Tab; done # the list, its two buttons and two fields, then the count
# The count box only shows the count: read-only text, not a field to type in.
expect "Tab to the count box" "Число адресов read only text"
settle
from_here
press Alt_L F4
expect "back from the list editor" "VelmWhoIs frame" \
    "Использовать список адресов для проверки check box checked"
settle

if [ ${#failures[@]} -gt 0 ]; then
    echo "FAILED: ${#failures[@]} check(s). All Orca said:"
    spoken | sed 's/^/    /'
    echo "The program wrote:"
    grep -v 'Fix my children' "$work/program.log" | tail -20
    exit 1
fi
echo "PASSED (Orca spoke $(spoken | wc -l) utterances)"
