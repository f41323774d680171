#!/usr/bin/env bash
# What the kiosk start does when a cycle ends: TALVOREN_AT_EXIT from the
# user's cabinet.env (leave, restart, poweroff through systemctl), and a cycle
# that fails starts again after 3 seconds, at most 5 times a minute. A
# stand-in front-end counts its starts; a stand-in systemctl records its
# words. Arguments: the source directory, the build directory.
set -euo pipefail
src=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home/.config/talvoren" "$tmp/cabinet" "$tmp/bin" "$tmp/run"
chmod 700 "$tmp/run"
touch "$tmp/cabinet/talvoren.cfg"
# the front-end: ends with FRONTEND_CODE; on its 3rd start it stops the kiosk
cat > "$tmp/bin/frontend" <<'SH'
#!/bin/sh
echo start >> "$KIOSK_TEST/starts"
if [ "$(wc -l < "$KIOSK_TEST/starts")" -ge "${FRONTEND_STOP_AT:-99}" ]; then
    kill -TERM "$KIOSK_PID"
    sleep 2 # the cycle is still on when the kiosk is told to stop
fi
exit "${FRONTEND_CODE:-0}"
SH
printf '#!/bin/sh\necho "$@" >> "$KIOSK_TEST/systemctl"\n' > "$tmp/bin/systemctl"
chmod 755 "$tmp/bin/frontend" "$tmp/bin/systemctl"

kiosk() { # ENV-FILE-TEXT [VAR=VALUE...]; the kiosk's exit code
    printf '%s' "$1" > "$tmp/home/.config/talvoren/cabinet.env"
    shift
    rm -f "$tmp/starts" "$tmp/systemctl"
    # KIOSK_PID is the kiosk's own: exec keeps the pid of this subshell; a stop
    # reaches the kiosk alone (--foreground), as a session's end or an owner's kill does
    (export KIOSK_PID=$BASHPID; exec env -u TALVOREN_CABINET -u TALVOREN_AT_EXIT HOME="$tmp/home" \
        XDG_CONFIG_HOME= KIOSK_TEST="$tmp" PATH="$tmp/bin:$build/bin:$PATH" \
        TALVOREN_FRONTEND="$tmp/bin/frontend" TALVOREN_RUNTIME_DIR="$tmp/run" "$@" \
        timeout --foreground -s KILL 100 "$src/tools/cabinet/talvoren-kiosk") 2> "$tmp/said" && return 0
    return $?
}
starts() { [ -f "$tmp/starts" ] && wc -l < "$tmp/starts" || echo 0; }
fail() { echo "$*"; cat "$tmp/said"; exit 1; }

# the default leaves: one start, no power-off
code=0; kiosk "TALVOREN_CABINET=$tmp/cabinet
" || code=$?
[ "$code" -eq 0 ] && [ "$(starts)" -eq 1 ] && [ ! -e "$tmp/systemctl" ] ||
    fail "leave: code $code, $(starts) starts"

# poweroff: systemctl poweroff once the menu is left (a quoted value too)
code=0; kiosk "# the arcade
TALVOREN_CABINET=\"$tmp/cabinet\"
TALVOREN_AT_EXIT=poweroff
" || code=$?
[ "$code" -eq 0 ] && [ "$(cat "$tmp/systemctl")" = poweroff ] || fail "poweroff: code $code"
grep -q "the PC switches off" "$tmp/said" || fail "poweroff said nothing"

# restart: the menu comes back until the kiosk is stopped
code=0; kiosk "TALVOREN_CABINET=$tmp/cabinet
TALVOREN_AT_EXIT=restart
" FRONTEND_STOP_AT=3 || code=$?
[ "$(starts)" -eq 3 ] && [ ! -e "$tmp/systemctl" ] || fail "restart: $(starts) starts"
# and its cycle stopped with it: nothing is left holding the cabinet
[ ! -e "$tmp/run/tlvbios.sock" ] || fail "restart: the stopped kiosk left its cycle running"

# the environment wins over the file, and a line of the file is never run
code=0; kiosk "TALVOREN_CABINET=$tmp/nowhere
TALVOREN_AT_EXIT=\$(touch $tmp/ran)
" TALVOREN_CABINET="$tmp/cabinet" || code=$?
[ "$code" -eq 0 ] && [ ! -e "$tmp/ran" ] && [ "$(starts)" -eq 1 ] || fail "environment: code $code"
grep -q "is none of leave, restart, poweroff" "$tmp/said" || fail "a bad TALVOREN_AT_EXIT said nothing"

# a failing cycle: 3 seconds between starts, given up at the 6th in a minute
t0=$(date +%s)
code=0; kiosk "TALVOREN_CABINET=$tmp/cabinet
TALVOREN_AT_EXIT=poweroff
" FRONTEND_CODE=1 || code=$?
t1=$(date +%s)
[ "$code" -eq 1 ] && [ "$(starts)" -eq 6 ] && [ ! -e "$tmp/systemctl" ] ||
    fail "errors: code $code, $(starts) starts"
[ $((t1 - t0)) -ge 15 ] || fail "errors: restarted without waiting ($((t1 - t0)) s)"
[ "$(grep -c "the cycle ended with code 1 (see" "$tmp/said")" -eq 5 ] || fail "errors: why not said"
grep -q "giving up" "$tmp/said" || fail "errors: no last word"
# a cycle stopped by a signal is neither retried nor taken for the final exit
code=0; kiosk "TALVOREN_CABINET=$tmp/cabinet
TALVOREN_AT_EXIT=poweroff
" FRONTEND_CODE=143 || code=$?
[ "$code" -eq 143 ] && [ "$(starts)" -eq 1 ] && [ ! -e "$tmp/systemctl" ] ||
    fail "stopped: code $code, $(starts) starts"
grep -q "the cycle was stopped (code 143)" "$tmp/said" || fail "stopped: nothing said"

echo "the kiosk start leaves, restarts, switches off and retries as it is told"
