#!/bin/bash
# What the people who build and support an application use: -version and
# -help without a display; the page's errors in the log (and a flood of them
# bounded); spell checking in text fields with the host's own menu read over
# AT-SPI, in the interface language; no menu over the page; the Web
# Inspector on -inspect alone, closable, and a quit that ends with it open.
. "$(dirname "$0")/lib.sh"

accessibility_bus
start_wm || { fail "the window manager starts"; finish; exit 1; }
prepare_demo 0
sed -i "s#--root webapp#--root $APP/webapp#" "$APP/app.config.xml"

# Version and help, with no display at all.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$APP/velta-host" -version); code=$?
check "-version without a display: one line, exit 0 ($version)" \
    bash -c "[ $code -eq 0 ] && [[ '$version' =~ ^velta-host\ 0\.[0-9]+\.[0-9]+\ \(WebKitGTK\ [0-9]+\.[0-9]+\.[0-9]+,\ wxWidgets\ 3\.2\.[0-9]+,\ GTK\ 3\.24\.[0-9]+\)$ ]]"
env -u DISPLAY -u WAYLAND_DISPLAY "$APP/velta-host" -help > "$WORK/help.txt"; code=$?
check "-help without a display: the switches and the README, exit 0" \
    bash -c "[ $code -eq 0 ] && grep -q -- '-inspect ' '$WORK/help.txt' && grep -q -- '-check_config ' '$WORK/help.txt' && grep -q README '$WORK/help.txt'"

cat > "$APP/webapp/dev.html" <<'HTML'
<!DOCTYPE html><html><head><title>Dev</title>
<style>body{margin:0;font:20px monospace}#t{position:absolute;left:20px;top:100px;width:400px;height:60px;font:20px monospace;border:1px solid #888;padding:4px}#plain{position:absolute;left:20px;top:250px}</style></head><body>
<h1>Developer page</h1>
<textarea id="t">teh speling</textarea>
<p id="plain">Plain text of the page.</p>
<script>
var keys = [];
if (location.search === '?de') document.getElementById('t').value = 'Haus Garten';
document.addEventListener('keydown', function (e) {
  if (e.key === 'F12') keys.push('F12');
  else if (e.ctrlKey && e.shiftKey && e.key.toLowerCase() === 'i') keys.push('CSI');
  else return;
  document.title = 'Dev keys ' + keys.join(' ');
});
document.getElementById('t').addEventListener('input', function () { document.title = 'Dev value ' + this.value; });
console.error('broken thing');
setTimeout(function () { undefinedFunction(); }, 10);
Promise.reject(new Error('rejected promise'));
console.log('just a note');
</script></body></html>
HTML
cat > "$APP/webapp/flood.html" <<'HTML'
<!DOCTYPE html><html><head><title>Flood</title></head><body><script>
var start = Date.now();
var timer = setInterval(function () {
  for (var i = 0; i < 100; i++) console.log('flood line ' + i);
  if (Date.now() - start > 5000) { clearInterval(timer); document.title = 'Flood done'; }
}, 10);
</script></body></html>
HTML
page() { sed -i "s#\(<object name=\"StartUrl\"[^>]*>\)[^<]*<#\1http://localhost:VELTA_SERVER_PORT/$1<#" "$APP/app.config.xml"; }
config() { # config KEY-LINE: replaces the test's own keys
    sed -i '/<!-- test -->/d' "$APP/app.config.xml"
    [ -n "$1" ] && sed -i "s#</velta>#$1 <!-- test -->\n</velta>#" "$APP/app.config.xml"
    return 0
}
menu() { # menu WINDOW [ITEM]: the open menu's items; ITEM is chosen
    /usr/bin/python3 "$HERE/accessibility/menu.py" "$(xdotool getwindowname "$1")" ${2:+"$2"} 2> "$WORK/menu.err"
}
right_click() { # right_click WINDOW X Y
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 3
}
inspector() { xdotool search --onlyvisible --name 'Web Inspector' 2>/dev/null | head -n 1; }

