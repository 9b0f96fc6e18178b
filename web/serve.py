"""Serves the built page (scripts/web serve): the files of one folder, each sent gzipped when the
browser takes that and the build left a .gz beside it, with the types the page needs
(application/wasm for streaming compilation). Binds 127.0.0.1 unless told otherwise."""
import argparse
import functools
import http.server
import os
import socket


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json", ".data": "application/octet-stream"}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        packed = path + ".gz"
        if (os.path.isfile(packed) and "gzip" in self.headers.get("Accept-Encoding", "") and
                os.path.getmtime(packed) >= os.path.getmtime(path)):
            f = open(packed, "rb")
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.end_headers()
            return f
        return super().send_head()

    def end_headers(self):
        # Every build replaces the files; the service worker decides what is kept offline.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass  # quiet; the browser's own tools show the requests


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args()
    handler = functools.partial(PageHandler, directory=args.folder)
    server = http.server.ThreadingHTTPServer((args.bind, args.port), handler)
    print(f"serving {args.folder} on http://{args.bind}:{server.server_address[1]}/ (Ctrl+C stops)")
    if args.bind == "0.0.0.0":
        try:
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
                s.connect(("192.0.2.1", 9))  # no packet is sent; this only picks the LAN address
                print(f"on a phone on the same network: http://{s.getsockname()[0]}:{args.port}/")
        except OSError:
            pass
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


main()
