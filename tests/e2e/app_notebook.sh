#!/bin/bash
# A real notebook server (Debian's Jupyter Notebook) behind the host, used as
# its users use it, under a real window manager: a notebook in a window of its
# own, its kernel through the WebSocket, the editor's own keys, unsaved work
# asked about across windows when the main window closes, a download, the
# server killed and started again under unsaved cells, a close while the kernel
# is busy, and the notebook's own Quit. Every close goes through
# the window manager.
. "$(dirname "$0")/lib.sh"

if ! command -v jupyter-notebook > /dev/null || ! command -v openbox > /dev/null; then
    echo "jupyter-notebook or openbox missing: scripts/install-deps.sh installs them"
    fail "the notebook server and the window manager are installed"
    finish
    exit 1
fi

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config"
mkdir -p "$HOME/Downloads" "$XDG_CONFIG_HOME" "$WORK/notebooks"
echo 'XDG_DOWNLOAD_DIR="$HOME/Downloads"' > "$XDG_CONFIG_HOME/user-dirs.dirs"
/usr/bin/python3 - "$WORK/notebooks/work.ipynb" <<'PY'
import json, sys
cell = {"cell_type": "code", "execution_count": None, "metadata": {}, "outputs": [],
        "source": ["print(6*7)"]}
json.dump({"cells": [cell], "metadata": {"kernelspec": {"display_name": "Python 3",
           "language": "python", "name": "python3"}}, "nbformat": 4, "nbformat_minor": 5},
          open(sys.argv[1], "w"))
PY
# As root (CI) the server must be told that it may run so.
root=""
[ "$(id -u)" -eq 0 ] && root="--allow-root"
LOG="$WORK/notebook.log"
# The server keeps its own token: the host's secret of the run.
make_program_dir "$WORK/app" "<configuration>
<object name=\"StartUrl\" class=\"configuration\">http://127.0.0.1:VELTA_SERVER_PORT/tree?token=VELTA_SERVER_TOKEN</object>
<object name=\"ServerEnvironment\" class=\"configuration\">JUPYTER_TOKEN=VELTA_SERVER_TOKEN</object>
<object name=\"ServerUrl\" class=\"configuration\">http://127.0.0.1:VELTA_SERVER_PORT/api</object>
<object name=\"ServerDirectory\" class=\"configuration\">$WORK/notebooks</object>
<object name=\"ServerStartCommand\" class=\"configuration\">jupyter-notebook --no-browser $root --ip=127.0.0.1 --port=VELTA_SERVER_PORT --port-retries=0 --notebook-dir=$WORK/notebooks</object>
<object name=\"PathEnvVar\" class=\"configuration\">/usr/bin:/bin</object>
<object name=\"ServerPort\" class=\"configuration\" baseport=\"18888\"/>
<object name=\"CommandPrefix\" class=\"configuration\">velta:</object>
<object name=\"UILanguage\" class=\"configuration\">en</object>
<object name=\"AppDataDirectory\" class=\"configuration\">$WORK</object>
<object name=\"Logging\" class=\"configuration\" enable=\"true\" file=\"notebook.log\" level=\"message\"/>
</configuration>"
start_wm || { fail "the window manager starts"; finish; exit 1; }

TREE="Home Page - Select or create a notebook"
NOTEBOOK="work - Jupyter Notebook"
notebook_host() {
    # Each run's log starts empty; the earlier ones stay for a failure's story.
    [ -s "$LOG" ] && cat "$LOG" >> "$WORK/notebook-runs.log"
    : > "$LOG"
    began=$(date +%s.%N)
    ( cd / && exec "$WORK/app/velta-host" ) > "$WORK/host.out" 2>&1 &
    HOST=$!
}
cells() { # the saved notebook's cells, one line each: source | outputs
    /usr/bin/python3 -c 'import json,sys
for c in json.load(open(sys.argv[1]))["cells"]:
    out = "".join("".join(o.get("text", [])) for o in c.get("outputs", []))
    print("".join(c["source"]).replace("\n", " "), "|", out.strip())' "$WORK/notebooks/work.ipynb"
}
leave_box() { wait_window "http://127.0.0.1:$(grep -o 'found port=[0-9]*' "$LOG" | head -n 1 | cut -d= -f2)" "$1"; }
answer() { # answer BOX y|n
    xdotool windowfocus --sync "$1" 2>/dev/null; sleep 0.3
    xdotool key --clearmodifiers "alt+$2"
}
dirty() { # a change in the notebook's last cell, unsaved
    click_in "$1" 400 "$2"; sleep 0.3
    xdotool type --delay 20 "$3"; sleep 0.5
}

