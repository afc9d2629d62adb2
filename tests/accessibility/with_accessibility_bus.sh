#!/usr/bin/env bash
# Runs a Qt Test as a screen reader's session has it: on a private Xvfb, inside a D-Bus session of
# its own with the accessibility bus, Qt's AT-SPI bridge switched on. Only then do Qt's widgets,
# and the program's, send their accessibility events.
#
#   with_accessibility_bus.sh TEST [ARGUMENTS...]
#
# Exit status: the test's, or 77 (skipped) when a tool is missing or the bus does not start.

set -uo pipefail
. "$(dirname "$0")/../support/testlib.sh"
if [ "${1:-}" != --inside ]; then
    [ $# -ge 1 ] || {
        echo "usage: $0 TEST [ARGUMENTS...]" >&2
        exit 2
    }
    for tool in Xvfb dbus-run-session dbus-send; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    [ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
    exec dbus-run-session -- bash "$0" --inside "$@"
fi
shift

work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT
start_xvfb "$work"
start_accessibility_bus "$work"
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
