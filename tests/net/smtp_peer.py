#!/usr/bin/env python3
"""Loopback SMTP peer and message parser for the mail tests.

serve: runs an aiosmtpd server on 127.0.0.1 with authentication, prints
       "PORT <n>" once it accepts connections and stops when stdin closes.
       Every message is stored as msg-<n>.eml with its envelope in
       msg-<n>.json; every AUTH attempt is appended to auth.jsonl.
parse: prints what Python's email package reads from a message file.
"""
import argparse
import asyncio
import base64
import email
import json
import os
import socket
import ssl
import sys
from email import policy


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def write_atomic(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


class Recorder:
    def __init__(self, out):
        self.out = out
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.out, "msg-%d" % self.count)
        write_atomic(base + ".eml", envelope.original_content)
        auth = session.auth_data
        meta = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            "login": auth.login.decode("utf-8") if auth is not None else None,
        }
        write_atomic(base + ".json", json.dumps(meta).encode("utf-8"))
        return "250 OK"


def make_authenticator(out, user, password):
    from aiosmtpd.smtp import AuthResult, LoginPassword

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == user.encode("utf-8")
              and auth_data.password == password.encode("utf-8"))
        line = {
            "mechanism": mechanism,
            "ok": ok,
            "tls": server.transport.get_extra_info("ssl_object") is not None,
        }
        with open(os.path.join(out, "auth.jsonl"), "a") as f:
            f.write(json.dumps(line) + "\n")
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    return authenticate


def serve(args):
    from aiosmtpd.controller import Controller

    context = None
    if args.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    kwargs = {
        "hostname": "127.0.0.1",
        "server_hostname": "peer.test",
        "authenticator": make_authenticator(args.out, args.user, args.password),
        "auth_required": True,
        "data_size_limit": 64 * 1024 * 1024,
    }
    if args.mode == "plain":
        kwargs["auth_require_tls"] = False
    elif args.mode == "starttls":
        kwargs["tls_context"] = context
        kwargs["require_starttls"] = True
        kwargs["auth_require_tls"] = True
    elif args.mode == "starttls-optional":
        # Offers STARTTLS but also serves a client that stays plain.
        kwargs["tls_context"] = context
        kwargs["require_starttls"] = False
        kwargs["auth_require_tls"] = False
    else:
        kwargs["ssl_context"] = context
        # The whole connection is encrypted; aiosmtpd only counts STARTTLS.
        kwargs["auth_require_tls"] = False

    controller = None
    for _ in range(20):
        try:
            controller = Controller(Recorder(args.out), port=free_port(), **kwargs)
            controller.start()
            break
        except (OSError, RuntimeError):
            controller = None
    if controller is None:
        print("ERROR no port", flush=True)
        return 1
    print("PORT %d" % controller.port, flush=True)
    sys.stdin.read()
    controller.stop()
    return 0


def addresses(header):
    if header is None:
        return []
    return [[a.display_name, a.addr_spec] for a in header.addresses]


def parse(args):
    with open(args.file, "rb") as f:
        raw = f.read()
    # Headers may carry raw UTF-8; bodies must stay bytes to decode exactly.
    head = email.message_from_string(raw.decode("utf-8", "surrogateescape"), policy=policy.default)
    body = email.message_from_bytes(raw, policy=policy.default)
    parts = []
    for part in body.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        parts.append({
            "content_type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "cte": part.get("Content-Transfer-Encoding"),
            "content_id": part.get("Content-ID"),
            "filename": part.get_param("name"),
            "payload": base64.b64encode(payload).decode("ascii"),
            "defects": [type(d).__name__ for d in part.defects],
        })
    result = {
        "header_names": list(head.keys()),
        "from": addresses(head["from"]),
        "to": addresses(head["to"]),
        "cc": addresses(head["cc"]),
        "subject": str(head["subject"]) if head["subject"] is not None else None,
        "content_type": body.get_content_type(),
        "boundary": body.get_boundary(),
        "defects": [type(d).__name__ for d in body.defects],
        "parts": parts,
    }
    print(json.dumps(result))
    return 0


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    s = sub.add_parser("serve")
    s.add_argument("--mode", choices=["plain", "starttls", "starttls-optional", "tls"], required=True)
    s.add_argument("--cert")
    s.add_argument("--key")
    s.add_argument("--out", required=True)
    s.add_argument("--user", required=True)
    s.add_argument("--password", required=True)
    p = sub.add_parser("parse")
    p.add_argument("file")
    args = parser.parse_args()
    return serve(args) if args.command == "serve" else parse(args)


if __name__ == "__main__":
    sys.exit(main())
