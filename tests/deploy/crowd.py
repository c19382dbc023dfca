#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
"""Loads for the deploy tests, on loopback.

crowd.py storm URL CLIENTS LIKES FIRST LAST
    CLIENTS keep-alive clients, each from its own address 127.0.1.N, each sending LIKES likes of
    pictures drawn from FIRST..LAST; prints "ID COUNT" for every acknowledged like count per picture
    and "refused N" for the others.
crowd.py slowloris HOST PORT SOCKETS SECONDS
    SOCKETS connections from 127.0.0.1 that send a request head a byte at a time and reconnect at
    once when closed, for SECONDS.
"""
import http.client
import random
import socket
import sys
import threading
import time


def storm(url, clients, likes, first, last):
    host_port = url.split("//", 1)[1].split("/", 1)[0]
    host, port = host_port.rsplit(":", 1)
    acknowledged = {}
    refused = [0]
    lock = threading.Lock()

    def client(n):
        rng = random.Random(n)
        connection = http.client.HTTPConnection(host, int(port), timeout=30,
                                                source_address=(f"127.0.1.{n + 1}", 0))
        for _ in range(likes):
            picture = rng.randint(first, last)
            try:
                connection.request("POST", "/Sorgular/BegenArt.php", f"ID={picture}&taploadi=Lumorafull",
                                   {"Content-Type": "application/x-www-form-urlencoded"})
                answer = connection.getresponse()
                body = answer.read()
                ok = answer.status == 200 and body.endswith(b";")
            except (OSError, http.client.HTTPException):
                ok = False
                connection.close()
            with lock:
                if ok:
                    acknowledged[picture] = acknowledged.get(picture, 0) + 1
                else:
                    refused[0] += 1

    threads = [threading.Thread(target=client, args=(n,)) for n in range(clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for picture in sorted(acknowledged):
        print(picture, acknowledged[picture])
    print("refused", refused[0])


def slowloris(host, port, sockets, seconds):
    def opened():
        s = socket.socket()
        s.setblocking(False)
        try:
            s.connect_ex((host, port))
        except OSError:
            pass
        return [s, 0]

    held = [opened() for _ in range(sockets)]
    head = b"GET /probe HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"y" * 4000
    end = time.time() + seconds
    rounds = 0
    while time.time() < end:
        for entry in held:
            s, sent = entry
            try:
                if sent < len(head):
                    s.send(head[sent:sent + 1])
                    entry[1] += 1
                else:
                    s.send(b"y")
            except (BlockingIOError, InterruptedError):
                pass
            except OSError:
                s.close()
                entry[0], entry[1] = opened()
        rounds += 1
        if rounds == 2:
            print("ready", flush=True)  # every socket opened and trickling
        time.sleep(0.2)
    for s, _ in held:
        s.close()


if __name__ == "__main__":
    if sys.argv[1] == "storm":
        storm(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]))
    else:
        slowloris(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]))
