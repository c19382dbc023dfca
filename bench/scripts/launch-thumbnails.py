#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
"""Launch to the first screen of thumbnails, at 1,000, 10,000 and 100,000 pictures.

Starts `lumora` (headless) against a `lumora-server` on 127.0.0.1 and measures the time from the
start of the process to the request of the 8th thumbnail (the tiles a first screen of the portrait
grid asks for at once; the 9th, cut by the screen's edge, follows later and is printed too), beside
a plain fetch of the same bytes straight from the server (the catalog and those thumbnails, one
after the other over one connection, compressed where the server compresses). A small recording
proxy between the app and the server sees the app's requests (it passes the app's request headers
on and the reply through as it comes, so the app gets what the server would send it); what it costs
falls on the app's side. Each size is also shown against the 1,000-picture launch: a launch that
does not grow with the catalog has a ratio near 1.

The collections are made fast: 120 pictures drawn by `lumora-server seed`, then rows copied under
new identifiers and the pictures hard-linked to the new names.

    bench/scripts/launch-thumbnails.py [BUILD] [--runs N]
"""
import http.client
import http.server
import os
import re
import shutil
import socketserver
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time

BUILD = next((a for a in sys.argv[1:] if not a.startswith("--") and not a.isdigit()), "build")
RUNS = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 5
FIRST_SCREEN = 8
SEEDED = 120


