#!/bin/bash
# The engine's page processes confined: another mount namespace, the user's
# files out of sight, file:// out of reach of the application's pages; a
# file upload and printing to a file still work. Off by the configuration,
# and where bubblewrap cannot run, the application still comes up, unconfined,
# and the log says so.
. "$(dirname "$0")/lib.sh"

prepare_demo 0
start_wm
sed -i "s#--root webapp#--root $APP/webapp#" "$APP/app.config.xml"
echo "only the user's" > "$WORK/home/private.txt"
echo "chosen by the user" > "$WORK/home/upload.txt"
cat > "$APP/webapp/sandbox.html" <<'HTML'
<!DOCTYPE html><html><head><title>Sandbox</title></head><body>
<h1>Sandboxed print</h1>
<input type="file" id="file" autofocus>
<iframe id="frame" src="file:///etc/passwd"></iframe>
<script>
var seen = [];
function show() { document.title = 'Sandbox ' + seen.join(' '); }
fetch('file:///etc/passwd').then(function (r) { return r.text(); })
  .then(function (t) { seen.push(t.indexOf('root:') >= 0 ? 'fetch-READ' : 'fetch-empty'); show(); },
        function () { seen.push('fetch-refused'); show(); });
document.getElementById('frame').onload = function () {
  var d = null; try { d = this.contentDocument; } catch (e) {}
  seen.push(d && d.body && d.body.textContent.indexOf('root:') >= 0 ? 'frame-READ' : 'frame-blank'); show();
};
setTimeout(function () { try { location = 'file:///etc/passwd'; } catch (e) {} }, 300);
setTimeout(function () { seen.push('stayed'); show(); }, 1500);
document.addEventListener('keydown', function (e) { if (e.key === 'p') window.print(); });
document.getElementById('file').onchange = function () {
  var reader = new FileReader();
  reader.onload = function () { document.title = 'Uploaded ' + reader.result.trim(); };
  reader.onerror = function () { document.title = 'Upload failed'; };
  reader.readAsText(this.files[0]);
};
</script></body></html>
HTML
sed -i 's#\(<object name="StartUrl"[^>]*>\)[^<]*<#\1http://localhost:VELTA_SERVER_PORT/sandbox.html<#' "$APP/app.config.xml"

web_processes() { pgrep -x WebKitWebProces; } # the name as the kernel keeps it

start_host
if app=$(wait_window "Sandbox.*stayed.*" 60); then
    title=$(xdotool getwindowname "$app")
    check "the page read nothing through file:// ($title)" bash -c "[[ '$title' != *READ* ]]"
    check "the log says the page processes are confined" grep -q "run confined (bubblewrap)" "$LOG"
    host_ns=$(readlink /proc/$HOST/ns/mnt)
    confined=0 seen=0
    for p in $(web_processes); do
        seen=$((seen + 1))
        [ "$(readlink /proc/$p/ns/mnt)" != "$host_ns" ] && confined=$((confined + 1))
        [ "$(id -u)" -eq 0 ] && web=$p
    done
    check "every page process ($seen) has a mount namespace of its own" test "$seen" -gt 0 -a "$confined" -eq "$seen"
    if [ -n "${web:-}" ]; then
        check "where the user's files are out of its sight" test ! -e "/proc/$web/root$WORK/home/private.txt"
        check "which the host sees" test -e "/proc/$HOST/root$WORK/home/private.txt"
    fi

    # An upload through the file chooser: the page reads the chosen file.
    key "$app" space
    if chooser=$(wait_window "(Select File|Datei auswählen)" 20); then
        # The location field, the path, Return; again where the chooser was
        # not ready for the keys yet.
        for _ in 1 2 3; do
            xdotool windowfocus --sync "$chooser" 2>/dev/null
            xdotool key --clearmodifiers ctrl+l
            sleep 0.5
            xdotool type --delay 20 "$WORK/home/upload.txt"
            sleep 0.5
            xdotool key --clearmodifiers Return
            wait_title "$app" "Uploaded chosen by the user" 10 && break
        done
        check "an uploaded file reaches the page under the sandbox" wait_title "$app" "Uploaded chosen by the user" 1
    else
        screenshot sandbox-upload.png
        fail "the file chooser opens"
    fi

    # Printing to a file: the only printer without a print service.
    key "$app" p
    if printer=$(wait_window "Print" 20); then
        if file=$(print_to_file "$printer"); then
            check "the printed PDF holds the page's text" bash -c "pdftotext '$file' - | grep -q 'Sandboxed print'"
        else
            screenshot sandbox-print.png
            fail "printing to a file writes a PDF"
        fi
    else
        screenshot sandbox-print.png
        fail "the print dialog opens"
    fi
    wm_close "$app"
    if wait_exit $HOST 30; then pass "the quit ends the host"; else
        fail "the quit ends the host"; screenshot sandbox-quit.png; cp "$LOG" "$WORK/first.log"; kill -9 $HOST; fi
else
    screenshot sandbox.png
    fail "the application comes up confined"
fi

unconfined() { # unconfined NAME: the window shows, the page processes share the host's namespace
    if app=$(wait_window "Sandbox.*stayed.*" 60); then
        host_ns=$(readlink /proc/$HOST/ns/mnt)
        same=1
        for p in $(web_processes); do
            [ "$(readlink /proc/$p/ns/mnt)" != "$host_ns" ] && same=0
        done
        check "$1: the application comes up, its pages unconfined" test "$same" -eq 1
        title=$(xdotool getwindowname "$app")
        check "$1: file:// still out of the page's reach ($title)" bash -c "[[ '$title' != *READ* ]]"
        wm_close "$app"
        wait_exit $HOST 30
    else
        fail "$1: the application comes up"
        kill -9 $HOST 2>/dev/null
    fi
}

# Off by the configuration.
sed -i 's#</velta>#<object name="Sandbox" class="configuration" enable="false"/></velta>#' "$APP/app.config.xml"
start_host
unconfined "Sandbox enable=false"
check "the log says why, as a warning" grep -q 'Warning: .*run unconfined: Sandbox enable="false"' "$LOG"

# Where bubblewrap cannot run (a container without user namespaces).
sed -i 's#<object name="Sandbox" class="configuration" enable="false"/>##' "$APP/app.config.xml"
mkdir -p "$WORK/nobwrap"
printf '#!/bin/sh\necho "bwrap: No permissions to creating new namespace" >&2\nexit 1\n' > "$WORK/nobwrap/bwrap"
chmod +x "$WORK/nobwrap/bwrap"
: > "$LOG"
PATH="$WORK/nobwrap:$PATH" start_host
unconfined "bubblewrap failing"
check "the log says why, once" test "$(grep -c 'run unconfined: .*cannot make the namespaces' "$LOG")" -eq 1
PATH="$WORK/nobwrap:$PATH" "$APP/velta-host" -check_config > "$WORK/check.out" 2>&1
check "-check_config names the failing bubblewrap" grep -q "note: sandbox: the engine's page processes would run unconfined here: .*cannot make the namespaces" "$WORK/check.out"
finish
