#!/bin/bash
# A server that speaks https alone, with the certificate it makes at its first
# start: shown where ServerCertificate names it; refused, with the presented
# certificate's fingerprint, without it and with another one, before any
# request (its secret least of all) reaches it. Then the real file
# synchroniser's web GUI over https, with the certificate it generates.
. "$(dirname "$0")/lib.sh"
KEY='class="configuration"'

start_wm
recording_browser
mkdir -p "$WORK/srv"
cp "$HERE/https/server.py" "$WORK/srv/"
# Another https server on the application's host, with a certificate of its own.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$WORK/other-key.pem" -out "$WORK/other.pem" \
    -days 2 -subj /CN=other -addext subjectAltName=IP:127.0.0.1 > /dev/null 2>&1
fingerprint() { openssl x509 -in "$1" -noout -fingerprint -sha256 | cut -d= -f2; }
other_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -c '
import http.server, ssl, sys
s = http.server.HTTPServer(("127.0.0.1", int(sys.argv[1])), http.server.SimpleHTTPRequestHandler)
c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(sys.argv[2], sys.argv[3])
s.socket = c.wrap_socket(s.socket, server_side=True); s.serve_forever()' "$other_port" "$WORK/other.pem" "$WORK/other-key.pem" > /dev/null 2>&1 &

app() { # app DIR LANGUAGE [ServerCertificate line]
    make_program_dir "$1" "<config>
  <object name=\"ServerDirectory\" $KEY>$WORK/srv</object>
  <object name=\"ServerStartCommand\" $KEY>python3 -u $WORK/srv/server.py VELTA_SERVER_PORT VELTA_SERVER_DIRECTORY</object>
  <object name=\"ServerUrl\" $KEY>https://127.0.0.1:VELTA_SERVER_PORT/status</object>
  <object name=\"StartUrl\" $KEY timeout=\"30\">https://127.0.0.1:VELTA_SERVER_PORT/?$other_port</object>
  <object name=\"AppCommandShutdown\" $KEY>https://127.0.0.1:VELTA_SERVER_PORT/shutdown</object>
  <object name=\"ServerPort\" $KEY baseport=\"34470\"/>
  <object name=\"UILanguage\" $KEY>$2</object>
  <object name=\"AppDataDirectory\" $KEY>$1/data</object>
  <object name=\"Logging\" $KEY enable=\"true\" file=\"app.log\" level=\"message\"/>
  ${3:-}
</config>"
    LOG="$1/data/app.log"
}

# Named: the certificate the server writes at its first start.
app "$WORK/pinned" en "<object name=\"ServerCertificate\" $KEY>cert.pem</object>"
( cd / && exec "$WORK/pinned/velta-host" ) > "$WORK/host.out" 2>&1 &
HOST=$!
if win=$(wait_window "Secure App" 60); then
    pass "the https server's page shows with the certificate it made at its first start"
    check "its status checks carried the secret" grep -q "^/status secret" "$WORK/srv/requests.log"
    check "and so did the page's request" grep -q "^/?$other_port secret" "$WORK/srv/requests.log"
    check "the log waited for the certificate file, not for a time limit" \
        bash -c "! grep -q 'Reason:' '$LOG'"
    # The application's page leads to its host's other server, whose
    # certificate is another one: the host's failure page says why.
    key "$win" b
    if wait_title "$win" "The connection is not safe" 20; then
        pass "a page with another certificate on the application's host: the failure page"
        check "which names the certificate's fingerprint" \
            grep -qF "The server's certificate is not the one the configuration names (SHA-256 $(fingerprint "$WORK/other.pem"))" "$LOG"
    else
        screenshot https-other.png
        fail "a page with another certificate on the application's host: the failure page"
    fi
    wm_close "$win"
    check "the quit ends the host" wait_exit $HOST 30
    check "through the server's own shutdown command" grep -q "^/shutdown secret" "$WORK/srv/requests.log"
    check "exit code 0 ($EXIT_CODE)" test "$EXIT_CODE" = 0
else
    screenshot https-pinned.png
    fail "the https server's page shows with the certificate it made at its first start"
    kill -9 $HOST 2>/dev/null
fi
server_fp=$(fingerprint "$WORK/srv/cert.pem")