def make_collection(folder, pictures):
    root, db = os.path.join(folder, "root"), os.path.join(folder, "lumora.sqlite")
    subprocess.run([os.path.join(BUILD, "lumora-server"), "seed", "--root", root, "--db", db, "--pictures", str(SEEDED)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with sqlite3.connect(db) as con:
        rows = con.execute("SELECT set_key, id, likes, key_a, key_b, key_c FROM pictures").fetchall()
        extra = [(s, new, likes, a, b, c) for (s, old, likes, a, b, c) in rows
                 for new in range(old + SEEDED, pictures + 1, SEEDED)]
        con.executemany("INSERT INTO pictures (set_key, id, likes, key_a, key_b, key_c) VALUES (?, ?, ?, ?, ?, ?)", extra)
    photos = os.path.join(root, "WallpaperPhotos", "LumoraPhotos")
    for sub in os.listdir(photos):
        folder_path = os.path.join(photos, sub)
        for name in os.listdir(folder_path):
            m = re.fullmatch(r"(.*) \((\d+)\)\.jpg", name)
            if not m:
                continue
            for new in range(int(m.group(2)) + SEEDED, pictures + 1, SEEDED):
                os.link(os.path.join(folder_path, name), os.path.join(folder_path, f"{m.group(1)} ({new}).jpg"))
    return root, db


class Recorder:
    def __init__(self):
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        with self.lock:
            self.thumbnails = []
            self.catalog = None

    def saw(self, path):
        with self.lock:
            if os.environ.get("LAUNCH_TRACE"):
                print(f"  {time.monotonic():.3f} {path}", file=sys.stderr)
            if path.endswith(".json") and self.catalog is None:
                self.catalog = path
            if "Small" in path:
                self.thumbnails.append((time.monotonic(), path))


def start_proxy(upstream_port, recorder):
    class Proxy(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        disable_nagle_algorithm = True
        wbufsize = 1 << 16

        def do_GET(self):
            recorder.saw(self.path)
            con = http.client.HTTPConnection("127.0.0.1", upstream_port)
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else None
            passed = {k: v for k, v in self.headers.items() if k.lower() not in ("host", "connection")}
            con.request(self.command, self.path, body=body, headers=passed)
            reply = con.getresponse()
            self.send_response(reply.status)
            for k, v in reply.getheaders():
                if k.lower() not in ("connection", "transfer-encoding"):
                    self.send_header(k, v)
            if reply.getheader("Content-Length") is None:
                body = reply.read()
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
            else:
                self.end_headers()
                while chunk := reply.read(1 << 16):
                    self.wfile.write(chunk)
            con.close()

        do_POST = do_GET

        def log_message(self, *args):
            pass

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True
        # The app opens a connection for each tile of the first screen at once (nine or more). With
        # socketserver's default queue of 5 the kernel drops the connections past it, and each one
        # dropped is retried by the app's side after TCP's first retransmission timeout: a tile then
        # looks asked for a second late. The server itself listens with the system's maximum.
        request_queue_size = 128

        def handle_error(self, request, client_address):
            pass  # the app going away mid-request is expected here

    server = Server(("127.0.0.1", 0), Proxy)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_server(root, db):
    log = tempfile.NamedTemporaryFile("w+", delete=False)
    proc = subprocess.Popen([os.path.join(BUILD, "lumora-server"), "--listen", "127.0.0.1:0", "--root", root, "--db", db],
                            stdout=log, stderr=log)
    for _ in range(150):
        log.seek(0)
        m = re.search(r"listening on 127\.0\.0\.1 port (\d+)", log.read())
        if m:
            return proc, int(m.group(1))
        time.sleep(0.1)
    raise SystemExit("launch-thumbnails: the server did not start")


def app_launch(port, recorder, work):
    recorder.reset()
    data = tempfile.mkdtemp(dir=work)
    began = time.monotonic()
    if os.environ.get("LAUNCH_TRACE"):
        print(f"  {began:.3f} launch", file=sys.stderr)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    app = subprocess.Popen([os.path.join(BUILD, "lumora"), "--headless", "--server", f"http://127.0.0.1:{port}/",
                            "--probe", f"http://127.0.0.1:{port}/probe", "--data-dir", os.path.join(data, "d"),
                            "--cache-dir", os.path.join(data, "c"), "--quit-after", "60"]
                           + os.environ.get("LAUNCH_APP_ARGS", "").split(),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    seconds = ninth = None
    while time.monotonic() - began < 60:
        with recorder.lock:
            if len(recorder.thumbnails) >= FIRST_SCREEN + 1:
                seconds = recorder.thumbnails[FIRST_SCREEN - 1][0] - began
                ninth = recorder.thumbnails[FIRST_SCREEN][0] - began
                break
        if app.poll() is not None:
            break
        time.sleep(0.002)
    app.terminate()
    app.wait()
    shutil.rmtree(data, ignore_errors=True)
    with recorder.lock:
        return seconds, ninth, recorder.catalog, [p for _, p in recorder.thumbnails[:FIRST_SCREEN]]


def plain_fetch(port, paths):
    began = time.monotonic()
    con = http.client.HTTPConnection("127.0.0.1", port)
    for path in paths:
        con.request("GET", path, headers={"Accept-Encoding": "gzip"})
        con.getresponse().read()
    con.close()
    return time.monotonic() - began


def main():
    work = tempfile.mkdtemp(prefix="lumora-launch-")
    try:
        print(f"Launch to the first {FIRST_SCREEN} thumbnails requested (headless), s (median of {RUNS})")
        print(f"{'pictures':>10} {'ours':>10} {'against 1k':>11} {'plain fetch':>12} {'ratio':>8} {'9th tile':>10}")
        base = None
        for pictures in (1000, 10000, 100000):
            folder = os.path.join(work, str(pictures))
            os.makedirs(folder)
            root, db = make_collection(folder, pictures)
            server, port = start_server(root, db)
            recorder = Recorder()
            proxy = start_proxy(port, recorder)
            try:
                ours, plain, ninths = [], [], []
                for _ in range(RUNS):
                    seconds, ninth, catalog, thumbnails = app_launch(proxy.server_address[1], recorder, work)
                    if seconds is None or catalog is None:
                        raise SystemExit(f"launch-thumbnails: no first screen of thumbnails at {pictures} pictures")
                    ours.append(seconds)
                    ninths.append(ninth)
                    plain.append(plain_fetch(port, [catalog] + thumbnails))
                o, p = statistics.median(ours), statistics.median(plain)
                base = base or o
                print(f"{pictures:>10} {o:>10.3f} {o / base:>10.2f}x {p:>12.3f} {o / p:>7.1f}x "
                      f"{statistics.median(ninths):>10.3f}")
            finally:
                proxy.shutdown()
                server.terminate()
                server.wait()
            shutil.rmtree(folder, ignore_errors=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
