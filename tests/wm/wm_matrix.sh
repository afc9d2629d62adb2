#!/usr/bin/env bash
# Prints the window-manager matrix that the wm_MANAGER tests of this run left in RESULTS: one row
# per manager, one column per check, each pass, FAIL, "not offered" or "-" (not looked at), or the
# whole row skipped with its reason. Fails when any check failed.
#   wm_matrix.sh RESULTS MANAGER...
set -uo pipefail
results=$1
shift
columns=()
status=0
for manager in "$@"; do
    [ -f "$results/$manager" ] || continue
    for pair in $(grep -v '^skipped=' "$results/$manager" | sed 's/ /_/g'); do
        name=${pair%%=*}
        [[ " ${columns[*]} " == *" $name "* ]] || columns+=("$name")
    done
done
printf '%-9s' manager
for c in "${columns[@]}"; do printf ' %-14s' "$c"; done
echo
for manager in "$@"; do
    printf '%-9s' "$manager"
    if [ ! -f "$results/$manager" ]; then
        echo " (not run)"
        continue
    fi
    if grep -q '^skipped=' "$results/$manager"; then
        echo " skipped: $(sed -n 's/^skipped=//p' "$results/$manager")"
        continue
    fi
    for c in "${columns[@]}"; do
        value=$(sed -n "s/^$c=//p" "$results/$manager")
        printf ' %-14s' "${value:--}"
        [ "$value" = FAIL ] && status=1
    done
    echo
done
exit $status
