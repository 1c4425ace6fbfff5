#!/bin/bash
# A server that dies under the user's work, with the real engine and a real
# window manager: the message leaves the page usable, Restart brings the
# server back on the same port with the same secret under the same page,
# which carries on; Quit ends with 3; restart="auto" asks after its third
# restart; restart="never" keeps the box with OK alone.
. "$(dirname "$0")/lib.sh"

export HOME="$WORK/home"; mkdir -p "$HOME"
start_wm || { fail "the window manager starts"; finish; exit 1; }
WEBAPP="$WORK/webapp"
cp -r "$BUILD/examples/demo/webapp" "$WEBAPP"
# A page that keeps its text on the server once a second and retries what failed.
cat > "$WEBAPP/notes.html" <<'HTML'
<!DOCTYPE html><html><head><title>Notes</title></head><body>
<textarea id="t" rows="6" cols="50" autofocus></textarea>
<script>
var kept = '';
setInterval(function () {
    var text = document.getElementById('t').value;
    if (text === kept) return;
    fetch('/save?text=' + encodeURIComponent(text), {method: 'POST'}).then(function (r) {
        if (!r.ok) throw new Error(r.status);
        kept = text; document.title = 'Notes (saved)';
    }).catch(function () { document.title = 'Notes (retrying)'; });
}, 1000);
</script></body></html>
HTML

app() { # app NAME RESTART [SERVER-ARGUMENTS]: the program folder $DIR
    DIR="$WORK/$1"
    make_program_dir "$DIR" "<c>
<object name=\"ServerDirectory\" class=\"configuration\">$BUILD/examples/appserver</object>
<object name=\"ServerStartCommand\" class=\"configuration\" restart=\"$2\">velta-demo-server --port VELTA_SERVER_PORT --root $WEBAPP ${3:-}</object>
<object name=\"ServerUrl\" class=\"configuration\">http://localhost:VELTA_SERVER_PORT/status</object>
<object name=\"StartUrl\" class=\"configuration\">http://localhost:VELTA_SERVER_PORT/notes.html</object>
<object name=\"UILanguage\" class=\"configuration\">en</object>
<object name=\"ServerPort\" class=\"configuration\" baseport=\"35470\"/>
<object name=\"AppDataDirectory\" class=\"configuration\">$DIR</object>
<object name=\"Logging\" class=\"configuration\" enable=\"true\" file=\"host.log\" level=\"message\"/>
</c>"
    LOG="$DIR/host.log"
}
run() { # starts the host of $DIR as $HOST; $WIN its window, $SERVER its server
    ( cd / && exec "$DIR/velta-host" ) >> "$WORK/host.out" 2>&1 &
    HOST=$!
    WIN=$(wait_window "Notes" 60) || { fail "$DIR: the page shows"; return 1; }
    SERVER=$(server_pid)
}
starts() { grep -c 'ServerProcess::Start. Process' "$LOG"; }

# --- Ask: the page stays usable under the message; Restart carries on.
app ask ask
if run; then
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    xdotool mousemove $((X + 60)) $((Y + 30)) click 1; sleep 0.3
    xdotool type --delay 20 "hello restart"
    check "the page keeps its text on the server" wait_title "$WIN" "Notes (saved)" 10
    PORT=$(grep -o 'found port=[0-9]*' "$LOG" | tail -n 1 | cut -d= -f2)
    TOKEN=$(server_token "$SERVER")
    kill -KILL "$SERVER"
    if BOX=$(wait_window "Fatal error" 20); then
        pass "the server's end is said"
        screenshot "restart-asked.png"
        check "the message says why" grep -q 'MainFrame: asked: Restart or Quit.*signal 9' "$LOG"
        # The page is still the user's: its text can be selected and copied, and typed on.
        xdotool mousemove $((X + 60)) $((Y + 30)) click 1; sleep 0.3
        xdotool key --clearmodifiers ctrl+a ctrl+c
        check "the page's text can be copied while the message is up" clipboard_has "hello restart"
        xdotool key --clearmodifiers End; xdotool type --delay 20 " again"
        check "the page cannot reach the server meanwhile" wait_title "$WIN" "Notes (retrying)" 10
        press_return "$BOX"
        check "Restart: the server answers again under the same page" \
            wait_log "the server answers again; the pages carry on" 30
        NEW=$(server_pid)
        check "a new server process ($SERVER, then $NEW)" test "$NEW" != "$SERVER"
        check "on the same port" grep -q "Process $NEW .*--port $PORT " "$LOG"
        check "with the same secret" test "$(server_token "$NEW")" = "$TOKEN"
        check "the page's text reaches the new server" wait_log "POST /save?text=hello%20restart%20again" 15
        check "and the page was never loaded again" test "$(grep -c 'GET /notes.html' "$LOG")" -eq 1
        kill -TERM "$HOST"
        wait_exit "$HOST" 15
        check "a quit after the restart: exit code 0 ($EXIT_CODE)" test "$EXIT_CODE" = 0
    else
        fail "the server's end is said"
    fi
fi
kill -9 "$HOST" 2>/dev/null

# --- Quit with Escape: exit 3, nothing started again.
app quit ask
if run; then
    kill -KILL "$SERVER"
    if BOX=$(wait_window "Fatal error" 20); then
        key "$BOX" Escape
        wait_exit "$HOST" 15
        check "Quit (Escape): exit code 3 ($EXIT_CODE)" test "$EXIT_CODE" = 3
        check "Quit: no server was started again" test "$(starts)" -eq 1
    else
        fail "Quit: the server's end is said"
    fi
fi
kill -9 "$HOST" 2>/dev/null

# --- restart="auto" with a server that ends every two seconds: three times
# without asking, then the question.
app auto auto "--exit-after 2 --exit-code 1"
if run; then
    if BOX=$(wait_window "Fatal error" 60); then
        check "auto: three restarts without asking" \
            test "$(grep -c 'restart="auto": the server is started again' "$LOG")" -eq 3
        check "auto: then the question" grep -q 'asked: Restart or Quit' "$LOG"
        key "$BOX" Escape
        wait_exit "$HOST" 15
        check "auto: Quit ends with 3 ($EXIT_CODE)" test "$EXIT_CODE" = 3
    else
        fail "auto: the question comes after the third restart"
    fi
fi
kill -9 "$HOST" 2>/dev/null

# --- restart="never": the box as it always was, OK alone.
app never never
if run; then
    kill -KILL "$SERVER"
    if BOX=$(wait_window "Fatal error" 20); then
        check "never: no question" bash -c "! grep -q 'asked: Restart or Quit' '$LOG'"
        check "never: the fatal box" grep -q 'FatalError: ' "$LOG"
        press_return "$BOX"
        wait_exit "$HOST" 15
        check "never: exit code 3 ($EXIT_CODE)" test "$EXIT_CODE" = 3
    else
        fail "never: the box shows"
    fi
fi
kill -9 "$HOST" 2>/dev/null
finish
