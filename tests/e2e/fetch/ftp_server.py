#!/usr/bin/python3
"""A read-only anonymous FTP server on 127.0.0.1 for the fetcher's tests.

Serves --root on a free port (or --port), which it writes to --port-file
once it listens; --rate limits each download to that many bytes a second;
--no-rest refuses REST, as servers that cannot resume do; --log gets a
"MDTM PATH" or "RETR PATH" line for each look at a file or download. It stops by itself after
--lifetime seconds, should the test that started it die.
"""
import argparse
import logging
import os
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--rate", type=int, default=0)
    parser.add_argument("--no-rest", action="store_true")
    parser.add_argument("--lifetime", type=float, default=600)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--log")
    args = parser.parse_args()

    logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(os.path.abspath(args.root), perm="elr")

    handler = FTPHandler
    if args.rate > 0:
        class Throttled(ThrottledDTPHandler):
            write_limit = args.rate
        handler = type("ThrottledFTPHandler", (FTPHandler,), {"dtp_handler": Throttled})
    if args.no_rest:
        def refuse_rest(self, line):
            self.respond("502 Command REST not implemented.")
        handler = type("NoRestFTPHandler", (handler,), {"ftp_REST": refuse_rest})
    if args.log:
        def logged(command, base):
            def run(self, file):
                with open(args.log, "a") as f:
                    f.write("%s %s\n" % (command, file))
                return getattr(base, "ftp_" + command)(self, file)
            return run
        handler = type("LoggedFTPHandler", (handler,),
                       {c: logged(c[4:], handler) for c in ("ftp_MDTM", "ftp_RETR")})
    handler.authorizer = authorizer
    handler.masquerade_address = "127.0.0.1"
    handler.banner = "xov-get test server"

    server = FTPServer(("127.0.0.1", args.port), handler)
    server.max_cons = 64
    port = server.socket.getsockname()[1]
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(port))
    os.rename(tmp, args.port_file)

    timer = threading.Timer(args.lifetime, lambda: os._exit(0))
    timer.daemon = True
    timer.start()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
