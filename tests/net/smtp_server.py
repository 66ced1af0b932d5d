"""A local SMTP server for the network tests.

Listens on 127.0.0.1 at a free port and prints "port N" once it is ready.
With --cert/--key it requires STARTTLS before anything else and checks the
login against --user/--password; without them it offers no STARTTLS but does
offer AUTH in the clear, so a client that would log in unencrypted is caught.
Everything it learns goes to files in --store:
  auth-N.txt      one per AUTH command: "tls" or "plain" and the mechanism
  mail-N.eml      the raw message
  mail-N.txt      envelope and decoded parts, one "key: value" line each,
                  then a blank line and the decoded body with LF line ends
Stops on SIGTERM.
"""
import argparse
import asyncio
import email
import email.policy
import os
import signal
import ssl

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--store", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user", default="user")
    parser.add_argument("--password", default="pass")
    args = parser.parse_args()
    counters = {"auth": 0, "mail": 0}

    def store(kind, suffix, data):
        path = os.path.join(args.store, f"{kind}-{counters[kind]}.{suffix}")
        with open(path, "wb") as f:
            f.write(data)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        return AuthResult(success=ok, handled=False)

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            counters["mail"] += 1
            raw = envelope.original_content or envelope.content
            store("mail", "eml", raw)
            bare_line_feeds = raw.count(b"\n") - raw.count(b"\r\n")
            message = email.message_from_bytes(raw, policy=email.policy.default)
            lines = [
                f"mail_from: {envelope.mail_from}",
                f"rcpt_tos: {','.join(envelope.rcpt_tos)}",
                f"tls: {session.ssl is not None}",
                f"authenticated: {session.authenticated}",
                f"from_name: {message['From'].addresses[0].display_name}",
                f"from_address: {message['From'].addresses[0].addr_spec}",
                f"to: {message['To']}",
                f"subject: {message['Subject']}",
                f"headers: {','.join(message.keys())}",
                f"bare_line_feeds: {bare_line_feeds}",
            ]
            body = message.get_content().replace("\r\n", "\n")
            store("mail", "txt", ("\n".join(lines) + "\n\n" + body).encode("utf-8"))
            return "250 Message accepted"

    class RecordingSMTP(SMTP):
        async def smtp_AUTH(self, arg):
            counters["auth"] += 1
            secure = "tls" if self.session.ssl is not None else "plain"
            store("auth", "txt", f"{secure} {arg.split(' ')[0] if arg else ''}".encode())
            return await super().smtp_AUTH(arg)

    tls = None
    if args.cert:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args.cert, args.key)

    def factory():
        return RecordingSMTP(Handler(), hostname="test.local", tls_context=tls,
                             require_starttls=tls is not None, auth_required=True,
                             auth_require_tls=tls is not None, authenticator=authenticator)

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    print(f"port {server.sockets[0].getsockname()[1]}", flush=True)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
