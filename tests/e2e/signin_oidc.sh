#!/bin/bash
# Company sign-in: a real OpenID provider (oidc-provider) on another loopback
# address and an application that signs in with a real client library
# (openid-client). With SignInOrigins the code flow with PKCE runs in the
# application's window; the provider never sees the server's secret, cannot
# command the host, and its links elsewhere go to the desktop's browser.
# Without the key the provider goes to the desktop's browser, as any site.
. "$(dirname "$0")/lib.sh"
KEY='class="configuration"'

if ! OIDC=$("$TOP/scripts/install-apps.sh" oidc) || ! command -v node > /dev/null; then
    fail "the provider and the client library (scripts/install-apps.sh oidc) are installed"
    finish
    exit 1
fi
start_wm
recording_browser
mkdir -p "$WORK/oidc"
cp "$HERE/signin/provider.mjs" "$HERE/signin/app.cjs" "$WORK/oidc/"
ln -s "$OIDC/node_modules" "$WORK/oidc/node_modules"
free_port() { python3 -c 'import socket,sys; s=socket.socket(); s.bind((sys.argv[1], 0)); print(s.getsockname()[1])' "$1"; }
pport=$(free_port 127.0.0.2)
elsewhere="http://127.0.0.3:$(free_port 127.0.0.3)/elsewhere"
node "$WORK/oidc/provider.mjs" "$pport" "$WORK/provider.log" "$elsewhere" > "$WORK/provider.out" 2>&1 &
up() { for _ in $(seq 150); do curl -s -o /dev/null "http://127.0.0.2:$pport/.well-known/openid-configuration" && return 0; sleep 0.2; done; return 1; }
check "the provider answers on 127.0.0.2" up

app() { # app DIR [SignInOrigins line]
    make_program_dir "$1" "<config>
  <object name=\"ServerDirectory\" $KEY>$WORK/oidc</object>
  <object name=\"ServerStartCommand\" $KEY>node $WORK/oidc/app.cjs VELTA_SERVER_PORT http://127.0.0.2:$pport</object>
  <object name=\"ServerUrl\" $KEY>http://127.0.0.1:VELTA_SERVER_PORT/status</object>
  <object name=\"StartUrl\" $KEY timeout=\"30\">http://127.0.0.1:VELTA_SERVER_PORT/</object>
  <object name=\"AppCommandShutdown\" $KEY>http://127.0.0.1:VELTA_SERVER_PORT/shutdown</object>
  <object name=\"CommandPrefix\" $KEY>velta:</object>
  <object name=\"ServerPort\" $KEY baseport=\"35470\"/>
  <object name=\"AppDataDirectory\" $KEY>$1/data</object>
  <object name=\"BrowserDataDirectory\" $KEY>$1/browser</object>
  <object name=\"Logging\" $KEY enable=\"true\" file=\"app.log\" level=\"message\"/>
  ${2:-}
</config>"
    LOG="$1/data/app.log"
}
run() { ( cd / && exec "$1/velta-host" ) > "$WORK/host.out" 2>&1 & HOST=$!; }

# Without the key: the provider is any other site.
app "$WORK/plain"
run "$WORK/plain"
if win=$(wait_window "Welcome" 60); then
    key "$win" l
    handed() { for _ in $(seq 100); do grep -q "^http://127.0.0.2:$pport/auth?" "$WORK/opened.txt" && return 0; sleep 0.1; done; return 1; }
    check "without SignInOrigins the provider goes to the desktop's browser" handed
    check "and the window stays" wait_title "$win" "Welcome" 3
    wm_close "$win"
    wait_exit $HOST 30
else
    fail "the application shows"
    kill -9 $HOST 2>/dev/null
fi

: > "$WORK/opened.txt"
app "$WORK/signin" "<object name=\"SignInOrigins\" $KEY>
    http://127.0.0.2:$pport
  </object>"
run "$WORK/signin"
if win=$(wait_window "Welcome" 60); then
    token=$(server_token "$(pgrep -f "node $WORK/oidc/app.cjs" | head -n 1)")
    check "the log names the sign-in origin" grep -q "sign-ins through http://127.0.0.2:$pport stay in the window" "$LOG"
    key "$win" l
    if wait_title "$win" "Sign in" 20; then
        pass "with SignInOrigins the provider's sign-in page shows in the window"
        key "$win" c
        refused() { for _ in $(seq 100); do grep -q "refused velta:quit: a command from a sign-in page" "$LOG" && return 0; sleep 0.1; done; return 1; }
        check "a command on the provider's page is refused and logged" refused
        check "and the host runs on" kill -0 $HOST
        key "$win" x
        out() { for _ in $(seq 100); do grep -qxF "$elsewhere" "$WORK/opened.txt" && return 0; sleep 0.1; done; return 1; }
        check "its link to an unlisted origin goes to the desktop's browser" out
        key "$win" s
        if wait_title "$win" "Hello Ada Lovelace" 30; then
            pass "the code flow runs in the window: the application greets the signed-in user"
        else
            screenshot signin-flow.png
            fail "the code flow runs in the window: the application greets the signed-in user"
        fi
        check "with PKCE" grep -q "GET /auth?.*code_challenge_method=S256" "$WORK/provider.log"
        check "the provider received its own form post" grep -q "^POST /interaction/" "$WORK/provider.log"
        check "the desktop's browser received nothing of the sign-in" bash -c "! grep -q '127.0.0.2' '$WORK/opened.txt'"
        check "the provider never received the server's secret" \
            bash -c "[ -n '$token' ] && ! grep -qF -- '$token' '$WORK/provider.log' && ! grep -q VELTA_SERVER_TOKEN '$WORK/provider.log'"
    else
        screenshot signin-page.png
        fail "with SignInOrigins the provider's sign-in page shows in the window"
    fi
    wm_close "$win"
    check "the quit ends the host" wait_exit $HOST 30
    # The cookie store is SQLite; its rows hold the host as text.
    check "the provider's session is kept in the application's browser data" \
        grep -qa "127.0.0.2" "$WORK/signin/browser/default/webkit/cookies.sqlite"
else
    fail "the application shows"
    kill -9 $HOST 2>/dev/null
fi
finish