# refused NAME LANGUAGE CAPTION TEXT [ServerCertificate line]
refused() {
    local dir="$WORK/$1"
    app "$dir" "$2" "${5:-}"
    : > "$WORK/srv/requests.log"
    local begin; begin=$(date +%s.%N)
    ( cd / && exec "$dir/velta-host" ) > "$WORK/host-$1.out" 2>&1 &
    local pid=$!
    if box=$(wait_window "$3" 60); then
        pass "$1: the start ends with a fatal box, in $(since "$begin") s"
        check "$1: its reason says so in words, with the fingerprint" \
            grep -qF "$4 (SHA-256 $server_fp)" "$LOG"
        check "$1: no request reached the server" test ! -s "$WORK/srv/requests.log"
        press_return "$box"
        wait_exit "$pid" 30
        check "$1: exit code 3 ($EXIT_CODE)" test "$EXIT_CODE" = 3
    else
        screenshot "https-$1.png"
        fail "$1: the start ends with a fatal box"
        kill -9 "$pid" 2>/dev/null
    fi
    pkill -f "$WORK/srv/server.py" 2>/dev/null
}
refused none en "Fatal error" \
    "The server presents a certificate that the configuration does not name (ServerCertificate) and the system does not trust"
refused another en "Fatal error" "The server's certificate is not the one the configuration names" \
    "<object name=\"ServerCertificate\" $KEY>$WORK/other.pem</object>"
refused anderes de "Fehler" "Das Zertifikat des Servers ist nicht das, welches die Konfiguration nennt" \
    "<object name=\"ServerCertificate\" $KEY>$WORK/other.pem</object>"

# The file synchroniser's web GUI, over https with the certificate it makes.
if command -v syncthing > /dev/null; then
    sync="$WORK/sync"
    mkdir -p "$sync/home"
    # Its own configuration, then loopback alone: no discovery, relays, port
    # mapping or reports; its GUI over https.
    syncthing generate --home="$sync/home" --no-default-folder > "$WORK/sync-generate.out" 2>&1
    sed -i -e 's#<gui enabled="true" tls="false"#<gui enabled="true" tls="true"#' \
        -e 's#<\(globalAnnounceEnabled\|localAnnounceEnabled\|relaysEnabled\|natEnabled\|crashReportingEnabled\|startBrowser\)>true<#<\1>false<#' \
        -e 's#<listenAddress>default</listenAddress>#<listenAddress>tcp://127.0.0.1:0</listenAddress>#' \
        -e 's#<urAccepted>[-0-9]*</urAccepted>#<urAccepted>-1</urAccepted>#' \
        -e 's#<autoUpgradeIntervalH>[0-9]*<#<autoUpgradeIntervalH>0<#' "$sync/home/config.xml"
    make_program_dir "$sync" "<config>
  <object name=\"ServerDirectory\" $KEY>$sync/home</object>
  <object name=\"ServerStartCommand\" $KEY>syncthing serve --no-browser --no-restart --no-upgrade --home=VELTA_SERVER_DIRECTORY --gui-address=https://127.0.0.1:VELTA_SERVER_PORT</object>
  <object name=\"ServerEnvironment\" $KEY>STNODEFAULTFOLDER=1
STNOUPGRADE=1</object>
  <object name=\"ServerCertificate\" $KEY>https-cert.pem</object>
  <object name=\"ServerUrl\" $KEY>https://127.0.0.1:VELTA_SERVER_PORT/</object>
  <object name=\"StartUrl\" $KEY timeout=\"60\">https://127.0.0.1:VELTA_SERVER_PORT/</object>
  <object name=\"ServerPort\" $KEY baseport=\"34870\"/>
  <object name=\"AppDataDirectory\" $KEY>$sync/data</object>
  <object name=\"Logging\" $KEY enable=\"true\" file=\"app.log\" level=\"message\"/>
</config>"
    LOG="$sync/data/app.log"
    ( cd / && exec "$sync/velta-host" ) > "$WORK/host-sync.out" 2>&1 &
    HOST=$!
    if win=$(wait_window ".+ \| Syncthing" 90); then
        pass "the file synchroniser's GUI shows over https ($(xdotool getwindowname "$win"))"
        check "with the certificate it made at its first start" test -s "$sync/home/https-cert.pem"
        sleep 3
        screenshot https-syncthing.png
        wm_close "$win"
        check "the quit ends the synchroniser and the host" wait_exit $HOST 60
        gone() { ! pgrep -f "syncthing serve.*--home=$sync/home" > /dev/null; }
        check "no synchroniser is left" gone
    else
        screenshot https-syncthing.png
        fail "the file synchroniser's GUI shows over https"
        kill -9 $HOST 2>/dev/null
    fi
else
    fail "syncthing is installed (scripts/install-deps.sh)"
fi
finish
