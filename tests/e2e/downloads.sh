#!/bin/bash
# Downloads the user can see and never loses at quit, with the real engine: a
# slow download (1 KB every tenth of a second) offered in the desktop's download
# folder (made when missing), its progress window with rising figures, a close
# that asks: Keep downloading finishes it with the right bytes, Quit anyway and
# a signal leave nothing under the chosen name and no temporary file.
. "$(dirname "$0")/lib.sh"

serve_pages
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
start_wm || { fail "the window manager starts"; finish; exit 1; }
LOG="$WORK/host.log"
make_program_dir "$WORK/app" "<c>
<object name=\"StartUrl\" class=\"configuration\">http://127.0.0.1:$PORT/downloads.html</object>
<object name=\"UILanguage\" class=\"configuration\">en</object>
<object name=\"AppDataDirectory\" class=\"configuration\">$WORK</object>
<object name=\"Logging\" class=\"configuration\" enable=\"true\" file=\"host.log\" level=\"message\"/>
</c>"
DOWNLOADS="$HOME/Downloads"
run() {
    ( cd / && exec "$WORK/app/velta-host" -no_server ) >> "$WORK/host.out" 2>&1 &
    HOST=$!
    APP=$(wait_window "Velta Downloads" 60) && wait_log "OnNavigateComplete: .*/downloads.html" 10
}
save_as_offered() { # the save dialog: its offered name in its offered folder
    local dialog
    dialog=$(wait_window "Download" 20) || return 1
    xdotool windowfocus --sync "$dialog" 2>/dev/null; sleep 0.5
    xdotool key --clearmodifiers Return
}
received() { # the bytes the log last said had come for $1
    grep "DownloadTracker: $1: " "$LOG" | tail -n 1 | sed 's/.*: \([0-9]*\) of .*/\1/'
}
left_over() { ls -A "$DOWNLOADS" 2>/dev/null | tr '\n' ' '; }

# --- Keep downloading: the download ends complete, with the server's bytes.
if run; then
    key "$APP" alt+d
    if save_as_offered; then
        check "the save dialog offers the download folder, made when missing" \
            wait_log "DownloadTracker: big-report.bin started from .* to $DOWNLOADS/big-report.bin" 10
        check "a window shows the download" wait_window "big-report.bin" 10
        wait_log "DownloadTracker: big-report.bin: [0-9]* of 61440 bytes" 10
        first=$(received big-report.bin)
        for _ in $(seq 50); do [ "$(received big-report.bin)" -gt "${first:-0}" ] && break; sleep 0.1; done
        check "its figures rise ($first, then $(received big-report.bin))" \
            test "$(received big-report.bin)" -gt "${first:-0}"
        screenshot "download-progress.png"
        check "under the chosen name nothing yet" test ! -e "$DOWNLOADS/big-report.bin"
        wm_close "$APP"
        if box=$(wait_window "Download" 20); then
            pass "a close while it runs asks first"
            screenshot "download-quit-question.png"
            key "$box" Escape
            check "Keep downloading: the host still runs" kill -0 "$HOST"
            check "Keep downloading: the download finishes" \
                wait_log "DownloadTracker: big-report.bin finished: 61440 bytes" 20
            expected=$(python3 -c 'import sys; sys.stdout.write("".join(chr(65 + i % 26) * 1024 for i in range(60)))' | md5sum)
            check "with the server's bytes" test "$(md5sum < "$DOWNLOADS/big-report.bin")" = "$expected"
            check "and no temporary file ($(left_over))" test "$(left_over)" = "big-report.bin "
            screenshot "download-done.png"
        else
            fail "a close while it runs asks first"
        fi
    else
        fail "the save dialog shows"
    fi
    kill -TERM "$HOST"; wait_exit "$HOST" 20
fi
kill -9 "$HOST" 2>/dev/null

# --- Quit anyway: nothing under the chosen name, no temporary file.
if run; then
    key "$APP" alt+e
    save_as_offered && wait_log "DownloadTracker: second.bin: " 10
    wm_close "$APP"
    if box=$(wait_window "Download" 20); then
        check "the question names the download" \
            wait_log "MozillaFacade: downloads run\|DownloadTracker: second.bin" 1
        xdotool windowfocus --sync "$box" 2>/dev/null; sleep 0.3
        xdotool key --clearmodifiers Return
        wait_exit "$HOST" 20
        check "Quit anyway: exit code 0 ($EXIT_CODE)" test "$EXIT_CODE" = 0
        check "Quit anyway: cancelled, logged" grep -q "DownloadTracker: second.bin cancelled" "$LOG"
        check "Quit anyway: nothing left in the folder ($(left_over))" test "$(left_over)" = "big-report.bin "
    else
        fail "Quit anyway: the question shows"
    fi
fi
kill -9 "$HOST" 2>/dev/null

# --- A signal does not ask; it cancels and cleans up the same way.
if run; then
    key "$APP" alt+e
    save_as_offered
    check "a signal: the download was under way" wait_log "DownloadTracker: second.bin: " 10
    kill -TERM "$HOST"
    wait_exit "$HOST" 20
    check "a signal: exit code 0 ($EXIT_CODE)" test "$EXIT_CODE" = 0
    check "a signal: nothing left in the folder ($(left_over))" test "$(left_over)" = "big-report.bin "
fi
kill -9 "$HOST" 2>/dev/null
finish
