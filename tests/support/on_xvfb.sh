#!/usr/bin/env bash
# on_xvfb.sh COMMAND...: runs COMMAND, a Qt program, on X11 on a private Xvfb; skipped without one.
. "$(dirname "$0")/testlib.sh"
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
trap cleanup EXIT
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 640x480x24 -nolisten tcp 2>/dev/null &
pids+=($!)
read -r -t 10 display <&"$fd" || {
    echo "FAILED: Xvfb did not start"
    exit 1
}
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
