#!/usr/bin/env bash
# The desktop figures of the program beside a minimal Qt Widgets window, on a private Xvfb:
# exec to the mapped main window and to the first drawing in it, and wakeups per second while
# idle with only the main window shown: while the address field's cursor still blinks, and once
# it has stopped (10 s after the last input).
#   desktop.sh BUILD_DIR [RUNS [SECONDS]]
set -euo pipefail
build=$1 runs=${2:-21} seconds=${3:-10}
program=$build/app/velmwhois anchor=$build/bench/velm_minimal_window form=$build/bench/velm_minimal_form probe=$build/bench/velm_window_probe

xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb"' EXIT
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 10 display <&"$fd"
export DISPLAY=":$display"

"$probe" startup "$runs" "$program" "$anchor"
echo "beside a minimal window with a text field:"
"$probe" startup "$runs" "$program" "$form"
"$probe" idle 6 2 "$program" "$anchor"
"$probe" idle "$seconds" 12 "$program" "$anchor"
