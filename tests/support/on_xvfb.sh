#!/usr/bin/env bash
# on_xvfb.sh COMMAND...: runs COMMAND, a Qt program, with Qt's X11 platform on a private Xvfb,
# where X11 itself (time stamps, the selections) is there to be tested; skipped without Xvfb.
. "$(dirname "$0")/testlib.sh"
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
trap cleanup EXIT
# Let Xvfb pick a free display and tell us which.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
pids+=($!)
read -r -t 10 display <&"$fd" || {
    echo "FAILED: Xvfb did not start"
    exit 1
}
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
