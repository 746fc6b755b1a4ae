#!/usr/bin/env python3
"""A local HTTPS server for the holiday download tests.

Listens on 127.0.0.1 only, on ports the system chooses, and prints
"<https port> <mute port>" on one line once both are listening.

  /file/NAME          200 with the bytes of ROOT/NAME
  /status/CODE        that status with a short error page
  /redirect/N/NAME    N redirects in a row, then /file/NAME
  /stall/NAME         200 announcing more bytes than ROOT/NAME holds, then the
                      bytes of ROOT/NAME; prints "stalled" and waits until the
                      client closes the connection
  /endless            200 with a body that never ends
  /short/NAME         200 announcing more bytes than ROOT/NAME holds, then the
                      bytes of ROOT/NAME and the connection closed
  /silent             reads the request and never answers

The mute port accepts connections and never says anything, not even the TLS
handshake. The server runs until it is killed.
"""

import argparse
import http.server
import os
import socket
import ssl
import sys
import threading


def make_handler(root):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def send_body(self, code, body, missing=0):
            self.send_response(code)
            self.send_header("Content-Type", "text/csv")
            self.send_header("Content-Length", str(len(body) + missing))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            parts = self.path.split("/")[1:]
            if len(parts) == 2 and parts[0] == "file":
                self.serve_file(parts[1])
            elif len(parts) == 2 and parts[0] == "status":
                self.send_body(int(parts[1]), b"<html>error page</html>\r\n")
            elif len(parts) == 3 and parts[0] == "redirect":
                left = int(parts[1])
                if left == 0:
                    self.serve_file(parts[2])
                    return
                self.send_response(302)
                self.send_header("Location", "/redirect/%d/%s" % (left - 1, parts[2]))
                self.send_header("Content-Length", "7")
                self.end_headers()
                self.wfile.write(b"moved\r\n")
            elif len(parts) == 2 and parts[0] == "short":
                self.serve_file(parts[1], missing=100)
                self.wfile.flush()
                # A clean TLS close: the peer sees an orderly end of the stream.
                try:
                    self.connection.unwrap()
                except OSError:
                    pass
                self.close_connection = True
            elif len(parts) == 2 and parts[0] == "stall":
                self.serve_file(parts[1], missing=100)
                self.wfile.flush()
                print("stalled", flush=True)
                try:
                    while self.rfile.read(1):
                        pass
                except OSError:
                    pass
            elif parts == ["endless"]:
                self.send_response(200)
                self.end_headers()
                chunk = b"2021/1/1,x\r\n" * 4096
                try:
                    while True:
                        self.wfile.write(chunk)
                except OSError:
                    pass
            elif parts == ["silent"]:
                # Waits until the client gives up and closes the connection.
                try:
                    while self.rfile.read(1):
                        pass
                except OSError:
                    pass
            else:
                self.send_body(404, b"not found\r\n")

        def serve_file(self, name, missing=0):
            path = os.path.join(root, os.path.basename(name))
            try:
                with open(path, "rb") as file:
                    body = file.read()
            except OSError:
                self.send_body(404, b"not found\r\n")
                return
            self.send_body(200, body, missing)

    return Handler


class TlsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, context, handler):
        super().__init__(("127.0.0.1", 0), handler)
        self.context = context

    def finish_request(self, request, client_address):
        # The handshake runs in the connection's own thread, so a client that
        # never completes it holds up nobody else.
        try:
            request = self.context.wrap_socket(request, server_side=True)
        except OSError:
            return
        try:
            super().finish_request(request, client_address)
        finally:
            self.shutdown_request(request)

    def handle_error(self, request, client_address):
        pass


def hold_mute_connections(listener):
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--root", required=True)
    arguments = parser.parse_args()

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(arguments.cert, arguments.key)
    server = TlsServer(context, make_handler(arguments.root))

    mute = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    mute.bind(("127.0.0.1", 0))
    mute.listen(8)
    threading.Thread(target=hold_mute_connections, args=(mute,), daemon=True).start()

    print(server.server_address[1], mute.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
