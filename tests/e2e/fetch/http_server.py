#!/usr/bin/python3
"""An HTTP server on 127.0.0.1 for the fetcher's tests.

Serves --root on a free port (or --port), written to --port-file once it listens, with
ETag, Last-Modified, HEAD and single "bytes=N-" ranges (honouring If-Range).
--rate limits each reply body to that many bytes a second. --reply makes
every GET misbehave in one way (see REPLIES); HEAD stays honest, as a
server's often does, but for "no-head". Each request is logged to --log as "METHOD PATH
RANGE". --tls-cert and --tls-key serve HTTPS with that certificate instead.
It stops by itself after --lifetime seconds.
"""
import argparse
import email.utils
import http.server
import os
import ssl
import threading
import time
import urllib.parse

REPLIES = {
    # 206 replies that do not continue the file where asked.
    "range-elsewhere", "range-unsatisfied", "range-other-total", "range-length-mismatch",
    "range-to-whole-request",
    # Statuses that bring no file.
    "204", "300", "302-no-location", "304",
    # Failures: permanent ones and a passing one.
    "403", "404", "410", "503",
    # A redirect to plain HTTP (a mirror dropping encryption): to the same
    # path below --redirect-to.
    "redirect-to-http",
    # HEAD refused (405); GET as usual.
    "no-head",
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--rate", type=int, default=0)
    parser.add_argument("--reply", choices=sorted(REPLIES))
    parser.add_argument("--lifetime", type=float, default=120)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--redirect-to", default="http://127.0.0.1:9")
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    log_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *a):
            pass

        def log(self):
            with log_lock, open(args.log, "a") as f:
                f.write("%s %s %s\n" % (self.command, self.path, self.headers.get("Range", "-")))

        def file(self):
            path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
            full = os.path.normpath(os.path.join(root, path.lstrip("/")))
            if not full.startswith(root) or not os.path.isfile(full):
                return None, None
            return full, os.stat(full)

        def status(self, code, length=0, extra=()):
            self.send_response(code)
            for k, v in extra:
                self.send_header(k, v)
            self.send_header("Content-Length", str(length))
            self.end_headers()

        def body(self, data):
            if self.command == "HEAD":
                return
            step = 4096
            for at in range(0, len(data), step):
                self.wfile.write(data[at:at + step])
                if args.rate > 0:
                    time.sleep(step / args.rate)

        def do_HEAD(self):
            self.do_GET()

        def do_GET(self):
            self.log()
            reply = args.reply if self.command == "GET" or args.reply in ("403", "404", "410", "503") else None
            full, st = self.file()
            if self.command == "HEAD" and args.reply == "no-head":
                return self.status(405)
            if reply in ("403", "404", "410", "503"):
                return self.status(int(reply))
            if full is None:
                return self.status(404)
            with open(full, "rb") as f:
                data = f.read()
            size = len(data)
            etag = '"%x-%x"' % (st.st_mtime_ns, size)
            modified = email.utils.formatdate(st.st_mtime, usegmt=True)
            tags = [("ETag", etag), ("Last-Modified", modified)]
            if reply in ("204", "304"):
                return self.status(int(reply), 0, tags)
            if reply == "300":
                text = b"<p>choose a mirror</p>"
                self.status(300, len(text), [("Content-Type", "text/html")])
                return self.body(text)
            if reply == "302-no-location":
                text = b"moved, somewhere"
                self.status(302, len(text))
                return self.body(text)
            if reply == "redirect-to-http":
                return self.status(302, 0, [("Location", args.redirect_to + self.path)])
            start = None
            asked = self.headers.get("Range", "")
            if asked.startswith("bytes=") and asked.endswith("-"):
                if_range = self.headers.get("If-Range")
                if if_range is None or if_range in (etag, modified):
                    start = int(asked[6:-1])
            if reply == "range-to-whole-request" and start is None:
                start = 0
            if start is None:
                self.status(200, size, tags)
                return self.body(data)
            if start >= size:
                return self.status(416, 0, [("Content-Range", "bytes */%d" % size)])
            first, last, total, length = start, size - 1, size, size - start
            if reply == "range-elsewhere":
                first = max(0, start - 1000)
                length = last - first + 1
            elif reply == "range-unsatisfied":
                return self.status(206, 0, tags + [("Content-Range", "bytes */%d" % size)])
            elif reply == "range-other-total":
                # The rest of a longer version of the file.
                data = data + bytes(100000)
                total, last = size + 100000, size + 100000 - 1
                length = last - first + 1
            elif reply == "range-length-mismatch":
                length = length - 100
            self.status(206, length, tags + [("Content-Range", "bytes %d-%d/%d" % (first, last, total))])
            self.body(data[first:first + length])

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    port = server.server_address[1]
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(port))
    os.rename(tmp, args.port_file)
    timer = threading.Timer(args.lifetime, lambda: os._exit(0))
    timer.daemon = True
    timer.start()
    server.serve_forever()


if __name__ == "__main__":
    main()
