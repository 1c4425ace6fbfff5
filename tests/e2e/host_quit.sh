#!/bin/bash
# The quit always ends, with the real engine, a real window manager and the
# demo server: a server stalled at the close (with and without a shutdown
# command, and one that ignores it) while a second start waits for the first;
# a signal during each stage of the stop; INT, TERM and HUP to the host's whole
# process group and TERM to every process of its tree at once; a renderer
# killed before the quit; a page that loops alert().
. "$(dirname "$0")/lib.sh"

export HOME="$WORK/home"; mkdir -p "$HOME"
start_wm || { fail "the window manager starts"; finish; exit 1; }
WEBAPP="$WORK/webapp"
cp -r "$BUILD/examples/demo/webapp" "$WEBAPP"
cat > "$WEBAPP/loop.html" <<'HTML'
<!DOCTYPE html><title>Velta Demo</title><p>Dialogs without end.</p>
<script>setTimeout(function () { for (;;) alert('Once more'); }, 300);</script>
HTML
JS_COMMAND="javascript:fetch('/shutdown', {method: 'POST'})"
HTTP_COMMAND="http://localhost:VELTA_SERVER_PORT/shutdown"

app() { # app NAME SHUTDOWN-COMMAND [SERVER-ARGUMENTS [START-PAGE]]: the program folder $DIR
    DIR="$WORK/$1"
    make_program_dir "$DIR" "<c>
<object name=\"ServerDirectory\" class=\"configuration\">$BUILD/examples/appserver</object>
<object name=\"ServerStartCommand\" class=\"configuration\">velta-demo-server --port VELTA_SERVER_PORT --root $WEBAPP ${3:-}</object>
<object name=\"ServerUrl\" class=\"configuration\">http://localhost:VELTA_SERVER_PORT/status</object>
<object name=\"StartUrl\" class=\"configuration\" timeout=\"60\">http://localhost:VELTA_SERVER_PORT/${4:-}</object>
<object name=\"AppCommandShutdown\" class=\"configuration\">$2</object>
<object name=\"CommandPrefix\" class=\"configuration\">velta:</object>
<object name=\"UILanguage\" class=\"configuration\">en</object>
<object name=\"ServerPort\" class=\"configuration\" baseport=\"34470\"/>
<object name=\"AppDataDirectory\" class=\"configuration\">$DIR</object>
<object name=\"Logging\" class=\"configuration\" enable=\"true\" file=\"host.log\" level=\"message\"/>
</c>"
    LOG="$DIR/host.log"
}
run() { # run: starts the host of $DIR as $HOST in a session of its own; $WIN its window
    ( cd / && exec setsid "$DIR/velta-host" ) >> "$WORK/host.out" 2>&1 &
    HOST=$!
    WIN=$(wait_window "Velta Demo" 60) || { fail "$DIR: the application shows"; return 1; }
    SERVER=$(server_pid)
    wait_log "BrowserFrameGlueObj::OnNavigateComplete" 30
}
ended_by() { # ended_by SECONDS: the host is gone within SECONDS, with exit code 0
    wait_exit "$HOST" "$1" && [ "$EXIT_CODE" = 0 ] || { echo "# exit: $EXIT_CODE"; return 1; }
}
nothing_left() { # no process of the server's group, no host
    for _ in $(seq 30); do pgrep -g "$SERVER" > /dev/null || return 0; sleep 0.1; done
    pgrep -a -g "$SERVER"; return 1
}
lt() { test "$(echo "$1 < $2" | bc)" -eq 1; }
tree() { # the pids of process $1 and everything it started
    echo "$1"; for child in $(pgrep -P "$1"); do tree "$child"; done
}

# --- A server stalled for 3 s at the close, as a busy or swapped-out one is.
for variant in ${ONLY_VARIANTS:-none http ignores}; do
    case $variant in
    none) app "stalled-$variant" "" ;;
    http) app "stalled-$variant" "$HTTP_COMMAND" ;;
    ignores) app "stalled-$variant" "$HTTP_COMMAND" --ignore-shutdown ;;
    esac
    run || continue
    kill -STOP "$SERVER"
    T0=$(date +%s.%N)
    wm_close "$WIN"
    if [ $variant = none ]; then
        # A new start during the stop waits for it, then starts as usual.
        wait_log "the stop begins" 10
        ( cd / && exec setsid "$DIR/velta-host" ) >> "$WORK/host.out" 2>&1 &
        SECOND=$!
    fi
    while lt "$(since "$T0")" 3; do sleep 0.1; done
    kill -CONT "$SERVER"
    T1=$(date +%s.%N)
    case $variant in
    none)
        check "stalled, no command: the host ends within the count-down plus 2 s" ended_by 12
        check "stalled, no command: the server was asked with SIGTERM once" \
            test "$(grep -c 'AskToEnd. SIGTERM' "$LOG")" -eq 1
        check "stalled, no command: its end is logged" grep -q 'the server ended: ' "$LOG"
        check "stalled, no command: nothing is left" nothing_left
        if WIN=$(wait_window "Velta Demo" 60); then
            pass "a start during the stop shows its window once the stop is over"
            check "the second start waited for the first" wait_log "this start waited for its end" 5
            HOST=$SECOND
            kill -TERM "$HOST"
            check "the second start quits on SIGTERM" ended_by 10
        else
            fail "a start during the stop shows its window once the stop is over"
        fi
        ;;
    http)
        check "stalled, http command: the host ends within 3 s of the server's return" ended_by 6
        check "stalled, http command: ... ($(since "$T1") s)" lt "$(since "$T1")" 3.5
        check "stalled, http command: the server's own shutdown ran" \
            grep -q 'server: shutdown requested' "$LOG"
        check "stalled, http command: no signal was needed" bash -c "! grep -q 'AskToEnd\|ServerProcess::Kill' '$LOG'"
        ;;
    ignores)
        check "stalled, command ignored: the host ends within the count-down plus 2 s" ended_by 14
        check "stalled, command ignored: ... ($(since "$T0") s)" lt "$(since "$T0")" 12.5
        check "stalled, command ignored: nothing is left" nothing_left
        ;;
    esac
