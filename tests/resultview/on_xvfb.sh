#!/usr/bin/env bash
# Runs a test program on an X server of its own (a private Xvfb), with Qt's X11 platform, where
# the X11 selection is there to be tested.
#   on_xvfb.sh PROGRAM ARGUMENTS...
set -u
. "$(dirname "$0")/../support/testlib.sh"

command -v Xvfb >/dev/null || skip "Xvfb is not installed"
trap cleanup EXIT

# Let Xvfb pick a free display and tell us which.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
pids+=($!)
read -r -t 10 display <&"$fd" || { echo "FAIL: Xvfb did not start"; exit 1; }

DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
status=$?
exit "$status"
