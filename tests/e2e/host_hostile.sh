#!/bin/bash
# Hostile local conditions, with the real engine, as root with `nobody` as the
# other user: links planted in a shared data folder, a single-instance folder
# another user made first, kept answers that never end or are garbage, the
# data on a full disk, and a newline in an argument.
. "$(dirname "$0")/lib.sh"

if [ "$(id -u)" -ne 0 ] || ! id nobody > /dev/null 2>&1; then
    echo "# needs root and the user nobody: skipped"
    echo "0 passed, 0 failed"
    exit 0
fi
serve_pages
export HOME="$WORK/home"; mkdir -p "$HOME"
unset XDG_RUNTIME_DIR
start_wm || { fail "the window manager starts"; finish; exit 1; }
app() { # app FOLDER DATA-FOLDER [MORE-KEYS]
    make_program_dir "$1" "<c>
<object name=\"StartUrl\" class=\"configuration\">http://127.0.0.1:$PORT/index.html</object>
<object name=\"AppDataDirectory\" class=\"configuration\">$2</object>
<object name=\"BrowserDataDirectory\" class=\"configuration\">$2/browser</object>
<object name=\"MainWindowMode\" class=\"configuration\" remember=\"true\"/>
<object name=\"Permissions\" class=\"configuration\" notifications=\"allow\"/>
<object name=\"Logging\" class=\"configuration\" enable=\"true\" file=\"host.log\" level=\"message\"/>
${3:-}
</c>"
}
run() { # run FOLDER [ARGS]: until its window shows; $HOST
    local folder=$1; shift
    ( cd / && exec "$folder/velta-host" -no_server "$@" ) > "$WORK/host.out" 2> "$WORK/host.err" &
    HOST=$!
    WIN=$(wait_window "Links App" 60)
}
quit() { kill -TERM "$HOST"; wait_exit "$HOST" 30; }
close() { wm_close "$WIN"; wait_exit "$HOST" 30; }
mode() { stat -c %a "$1"; }
tree_of() { echo "$1"; local child; for child in $(pgrep -P "$1"); do tree_of "$child"; done; }

# --- Links planted in a shared folder by another user: their targets stay as
# they were; the host's own files are regular and the user's alone.
SHARED=$(mktemp -d /tmp/velta-shared-XXXXXX); chmod 1777 "$SHARED"
trap 'rm -rf "$SHARED"; cleanup' EXIT
printf 'root only\n' > "$WORK/secret-a"; printf 'root only too\n' > "$WORK/secret-b"
chmod 600 "$WORK/secret-a" "$WORK/secret-b"
before=$(md5sum "$WORK/secret-a" "$WORK/secret-b")
su nobody -s /bin/sh -c "ln -s '$WORK/secret-a' '$SHARED/host.log'; ln -s '$WORK/secret-b' '$SHARED/window-state'"
app "$WORK/links" "$SHARED"
if run "$WORK/links"; then
    close
    check "planted links: exit code 0 ($EXIT_CODE)" test "$EXIT_CODE" = 0
    check "planted links: their targets are unchanged" test "$(md5sum "$WORK/secret-a" "$WORK/secret-b")" = "$before"
    said=$(grep -l "the data folder $SHARED is writable by others: the host keeps its files in" \
        /tmp/velta-host-"$(id -u)"/data-*/host.log "$HOME"/.cache/velta-host/run/data-*/host.log 2>/dev/null | head -n 1)
    own=$(dirname "${said:-/nowhere/x}")
    check "planted links: the shared folder is passed over, and the log says why" test -n "$said"
    check "planted links: nothing of the host's in the shared folder but its own 0700 folder" \
        test "$(ls -A "$SHARED" | tr '\n' ' ')$(stat -c %a "$SHARED/browser")" = "browser host.log window-state 700"
    check "planted links: its own files are regular and 0600" \
        bash -c "[ -f '$own/window-state' ] && [ \$(stat -c %a '$own/window-state') = 600 ] && [ \$(stat -c %a '$own/host.log') = 600 ]"
    rm -rf "$own"
else
    fail "planted links: the window shows"
fi
kill -9 "$HOST" 2>/dev/null

# --- A single-instance folder another user made first is not used; a second
# start still finds the first.
PLANTED="/tmp/velta-host-$(id -u)"
ASIDE="$PLANTED.aside-$$"
[ -e "$PLANTED" ] && mv "$PLANTED" "$ASIDE" # the machine's own, back at the end
if su nobody -s /bin/sh -c "mkdir -m 777 '$PLANTED'"; then
    app "$WORK/single" "$WORK/single-data"
    if run "$WORK/single"; then
        LOG="$WORK/single-data/host.log"
        check "another user's folder: not used, and the log says why" \
            wait_log "single-instance folder .* is used: $PLANTED is another user's" 5
        check "another user's folder: nothing of the host's in it" test -z "$(ls -A "$PLANTED")"
        check "the data folder the host made is the user's alone ($(mode "$WORK/single-data"))" \
            test "$(mode "$WORK/single-data")" = 700
        ( cd / && exec "$WORK/single/velta-host" -no_server ) > /dev/null 2>&1
        check "another user's folder: a second start finds the first" \
            wait_log "a second start of this application" 10
        quit
    else
        fail "another user's folder: the window shows"
    fi
    kill -9 "$HOST" 2>/dev/null
    rm -rf "$PLANTED"
