#!/bin/bash
# The stop sequence with real servers: one that honours the shutdown URL, one that
# ignores it (SIGTERM at 7 s), one that ignores the terminate signal too (SIGKILL at 10 s), and one whose start
# script leaves a grandchild. Nothing of the server's process group survives.
. "$(dirname "$0")/lib.sh"

SERVER_DIR="$BUILD/examples/appserver"
DRIVER="$BUILD/tests/server-driver"

config() { # config FILE COMMAND
    cat > "$1" <<XML
<c>
  <object name="ServerDirectory" class="configuration">$SERVER_DIR</object>
  <object name="ServerStartCommand" class="configuration">$2</object>
  <object name="ServerUrl" class="configuration">http://localhost:VELTA_SERVER_PORT/status</object>
  <object name="AppCommandShutdown" class="configuration">http://127.0.0.1:VELTA_SERVER_PORT/shutdown</object>
  <object name="ServerPort" class="configuration" baseport="33470"/>
</c>
XML
}

stop_run() { # stop_run NAME COMMAND
    config "$WORK/$1.xml" "$2"
    LOG="$WORK/$1.log"; OUT="$WORK/$1.out"
    timeout 60 "$DRIVER" "$WORK/$1.xml" --log "$LOG" --stop-after-start > "$OUT" 2>&1
    RC=$?
    PGID=$(awk '$2 == "pid" { print $3 }' "$OUT")
    REQUEST=$(awk '$2 == "close-request" { print $1 }' "$OUT")
    CLOSED=$(awk '$2 == "closed" { print $1 }' "$OUT")
    STOP_SECONDS=$(echo "${CLOSED:-999} - ${REQUEST:-0}" | bc)
    echo "# $1: stop took $STOP_SECONDS s"
}
group_gone() { # killed processes take a moment to disappear from the table
    [ -n "$PGID" ] || return 1
    for _ in $(seq 30); do pgrep -g "$PGID" > /dev/null || return 0; sleep 0.1; done
    return 1
}
lt() { test "$(echo "$1 < $2" | bc)" -eq 1; }
gt() { test "$(echo "$1 > $2" | bc)" -eq 1; }

stop_run honours "velta-demo-server --port VELTA_SERVER_PORT"
check "honours: exit 0" test "$RC" -eq 0
check "honours: stopping reported" grep -q ' stopping ' "$OUT"
check "honours: closed within 2 s ($STOP_SECONDS)" lt "$STOP_SECONDS" 2
check "honours: the server ended by itself" grep -q ' stopped 1' "$OUT"
check "honours: nothing of the group left" group_gone

stop_run ignores "velta-demo-server --port VELTA_SERVER_PORT --ignore-shutdown"
check "ignores shutdown: exit 0" test "$RC" -eq 0
check "ignores shutdown: asked with SIGTERM at about 7 s ($STOP_SECONDS)" bash -c "$(declare -f lt gt); gt $STOP_SECONDS 6.5 && lt $STOP_SECONDS 9"
check "ignores shutdown: one SIGTERM, logged" test "$(grep -c 'ServerProcess::AskToEnd. SIGTERM' "$LOG")" -eq 1
check "ignores shutdown: the server's end says who signalled" grep -q 'the server ended: exit code 0\|the server ended: signal 15 (SIGTERM), sent by the host' "$LOG"
check "ignores shutdown: nothing of the group left" group_gone

stop_run stubborn "velta-demo-server --port VELTA_SERVER_PORT --ignore-shutdown --ignore-term"
check "ignores SIGTERM too: exit 0" test "$RC" -eq 0
check "ignores SIGTERM too: killed by the count-down plus 2 s ($STOP_SECONDS)" lt "$STOP_SECONDS" 12
check "ignores SIGTERM too: time-out entry" grep -q 'Error: VELTAServerController::Stop. timeout over -> full stop.' "$LOG"
check "ignores SIGTERM too: reported as killed" grep -q ' stopped 0' "$OUT"
check "ignores SIGTERM too: the kill's end logged" grep -q 'the server ended: signal 9 (SIGKILL), sent by the host' "$LOG"
check "ignores SIGTERM too: nothing of the group left" group_gone

stop_run grandchild "start-with-grandchild.sh --port VELTA_SERVER_PORT"
check "grandchild: exit 0" test "$RC" -eq 0
check "grandchild: closed within 2 s ($STOP_SECONDS)" lt "$STOP_SECONDS" 2
check "grandchild: no process of the group left" group_gone

finish