open_notebook() { # work.ipynb in the file list of $tree, once the list has come; prints its id
    for _ in $(seq 20); do
        click_in "$tree" 138 199
        wait_window "$NOTEBOOK" 3 && return 0
    done
    return 1
}

# --- The journey: open a notebook, run a cell, edit with the editor's keys.
notebook_host
if tree=$(wait_window "$TREE" 90); then
    pass "the notebook server's start page shows, $(since "$began") s after the launch"
    screenshot "notebook-tree.png"
    # The server prints its address with its token; the log shows "…" for it.
    check "the server's own token (the run's secret) is masked in the log" wait_log "token=…" 10
    secret=$(server_token "$(server_pid)")
    rules=$(find "$HOME" -name 'ContentRuleList-*' 2>/dev/null | head -n 1)
    check "the engine's kept document rules do not hold the secret ($(basename "${rules:-none}"))" \
        bash -c "[ -n '$rules' ] && [ -n '$secret' ] && ! grep -qF -- '$secret' '$rules'"
    if nb=$(open_notebook); then
        pass "the notebook opens in a window of its own"
        main_at=$(wmctrl -lG | awk -v id="$(printf '0x%08x' "$tree")" '$1 == id {print $3, $4}')
        nb_at=$(wmctrl -lG | awk -v id="$(printf '0x%08x' "$nb")" '$1 == id {print $3, $4}')
        check "not exactly over the main window ($nb_at, main $main_at)" test "$nb_at" != "$main_at"
        wait_log "Kernel started\|KernelRestarter\|Starting buffering" 30
        sleep 2
        click_in "$nb" 400 167 # the cell
        xdotool key --clearmodifiers End; xdotool type --delay 20 " # draft"
        xdotool key --clearmodifiers alt+Left # the editor: to the line's start
        xdotool type --delay 20 "x = 1; "
        xdotool key --clearmodifiers ctrl+shift+minus # the editor: split the cell
        sleep 0.5
        xdotool key --clearmodifiers shift+Return # run the second cell
        # Saved once the kernel has answered: the notebook's own save, again
        # until its file holds the cell's output (a kernel may be slow to start).
        saved() {
            for _ in $(seq 30); do
                xdotool key --clearmodifiers ctrl+s
                for _ in $(seq 20); do cells | grep -q '^print(6\*7) # draft | 42$' && return 0; sleep 0.1; done
            done
            return 1
        }
        check "a cell ran through the kernel and the notebook saved" saved
        saved_cells=$(cells)
        check "Alt+Left reached the editor (line start)" grep -q '^x = 1;' <<< "$saved_cells"
        check "Ctrl+Shift+Minus reached the editor (cell split)" test "$(wc -l <<< "$saved_cells")" -ge 2
        check "none of these keys was the host's" bash -c "! grep -q 'OnBrowserKey' '$LOG'"
        screenshot "notebook-edited.png"

        # --- Unsaved work in the notebook window; the main window closes.
        dirty "$nb" 269 "y = 2"
        wm_close "$tree"
        if box=$(leave_box 20); then
            pass "closing the main window asks the notebook's page first"
            check "naming its window" grep -q "asks before it goes: \"$NOTEBOOK\"" "$LOG"
            screenshot "notebook-leave.png"
            answer "$box" n
            sleep 1
            check "No: the host still runs" kill -0 $HOST
            check "No: the notebook window stays" wait_window "$NOTEBOOK" 5
            check "No: the main window stays" wait_window "$TREE" 5
        else
            fail "closing the main window asks the notebook's page first"
        fi

        # --- Download as .ipynb: the file lands, no window is left.
        click_in "$nb" 74 57; sleep 0.8 # File
        click_in_move() { xdotool mousemove --window "$nb" "$1" "$2"; sleep 0.4; }
        click_in_move 106 335; click_in_move 345 335; click_in_move 345 430 # Download as, Notebook
        xdotool click 1
        if dialog=$(wait_window "Download" 30); then
            xdotool windowfocus --sync "$dialog" 2>/dev/null; sleep 0.5
            xdotool key --clearmodifiers Return
            check "the download lands in the download folder" bash -c "for _ in \$(seq 100); do [ -s '$HOME/Downloads/work.ipynb' ] && exit 0; sleep 0.1; done; exit 1"
            left() { for _ in $(seq 50); do xdotool search --onlyvisible --name '^New window [0-9]*$' > /dev/null || return 0; sleep 0.1; done; return 1; }
            check "and no window is left behind" left
        else
            screenshot "notebook-download-failed.png"
            fail "Download as asks where to save"
        fi

        # --- Yes, while the kernel is busy in a 5-second cell: everything
        # ends cleanly, exit 0.
        dirty "$nb" 269 "import time; time.sleep(5)"
        xdotool key --clearmodifiers shift+Return
        sleep 0.5 # the kernel takes the cell
        wm_close "$tree"
        if box=$(leave_box 20); then
            T0=$(date +%s.%N)
            answer "$box" y
            check "Yes, kernel busy: the host ends within the count-down plus 2 s" wait_exit $HOST 12
            check "Yes, kernel busy: with exit code 0 ($EXIT_CODE, $(since "$T0") s)" test "$EXIT_CODE" = 0
            server_gone() { ! pgrep -f -- "--notebook-dir=$WORK/notebooks" > /dev/null; }
            check "and the server with it" server_gone
            check "the server's own clean-up ran undisturbed" bash -c "grep -q 'the server ended: ' '$LOG' && ! grep -q 'ServerProcess::Kill\|RuntimeError' '$LOG'"
        else
            screenshot "notebook-close-failed.png"
            fail "the second close asks again"
        fi
    else
        screenshot "notebook-open-failed.png"
        fail "the notebook opens in a window of its own"
    fi