fi
[ -e "$ASIDE" ] && mv "$ASIDE" "$PLANTED"

# --- Kept answers that never end (a link to /dev/zero) or are 10 MB of garbage:
# a normal start, one warning, the file set aside.
for kind in zero garbage; do
    DATA="$WORK/answers-$kind"
    mkdir -p "$DATA/browser/default/webkit"
    ANSWERS="$DATA/browser/default/webkit/permissions"
    if [ $kind = zero ]; then ln -s /dev/zero "$ANSWERS"; else head -c 10485760 /dev/urandom > "$ANSWERS"; fi
    app "$WORK/$kind" "$DATA"
    LOG="$DATA/host.log"
    T0=$(date +%s.%N)
    if run "$WORK/$kind"; then
        check "$kind answers: the window shows in normal time ($(since "$T0") s)" test "$(echo "$(since "$T0") < 30" | bc)" = 1
        quit
        check "$kind answers: one warning" test "$(grep -c 'Warning: .*kept permission answers .* are damaged' "$LOG")" -eq 1
        check "$kind answers: set aside as .damaged" test -e "$ANSWERS.damaged" -o -L "$ANSWERS.damaged"
    else
        fail "$kind answers: the window shows"
    fi
    kill -9 "$HOST" 2>/dev/null
done

# --- The data folder on a full disk: the window shows, the close ends with 0,
# one clear line on standard error, nothing half-written left.
FULL="$WORK/full"; mkdir -p "$FULL"
if mount -t tmpfs -o size=1m,mode=0700 tmpfs "$FULL" 2> /dev/null; then
    head -c 2m /dev/zero > "$FULL/filler" 2> /dev/null
    app "$WORK/fullapp" "$FULL"
    if run "$WORK/fullapp"; then
        close
        check "full disk: exit code 0 ($EXIT_CODE)" test "$EXIT_CODE" = 0
        check "full disk: said once on standard error" \
            test "$(grep -c 'cannot be written' "$WORK/host.err")" -eq 1
        check "full disk: no temporary file left ($(ls -A "$FULL" | tr '\n' ' '))" \
            bash -c "! ls -A '$FULL' | grep -q tmp"
    else
        fail "full disk: the window shows"
    fi
    kill -9 "$HOST" 2>/dev/null
    umount "$FULL"
fi

# --- A page that opens windows in a loop gets MaxWindows of them (here 8),
# and the host's tree stays small.
app "$WORK/flood" "$WORK/flood-data" "<object name=\"MaxWindows\" class=\"configuration\">8</object>"
sed -i "s#/index.html#/flood.html#" "$WORK/flood/app.config.xml"
LOG="$WORK/flood-data/host.log"
( cd / && exec "$WORK/flood/velta-host" -no_server ) > "$WORK/host.out" 2>&1 &
HOST=$!
if FLOOD=$(wait_window "Flood [0-9]*" 60); then
    check "window.open in a loop: 7 windows besides the application's ($(xdotool getwindowname "$FLOOD"))" \
        test "$(xdotool getwindowname "$FLOOD")" = "Flood 7"
    check "window.open in a loop: the refusal said once" \
        test "$(grep -c 'as many as MaxWindows allows' "$LOG")" -eq 1
    pss() { # the host's tree in kB
        local total=0 pid
        for pid in $(tree_of "$HOST"); do
            total=$((total + $(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2> /dev/null || echo 0)))
        done
        echo "$total"
    }
    check "window.open in a loop: the host's tree under 1.5 GB ($(pss) kB)" test "$(pss)" -lt 1572864
    quit
else
    fail "window.open in a loop: the page shows"
fi
kill -9 "$HOST" 2>/dev/null

# --- A newline in an argument is one line of the log.
app "$WORK/newline" "$WORK/newline-data"
LOG="$WORK/newline-data/host.log"
if run "$WORK/newline" "$(printf '/tmp/a\n10:00:00: Error: FatalError: forged')"; then
    quit
    check "a newline in an argument: no forged line" bash -c "! grep -q '^10:00:00: Error: FatalError: forged' '$LOG'"
    check "a newline in an argument: written escaped on its own line" grep -q '/tmp/a\\n10:00:00' "$LOG"
else
    fail "a newline in an argument: the window shows"
fi
kill -9 "$HOST" 2>/dev/null
finish
