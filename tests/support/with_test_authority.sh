#!/usr/bin/env bash
# with_test_authority.sh COMMAND...: runs COMMAND against the scripted RDAP server
# (fakerdapd.py) inside a network and mount namespace of its own, where rdap.test and the
# registry pubapi.registry.google are 127.0.0.1 and the only certificate authority trusted is one
# made here for the test: its bundle is bind-mounted over the system's trust store, which the
# program's HTTPS reads as it is. Outside the namespace nothing trusts it. COMMAND finds the
# proxy's log in VELM_RDAP_PROXY_LOG.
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
start_rdap_server "$work"
VELM_RDAP_PROXY_LOG=$work/proxy.log "$@"