else
    screenshot "notebook-start-failed.png"
    fail "the notebook server's start page shows"
fi
kill -9 $HOST 2>/dev/null
pkill -f -- "--notebook-dir=$WORK/notebooks" 2>/dev/null

# --- The notebook's own Quit: exit 0, no message; then closes without work,
# through the window manager, again and again.
notebook_host
if tree=$(wait_window "$TREE" 90); then
    sleep 1
    click_in "$tree" 883 19 # Quit
    check "the notebook's Quit ends the host" wait_exit $HOST 30
    check "with exit code 0 ($EXIT_CODE)" test "$EXIT_CODE" = 0
    check "as the application's own quit" grep -q "the application's own quit" "$LOG"
    check "with no fatal message" bash -c "! grep -q 'the server ended while the application was shown' '$LOG'"
else
    fail "the start page shows for the Quit"
fi
kill -9 $HOST 2>/dev/null
# --- The server killed under typed, unsaved cells: Restart, and the
# notebook's own save writes them.
notebook_host
if tree=$(wait_window "$TREE" 90) && nb=$(open_notebook); then
    wait_log "Kernel started\|KernelRestarter\|Starting buffering" 30
    sleep 2
    dirty "$nb" 167 "w = 'kept'; "
    if restart_killed_server "the notebook server"; then
        sleep 2 # the page reconnects on its own
        # The notebook said it lost its server; its user closes that first.
        key "$nb" Escape; sleep 1
        click_in "$nb" 400 167
        xdotool key --clearmodifiers ctrl+s
        kept() { for _ in $(seq 150); do cells | grep -q "w = 'kept'" && return 0; sleep 0.1; done; return 1; }
        check "killed: the typed cell reaches the .ipynb with the notebook's save" kept
        screenshot "notebook-restarted.png"
    else
        fail "killed: the server's end is said"
    fi
else
    fail "killed: the notebook opens"