done

# --- A signal at each stage: the quit, then SIGTERM to the server, then SIGKILL.
app stages "$HTTP_COMMAND" "--ignore-shutdown --ignore-term"
if run; then
    T0=$(date +%s.%N)
    kill -TERM "$HOST"
    check "a signal starts the quit" wait_log "the stop begins (a signal)" 5
    while lt "$(since "$T0")" 1; do sleep 0.1; done
    kill -TERM "$HOST"
    check "a second signal: SIGTERM to the server at once" wait_log "AskToEnd. SIGTERM" 3
    while lt "$(since "$T0")" 2; do sleep 0.1; done
    kill -TERM "$HOST"
    check "a third signal: SIGKILL and the end" ended_by 3
    check "the kill is logged with who sent it" grep -q 'signal 9 (SIGKILL), sent by the host' "$LOG"
    check "all of it within 5 s ($(since "$T0") s)" lt "$(since "$T0")" 5
    check "stages: nothing is left" nothing_left
fi

# --- Ctrl+C in the terminal, a session's end: the signal goes to the whole group.
for combination in "INT js" "TERM http" "HUP js"; do
    set -- $combination
    command=$JS_COMMAND; [ "$2" = http ] && command=$HTTP_COMMAND
    app "group-$1-$2" "$command"
    run || continue
    T0=$(date +%s.%N)
    kill -"$1" -- -"$HOST"
    check "SIG$1 to the group ($2 command): exit 0 in under 3 s" ended_by 5
    check "SIG$1 to the group ($2 command): ... ($(since "$T0") s)" lt "$(since "$T0")" 3
    check "SIG$1 to the group ($2 command): the server's own shutdown ran" \
        grep -q 'server: shutdown requested' "$LOG"
    check "SIG$1 to the group ($2 command): the renderer lived" bash -c "! grep -q 'crashed' '$LOG'"
    check "SIG$1 to the group ($2 command): nothing is left" nothing_left
done

# --- TERM to every process of the tree at once: the server hears it once.
app everyone "$JS_COMMAND"
if run; then
    T0=$(date +%s.%N)
    kill -TERM $(tree "$HOST") 2>/dev/null
    check "TERM to every process: exit 0 in under 3 s" ended_by 5
    check "TERM to every process: ... ($(since "$T0") s)" lt "$(since "$T0")" 3
    check "TERM to every process: the server got one SIGTERM" \
        test "$(grep -c 'server: terminate signal' "$LOG")" -le 1
    check "TERM to every process: none of it from the host" bash -c "! grep -q 'AskToEnd' '$LOG'"
fi

# --- The renderer killed, then the quit: once the page is back, and at once.
app renderer "$JS_COMMAND"
if run; then
    kill -KILL $(renderers_of "$HOST")
    check "a killed renderer is started again" wait_log "the page is loaded again" 10
    for _ in $(seq 100); do [ "$(grep -c OnNavigateComplete "$LOG")" -ge 2 ] && break; sleep 0.1; done
    T0=$(date +%s.%N)
    wm_close "$WIN"
    check "then a close: exit 0 in under 3 s" ended_by 5
    check "then a close: ... ($(since "$T0") s)" lt "$(since "$T0")" 3
    check "then a close: the page carried the shutdown command" grep -q 'server: shutdown requested' "$LOG"
fi
app renderer-now "$HTTP_COMMAND"
if run; then
    kill -KILL $(renderers_of "$HOST")
    T0=$(date +%s.%N)
    wm_close "$WIN"
    check "killed and closed at once: exit 0 in under 3 s" ended_by 5
    check "killed and closed at once: ... ($(since "$T0") s)" lt "$(since "$T0")" 3
    check "killed and closed at once: the server's own shutdown ran" \
        grep -q 'server: shutdown requested' "$LOG"
fi

# --- A page that loops alert(): the window manager's close still quits.
app alerts "$HTTP_COMMAND" "" loop.html
if run; then
    if wait_window "http://localhost:[0-9]*" 20 > /dev/null; then
        screenshot "quit-alert-loop.png"
        T0=$(date +%s.%N)
        wm_close "$WIN"
        check "alert loop, closed: exit 0 in under 3 s" ended_by 5
        check "alert loop, closed: ... ($(since "$T0") s)" lt "$(since "$T0")" 3
        check "alert loop, closed: the server's own shutdown ran" \
            grep -q 'server: shutdown requested' "$LOG"
        check "alert loop, closed: the log stays short ($(wc -l < "$LOG") lines)" \
            test "$(wc -l < "$LOG")" -lt 1000
    else
        fail "the page's alert shows"
    fi
fi
finish
