"""Serves a folder on 127.0.0.1 as a real host serves the site: the types
browsers insist on (WebAssembly, the manifest), compressed when the browser
takes it, and cache headers that let a new build in at once.

    python3 tools/web_serve.py FOLDER PORT
"""
import functools
import gzip
import http.server
import os
import re
import sys

# Files that are worth compressing (the picture and the PDF are already).
COMPRESSED = {".html", ".js", ".wasm", ".webmanifest", ".json", ".css", ".txt"}
# The wasm is named by its bytes: it never changes under its name.
IMMUTABLE = re.compile(r"^/mordavel-[0-9a-f]+\.wasm$")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}

    def cache_control(self):
        path = self.path.split("?", 1)[0]
        if IMMUTABLE.match(path):
            return "public, max-age=31536000, immutable"
        # The page, the worker and the manifest are asked again every time:
        # they say which build is current.
        if path.endswith((".html", "/", ".js", ".webmanifest")):
            return "no-cache"
        return "public, max-age=86400"

    def end_headers(self):
        self.send_header("Cache-Control", self.cache_control())
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().send_head()  # the redirect to the folder
            path = os.path.join(path, "index.html")
        wants = "gzip" in self.headers.get("Accept-Encoding", "")
        if not wants or os.path.splitext(path)[1] not in COMPRESSED or not os.path.isfile(path):
            return super().send_head()
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), 6, mtime=0)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return _Body(body)


class _Body:
    """What send_head hands to do_GET: the compressed bytes, read once."""

    def __init__(self, body):
        self.body = body

    def read(self, *_):
        body, self.body = self.body, b""
        return body

    def close(self):
        pass


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
