#!/usr/bin/env bash
# with_test_authority.sh COMMAND...: runs COMMAND against the scripted RDAP server
# (fakerdapd.py) inside a network and mount namespace of its own, where rdap.test and the
# registry pubapi.registry.google are 127.0.0.1 and the only certificate authority trusted is one
# made here for the test: its bundle is bind-mounted over the system's trust store, which the
# program's HTTPS reads as it is. Outside the namespace nothing trusts it. COMMAND finds the proxy's log in VELM_RDAP_PROXY_LOG.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=testlib.sh
source "$here/testlib.sh"
[ "${1:-}" = --inside ] || enter_private_session "$0" "$@"
shift

work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT
printf '127.0.0.1 localhost rdap.test pubapi.registry.google\n' >"$work/hosts"
private_names "$work/hosts" "$work"

# authority NAME: a certificate authority of its own and a certificate it signs for rdap.test.
authority() {
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
        -subj "/CN=VelmWhois $1 test authority" -keyout "$work/$1-ca.key" -out "$work/$1-ca.crt"
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=rdap.test \
        -keyout "$work/$1.key" -out "$work/$1.csr"
    printf 'subjectAltName=DNS:rdap.test,DNS:pubapi.registry.google\n' >"$work/$1.ext"
    openssl x509 -req -in "$work/$1.csr" -CA "$work/$1-ca.crt" -CAkey "$work/$1-ca.key" \
        -CAcreateserial -days 2 -extfile "$work/$1.ext" -out "$work/$1.crt"
} 2>/dev/null
authority trusted && authority untrusted || skip "cannot make test certificates with openssl"
mkdir "$work/certs"
cp "$work/trusted-ca.crt" "$work/certs/ca-certificates.crt"
mount --bind "$work/certs" /etc/ssl/certs || skip "cannot bind-mount over the trust store"

python3 "$here/fakerdapd.py" "$work/trusted.crt" "$work/trusted.key" "$work/untrusted.crt" \
    "$work/untrusted.key" "$work/proxy.log" >"$work/server.out" 2>&1 &
pids+=($!)
if ! wait_for 10 grep -q ready "$work/server.out"; then
    cat "$work/server.out"
    echo "FAIL: the RDAP server did not start"
    exit 1
fi
VELM_RDAP_PROXY_LOG=$work/proxy.log "$@"
