# Shell helpers of the tests that drive the real program; sourced by them, never run.

SKIPPED=77 # the SKIP_RETURN_CODE these tests are registered with

# skip REASON...: ends the test as skipped, saying why; a test that keeps a record of its own sets
# `on_skip` to a function, which is handed the reason.
skip() {
    echo "SKIPPED: $*"
    [ -z "${on_skip:-}" ] || "$on_skip" "$*"
    exit "$SKIPPED"
}

# fail WHAT: a failed check, told at once and collected in `failures`; the test goes on.
failures=()
fail() {
    echo "FAIL: $*"
    failures+=("$*")
}

# The processes a test starts go into `pids`; cleanup, the EXIT trap, stops and reaps them.
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
}

# wait_for SECONDS COMMAND...: true once COMMAND succeeds, false when SECONDS have passed first.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -le "$deadline" ] || return 1
        sleep 0.05
    done
}

# enter_private_session SCRIPT ARGS...: runs SCRIPT --inside ARGS in a network and mount namespace
# of its own (as root, or mapped to root in a user namespace) and a D-Bus session of its own; never
# returns: skips the test when no namespace can be made.
enter_private_session() {
    local script=$1 as_root
    shift
    for as_root in "" "--user --map-root-user"; do
        # shellcheck disable=SC2086 # the options are words
        if unshare $as_root --net --mount true 2>/dev/null; then
            exec unshare $as_root --net --mount dbus-run-session -- bash "$script" --inside "$@"
        fi
    done
    skip "cannot make a private network and mount namespace"
}

# private_x_files: inside a mount namespace, the X servers started here keep their sockets and
# their compiled keymaps in folders of the namespace's own. With sockets of its own every
# namespace's first server is display 0, and a server running as root compiles its keymap to
# /var/lib/xkb/server-DISPLAY.xkm: shared, two servers starting at once in two namespaces write
# the same file, and one of them dies for want of a keyboard.
private_x_files() {
    mkdir -p /tmp/.X11-unix
    mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix || return 1
    [ ! -d /var/lib/xkb ] || mount -t tmpfs tmpfs /var/lib/xkb
}

# private_names HOSTS-FILE WORK: inside the namespace, names resolve by HOSTS-FILE alone, and X
# servers keep their files in folders of the namespace's own.
private_names() {
    ip link set lo up 2>/dev/null || skip "cannot bring up the loopback device"
    echo "hosts: files" >"$2/nsswitch.conf"
    mount --bind "$1" /etc/hosts || skip "cannot bind-mount a hosts file"
    mount --bind "$2/nsswitch.conf" /etc/nsswitch.conf || skip "cannot bind-mount nsswitch.conf"
    private_x_files || skip "cannot mount private X server folders"
}

# start_fakewhoisd FAKEWHOISD WORK: the scripted whois server, answering on port 43 of the
# addresses of WORK/servers.hosts from WORK/replies and writing what it took to WORK/log; the test
# fails when it does not start.
start_fakewhoisd() {
    "$1" --hosts "$2/servers.hosts" --replies "$2/replies" --log "$2/log" \
        --ready "$2/server.ready" 2>"$2/server.err" &
    pids+=($!)
    wait_for 10 test -e "$2/server.ready" || {
        echo "FAILED: the fake whois server did not start: $(cat "$2/server.err")"
        exit 1
    }
}

# start_xvfb WORK: a 1024x768 Xvfb at 96 dpi, exported as DISPLAY, its process xvfb_pid; the
# test fails with what Xvfb said when it does not start.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset 3>"$1/display" \
        2>"$1/xvfb.log" &
    xvfb_pid=$!
    pids+=("$xvfb_pid")
    wait_for 20 grep -q '^[0-9]' "$1/display" || {
        echo "FAILED: Xvfb did not start:"
        cat "$1/xvfb.log"
        exit 1
    }
    DISPLAY=":$(head -1 "$1/display")"
    export DISPLAY
}

# start_program PROGRAM WORK: the program on the X display, in Qt's X11 platform with its AT-SPI
# bridge on, untouched by the desktop settings of whoever runs the test; its process is program_pid
# and its output WORK/program.log.
start_program() {
    (
        export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C.UTF-8
        unset XDG_CURRENT_DESKTOP DESKTOP_SESSION QT_QPA_PLATFORMTHEME SESSION_MANAGER QT_SCALE_FACTOR
        exec "$1"
    ) >"$2/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
}

# start_accessibility_bus WORK: the AT-SPI bus of the session; skips the test when it does not come.
# Its socket lies in WORK: in the shared ~/.cache/at-spi, another test's bus ending removes it. The
# launcher is awaited by its name alone: a call to the name before the launcher owns it makes the
# session bus start a launcher of its own, with the environment the session began with.
start_accessibility_bus() {
    mkdir -p -m 700 "$1/at-spi-runtime"
    XDG_RUNTIME_DIR="$1/at-spi-runtime" /usr/libexec/at-spi-bus-launcher --launch-immediately \
        >"$1/at-spi.log" 2>&1 &
    pids+=($!)
    wait_for 20 session_bus_has org.a11y.Bus || skip "the accessibility bus did not start"
}

# session_bus_has NAME: NAME has an owner on the session bus (asked without starting one).
session_bus_has() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q "boolean true"
}

# test_authority WORK NAME: a certificate authority of its own (WORK/NAME-ca.crt) and a
# certificate it signs (WORK/NAME.crt, WORK/NAME.key) for rdap.test and pubapi.registry.google,
# the RDAP service of .app and the other domains of that registry.
test_authority() {
    local work=$1 name=$2
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
        -subj "/CN=VelmWhois $name test authority" -keyout "$work/$name-ca.key" \
        -out "$work/$name-ca.crt" &&
        openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=rdap.test \
            -keyout "$work/$name.key" -out "$work/$name.csr" &&
        printf 'subjectAltName=DNS:rdap.test,DNS:pubapi.registry.google\n' >"$work/$name.ext" &&
        openssl x509 -req -in "$work/$name.csr" -CA "$work/$name-ca.crt" \
            -CAkey "$work/$name-ca.key" -CAcreateserial -days 2 -extfile "$work/$name.ext" \
            -out "$work/$name.crt"
} 2>/dev/null

# start_rdap_server WORK: inside the namespace, after private_names with a hosts file naming
# rdap.test and pubapi.registry.google as 127.0.0.1: the scripted RDAP server (fakerdapd.py) with a
# certificate of a test authority that becomes the only one trusted, bind-mounted over the system's
# trust store; and a second authority's certificate on port 8443, trusted nowhere. Its proxy logs
# to WORK/proxy.log. Skips the test when the system cannot give what it needs; a server that does
# not start fails it.
start_rdap_server() {
    local work=$1
    test_authority "$work" trusted && test_authority "$work" untrusted ||
        skip "cannot make test certificates with openssl"
    mkdir -p "$work/certs"
    cp "$work/trusted-ca.crt" "$work/certs/ca-certificates.crt"
    mount --bind "$work/certs" /etc/ssl/certs || skip "cannot bind-mount over the trust store"
    python3 "$(dirname "${BASH_SOURCE[0]}")/fakerdapd.py" "$work/trusted.crt" "$work/trusted.key" \
        "$work/untrusted.crt" "$work/untrusted.key" "$work/proxy.log" >"$work/rdap.log" 2>&1 &
    pids+=($!)
    if ! wait_for 10 grep -q ready "$work/rdap.log"; then
        cat "$work/rdap.log"
        echo "FAIL: the RDAP server did not start"
        exit 1
    fi
}
