#!/usr/bin/env bash
# Starts the program on a private Xvfb and checks what a user sees first: exactly one window,
# titled "VelmWhoIs", with a fixed 465 x 428 client area; closing it ends the program with code 0,
# also while the About window is open.
#   startup.sh PROGRAM XTOOL OUTDIR
set -u
program=$1 xtool=$2 out=$3
mkdir -p "$out"

for tool in Xvfb xdotool xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
trap cleanup EXIT

fail() { echo "FAIL: $*"; "$xtool" shot "$out/startup-failed.png" 2>/dev/null; exit 1; }

# Let Xvfb pick a free display and tell us which.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&"$fd" || fail "Xvfb did not start"
export DISPLAY=":$display"

"$program" >"$out/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

window=""
for _ in $(seq 100); do
  window=$(xdotool search --all --onlyvisible --pid "$program_pid" --classname velmwhois 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window appeared"
sleep 0.3 # let any further window that would wrongly come up appear too

count=$(xdotool search --all --onlyvisible --pid "$program_pid" --classname velmwhois 2>/dev/null | wc -l)
[ "$count" -eq 1 ] || fail "$count windows are mapped, expected 1"

title=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
[ "$title" = "VelmWhoIs" ] || fail "title is '$title'"

size=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = "465x428" ] || fail "client area is $size"

hints=$(xprop -id "$window" WM_NORMAL_HINTS)
grep -q 'minimum size: 465 by 428' <<<"$hints" && grep -q 'maximum size: 465 by 428' <<<"$hints" ||
  fail "the window can be resized: $hints"

"$xtool" shot "$out/startup.png"

# The About button, on the toolbar at the top of the client area.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 216)) $((Y + 16)) click 1
for _ in $(seq 50); do
  count=$(xdotool search --all --onlyvisible --pid "$program_pid" --classname velmwhois 2>/dev/null | wc -l)
  [ "$count" -eq 2 ] && break
  sleep 0.1
done
[ "$count" -eq 2 ] || fail "the About window did not come up ($count windows)"

"$xtool" close "$window"
for _ in $(seq 50); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end when its window was closed"
wait "$program_pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
echo "PASS: one window 'VelmWhoIs', 465x428 fixed, closed with exit code 0 over the About window"
