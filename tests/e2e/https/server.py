"""An application server that speaks https alone, with the certificate it makes
at its first start (as file synchronisers and notebook servers do). It keeps
the server contract: the port and folder as arguments, the host's secret in
its cookie, GET /shutdown ends it. Every request is recorded with whether it
carried the secret."""
import http.server
import os
import ssl
import subprocess
import sys
import threading

port, folder = int(sys.argv[1]), sys.argv[2]
cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
if not os.path.exists(cert):
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                    "-out", cert, "-days", "2", "-subj", "/CN=velta-test",
                    "-addext", "subjectAltName=DNS:velta-test"], check=True, capture_output=True)
token = os.environ.get("VELTA_SERVER_TOKEN", "")
record = open(os.path.join(folder, "requests.log"), "a")
PAGE = b"""<!DOCTYPE html><html><head><title>Secure App</title></head><body>
<h1>Secure App</h1><p>Press b for the other server.</p>
<script>document.addEventListener('keydown', function (e) {
  if (e.key === 'b') location = 'https://127.0.0.1:' + location.search.slice(1) + '/'; });</script>
</body></html>"""


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        carried = bool(token) and ("VELTA_SERVER_TOKEN=" + token) in self.headers.get("Cookie", "")
        record.write(self.path + (" secret\n" if carried else " none\n"))
        record.flush()
        if token and not carried:
            self.send_response(401)
            self.end_headers()
            return
        body = b"ok" if self.path != "/" and not self.path.startswith("/?") else PAGE
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        if self.path == "/shutdown":
            threading.Thread(target=server.shutdown).start()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print("serving https on", port, flush=True)
server.serve_forever()
