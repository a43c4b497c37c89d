#!/usr/bin/python3
"""A small FTP (or FTP with explicit TLS) server for the publishing tests.

Serves --root on 127.0.0.1 for one user and prints "LISTENING <port>" on
its first line once it accepts connections. With --tls it makes a
self-signed certificate for 127.0.0.1 (written to --cert, which the tests
give libcurl as its certificate authority) and requires TLS for the login
and the data. --no-rename-over refuses RNTO onto an existing file, as some
servers do. --throttle N takes uploads at N bytes a second (without TLS),
so a test can act while an upload is under way.
"""
import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def make_certificate(cert_path, pem_path):
    from OpenSSL import crypto

    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.set_version(2)
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(-3600)
    cert.gmtime_adj_notAfter(24 * 3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.add_extensions([
        crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1"),
        crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE"),
    ])
    cert.sign(key, "sha256")
    cert_pem = crypto.dump_certificate(crypto.FILETYPE_PEM, cert)
    with open(cert_path, "wb") as f:
        f.write(cert_pem)
    with open(pem_path, "wb") as f:
        f.write(cert_pem + crypto.dump_privatekey(crypto.FILETYPE_PEM, key))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--user", default="qexvarto")
    parser.add_argument("--password", default="lumiwep")
    parser.add_argument("--tls", action="store_true")
    parser.add_argument("--cert", help="where the certificate goes (with --tls)")
    parser.add_argument("--no-rename-over", action="store_true")
    parser.add_argument("--throttle", type=int, default=0)
    args = parser.parse_args()

    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    base = TLS_FTPHandler if args.tls else FTPHandler

    class Handler(base):
        def ftp_RNTO(self, path):
            if args.no_rename_over and os.path.exists(path):
                self._rnfr = None
                self.respond("550 Will not rename over an existing file.")
                return
            return super().ftp_RNTO(path)

    class DataHandler(TLS_DTPHandler):
        # libcurl starts the TLS handshake of a data connection as soon as
        # it is open, before sending the command; pyftpdlib would take the
        # early traffic for a dropped connection and close it.
        def readable(self):
            if self._ssl_accepting or self._ssl_want_read:
                return True
            if self._ssl_established and not self.receive and not self._initialized:
                return False
            return super().readable()

    Handler.authorizer = authorizer
    Handler.passive_ports = None
    if args.tls:
        pem = args.cert + ".pem"
        if not os.path.exists(pem):
            make_certificate(args.cert, pem)
        Handler.certfile = pem
        Handler.dtp_handler = DataHandler
        Handler.tls_control_required = True
        Handler.tls_data_required = True

    if args.throttle > 0 and not args.tls:
        class Throttled(ThrottledDTPHandler):
            read_limit = args.throttle
        Handler.dtp_handler = Throttled

    server = FTPServer(("127.0.0.1", args.port), Handler)
    print("LISTENING", server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