# The page's errors, its keys, spelling in English.
page dev.html
start_host
if app=$(wait_window "Dev" 60); then
    check "the first line of the run's log says what -version says" \
        bash -c "grep -m1 -F 'velta-host 0.' '$LOG' | grep -qF -- '$version'"
    warned() { for _ in $(seq 100); do grep -Eq "$1" "$LOG" && return 0; sleep 0.1; done; return 1; }
    page_url='Page http://localhost:[0-9]+/dev.html'
    check "console.error: a warning with the page's URL and the line" \
        warned "Warning: $page_url: console.error: broken thing \(http://localhost:[0-9]+/dev.html:[0-9]+\)"
    check "an uncaught exception: its message, source and line" \
        warned "Warning: $page_url: uncaught exception: ReferenceError: .*undefinedFunction.* \(http://localhost:[0-9]+/dev.html:[0-9]+\)"
    check "an unhandled rejection" \
        warned "Warning: $page_url: unhandled rejection: Error: rejected promise \(http://localhost:[0-9]+/dev.html:[0-9]+\)"
    check "console.log at message level" warned "^[0-9:]+ $page_url: console.log: just a note"
    token=$(server_token "$(pgrep -f "velta-demo-server --port" | head -n 1)")
    check "the secret is in none of them" bash -c "[ -n '$token' ] && ! grep -qF -- '$token' '$LOG'"

    key "$app" F12
    key "$app" ctrl+shift+i
    check "without -inspect F12 and Ctrl+Shift+I reach the page" wait_title "$app" "Dev keys F12 CSI" 10
    check "and open no inspector" test -z "$(inspector)"

    right_click "$app" 40 98
    menu "$app" > "$WORK/menu-en.txt"
    check "a right click on 'teh' offers 'the' first ($(tr '\n' '|' < "$WORK/menu-en.txt"))" \
        bash -c "head -n 3 '$WORK/menu-en.txt' | grep -qx 'the'"
    check "then the clipboard, in English" \
        bash -c "tail -n 4 '$WORK/menu-en.txt' | tr '\n' '|' | grep -qx 'Cut|Copy|Paste|Select All|'"
    menu "$app" "the" > /dev/null
    check "choosing 'the' replaces the word" wait_title "$app" "Dev value the speling" 10
    right_click "$app" 100 98
    menu "$app" > "$WORK/menu-en2.txt"
    check "and on 'speling' 'spelling' ($(head -n 3 "$WORK/menu-en2.txt" | tr '\n' '|'))" \
        grep -qx "spelling" "$WORK/menu-en2.txt"
    menu "$app" "spelling" > /dev/null
    check "which the page's value then holds" wait_title "$app" "Dev value the spelling" 10
    right_click "$app" 60 262
    check "over the page's text no menu opens" test -z "$(MENU_WAIT=3 menu "$app")"
    check "and the log says so" wait_log "context menu: (none)" 5
    xdotool key Escape
    wm_close "$app"
    check "the quit ends the host" wait_exit $HOST 30
else
    fail "the developer page shows"
    kill -9 $HOST 2>/dev/null
fi

# German, with the inspector.
sed -i 's#<object name="UILanguage" class="configuration">en</object>#<object name="UILanguage" class="configuration">de</object>#' "$APP/app.config.xml"
page 'dev.html?de'
start_host -inspect
if app=$(wait_window "Dev" 60); then
    check "the log says the inspector is enabled" grep -q "the Web Inspector is enabled (-inspect)" "$LOG"
    key "$app" F12
    if win=$(wait_window "Web Inspector.*" 30); then
        pass "-inspect: F12 opens the Web Inspector ($(xdotool getwindowname "$win"))"
        wm_close "$win"
        gone() { for _ in $(seq 100); do [ -z "$(inspector)" ] && return 0; sleep 0.1; done; return 1; }
        check "which closes with its own close" gone
        check "and the host runs on" kill -0 $HOST
        key "$app" ctrl+shift+i
        check "Ctrl+Shift+I opens it again" wait_window "Web Inspector.*" 30
    else
        screenshot developer-inspector.png
        fail "-inspect: F12 opens the Web Inspector"
    fi
    right_click "$app" 40 98
    menu "$app" > "$WORK/menu-de.txt"
    check "the German dictionary is in use" grep -q "spell checking in de_DE" "$LOG"
    check "German words are not marked: no guesses ($(tr '\n' '|' < "$WORK/menu-de.txt"))" \
        bash -c "head -n 1 '$WORK/menu-de.txt' | grep -qx 'Ausschneiden'"
    check "the menu is German" grep -qx "Einfügen" "$WORK/menu-de.txt"
    xdotool key Escape
    right_click "$app" 60 262
    menu "$app" > "$WORK/menu-page.txt"
    check "over the page: Inspect Element alone ($(tr '\n' '|' < "$WORK/menu-page.txt"))" \
        bash -c "[ \"\$(wc -l < '$WORK/menu-page.txt')\" -eq 1 ] && grep -qi 'inspect' '$WORK/menu-page.txt'"
    xdotool key Escape
    screenshot developer-inspector.png
    wm_close "$app"
    begin=$(date +%s.%N)
    check "the quit ends cleanly with the inspector open" wait_exit $HOST 30
    check "exit code 0 ($EXIT_CODE, $(since "$begin") s)" test "$EXIT_CODE" = 0
    check "no inspector is left" test -z "$(inspector)"
