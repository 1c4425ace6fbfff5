# Serves this folder on 127.0.0.1 (or the given loopback address) at the given
# port; report.bin as a download.
import http.server, json, os, sys
os.chdir(os.path.dirname(os.path.abspath(__file__)))
class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        if self.path.startswith('/report.bin'):
            self.send_header('Content-Disposition', 'attachment; filename="report.bin"')
        super().end_headers()
    def do_GET(self):
        # A slow download: ?kb=N kilobytes, one every tenth of a second.
        if self.path.startswith('/slow.bin'):
            import time, urllib.parse
            query = urllib.parse.parse_qs(urllib.parse.urlparse(self.path).query)
            kb = int(query.get('kb', ['50'])[0])
            name = query.get('name', ['big-report.bin'])[0]
            self.send_response(200)
            self.send_header('Content-Type', 'application/octet-stream')
            self.send_header('Content-Length', str(kb * 1024))
            self.send_header('Content-Disposition', 'attachment; filename="%s"' % name)
            self.end_headers()
            try:
                for i in range(kb):
                    self.wfile.write(bytes([65 + i % 26]) * 1024)
                    self.wfile.flush()
                    time.sleep(0.1)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        # The languages the page is told, and the header its request carried.
        if self.path.startswith('/languages'):
            header = json.dumps(self.headers.get('Accept-Language', '-'))
            body = ('<!DOCTYPE html><meta charset="utf-8"><title>languages</title><script>'
                    'document.title = "lang " + navigator.language + " | " + '
                    'navigator.languages.join(",") + " | " + %s;</script>' % header).encode()
            self.send_response(200)
            self.send_header('Content-Type', 'text/html; charset=utf-8')
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()
    def log_message(self, *args):
        pass
address = sys.argv[2] if len(sys.argv) > 2 else '127.0.0.1'
http.server.ThreadingHTTPServer((address, int(sys.argv[1])), Handler).serve_forever()