fi
kill -TERM $HOST 2>/dev/null; wait_exit $HOST 15
kill -9 $HOST 2>/dev/null
pkill -f -- "--notebook-dir=$WORK/notebooks" 2>/dev/null

for run in 1 2; do
    notebook_host
    if tree=$(wait_window "$TREE" 90); then
        sleep 1
        wm_close "$tree"
        check "run $run: the window manager's close ends the host at the first request" wait_exit $HOST 15
        check "run $run: exit code 0 ($EXIT_CODE)" test "$EXIT_CODE" = 0
    else
        fail "run $run: the start page shows"
    fi
    kill -9 $HOST 2>/dev/null
done
pkill -f -- "--notebook-dir=$WORK/notebooks" 2>/dev/null

# --- The README's recipe as written (with --allow-root as root): the user's
# notebook folder, made when missing, and nothing of the program's folder.
make_program_dir "$WORK/recipe" "<configuration>
<object name=\"StartUrl\" class=\"configuration\">http://127.0.0.1:VELTA_SERVER_PORT/tree?token=VELTA_SERVER_TOKEN</object>
<object name=\"ServerUrl\" class=\"configuration\">http://127.0.0.1:VELTA_SERVER_PORT/api</object>
<object name=\"ServerDirectory\" class=\"configuration\">\${HOME}/Notebooks</object>
<object name=\"ServerStartCommand\" class=\"configuration\">jupyter-notebook --no-browser $root --ip=127.0.0.1 --port=VELTA_SERVER_PORT --port-retries=0 --notebook-dir=VELTA_SERVER_DIRECTORY</object>
<object name=\"ServerEnvironment\" class=\"configuration\">JUPYTER_TOKEN=VELTA_SERVER_TOKEN</object>
<object name=\"PathEnvVar\" class=\"configuration\">/usr/bin:/bin</object>
<object name=\"ServerPort\" class=\"configuration\" baseport=\"18888\"/>
<object name=\"AppDataDirectory\" class=\"configuration\">$WORK/recipe</object>
<object name=\"Logging\" class=\"configuration\" enable=\"true\" file=\"recipe.log\" level=\"message\"/>
</configuration>"
RECIPE_LOG="$WORK/recipe/recipe.log"
( cd / && exec "$WORK/recipe/velta-host" ) > "$WORK/host.out" 2>&1 &
HOST=$!
if wait_window "$TREE" 90 > /dev/null; then
    pid=$(server_pid "$RECIPE_LOG")
    port=$(grep -o 'found port=[0-9]*' "$RECIPE_LOG" | tail -n 1 | cut -d= -f2)
    listing=$(curl -s --noproxy '*' "http://127.0.0.1:$port/api/contents?token=$(server_token "$pid")")
    check "the recipe: the notebook folder is made in the home folder" test -d "$HOME/Notebooks"
    check "the recipe: the server lists it" grep -q '"path": *""' <<< "$listing"
    check "the recipe: and nothing of the program's folder" bash -c "! grep -q 'app.config.xml\|recipe.log' <<< '$listing'"
    kill -TERM $HOST; wait_exit $HOST 20
else
    fail "the recipe: the start page shows"
fi
kill -9 $HOST 2>/dev/null

# --- As root without --allow-root the notebook refuses to start: the box
# says so in the notebook's own words.
if [ -n "$root" ]; then
    sed -i 's/ --allow-root / /' "$WORK/app/app.config.xml"
    notebook_host
    if box=$(wait_window "Fatal error" 90); then
        sleep 0.5
        screenshot notebook-as-root.png
        key "$box" alt+c
        check "as root: the box shows the notebook's own refusal" \
            clipboard_has "Running as root is not recommended. Use --allow-root to bypass."
        check "as root: and why the host gave up" \
            clipboard_has "Reason: The server ended with exit code 1 while it was starting."
        press_return "$box"
        wait_exit $HOST 15
        check "as root: exit code 3 ($EXIT_CODE)" test "$EXIT_CODE" = 3
    else
        fail "as root without --allow-root: the fatal box shows"
    fi
    kill -9 $HOST 2>/dev/null
    pkill -f -- "--notebook-dir=$WORK/notebooks" 2>/dev/null
fi
finish