else
    fail "the developer page shows with -inspect"
    kill -9 $HOST 2>/dev/null
fi

# Spell checking off.
sed -i 's#<object name="UILanguage" class="configuration">de</object>#<object name="UILanguage" class="configuration">en</object>#' "$APP/app.config.xml"
page dev.html
config '<object name="SpellChecking" class="configuration" enable="false"/>'
start_host
if app=$(wait_window "Dev" 60); then
    right_click "$app" 40 98
    menu "$app" > "$WORK/menu-off.txt"
    check "SpellChecking enable=false: no suggestions ($(tr '\n' '|' < "$WORK/menu-off.txt"))" \
        bash -c "tr '\n' '|' < '$WORK/menu-off.txt' | grep -qx 'Cut|Copy|Paste|Select All|'"
    xdotool key Escape
    wm_close "$app"
    wait_exit $HOST 30
else
    fail "the developer page shows without spell checking"
    kill -9 $HOST 2>/dev/null
fi

# The demo's own Print button, with a pop-up open: "Print to File" writes the
# main window's page, its text as text.
config ''
page ''
start_host
if app=$(wait_window "Velta Demo" 60); then
    key "$app" alt+p
    if popup=$(wait_window "Velta Pop-up" 20); then
        key "$app" alt+t
        if printer=$(wait_window "Print" 20); then
            if file=$(print_to_file "$printer"); then
                pdftotext "$file" "$WORK/printed.txt"
                check "the demo's page printed to a PDF, its heading as text" grep -q "Velta demo application" "$WORK/printed.txt"
                check "the window it was asked in, not the pop-up" bash -c "! grep -qx 'Pop-up' '$WORK/printed.txt'"
            else
                screenshot developer-print.png
                fail "the demo's page printed to a PDF"
            fi
        else
            fail "the demo's Print button opens the print dialog"
        fi
        wm_close "$popup"
    else
        fail "the demo's pop-up opens"
    fi
    wm_close "$app"
    wait_exit $HOST 30 || kill -9 $HOST
else
    fail "the demo shows"
    kill -9 $HOST 2>/dev/null
fi

# A page that floods its console: 10,000 lines a second for 5 s.
config ''
page flood.html
lines_before=$(wc -l < "$LOG")
start_host
if app=$(wait_window "Flood" 60); then
    wait_title "$app" "Flood done" 30
    sleep 1.5
    grown=$(( $(wc -l < "$LOG") - lines_before ))
    check "the log grows by a few hundred lines at most ($grown)" test "$grown" -lt 400
    check "and says what it left out" grep -q "more console lines left out (over 20 a second)" "$LOG"
    wm_close "$app"
    begin=$(date +%s.%N)
    closed() { for _ in $(seq 200); do xdotool getwindowname "$app" > /dev/null 2>&1 || return 0; sleep 0.05; done; return 1; }
    if closed; then
        took=$(since "$begin")
        check "a close is obeyed within a second ($took s)" test "$(echo "$took < 1" | bc)" -eq 1
    else
        fail "a close is obeyed"
    fi
    wait_exit $HOST 30
else
    fail "the flooding page shows"
    kill -9 $HOST 2>/dev/null
fi
finish
