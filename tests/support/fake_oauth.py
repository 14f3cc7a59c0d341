"""OAuth 1.0a HMAC-SHA1 checking for the tests' fake servers, written from RFC 5849 on its own so that
it checks the game's signing independently."""

import base64
import hashlib
import hmac
import re
import urllib.parse


def encode(text):
    return urllib.parse.quote(text, safe="-._~")


def parse_authorization(header):
    """The parameters of an "OAuth ..." Authorization header, decoded; None when it is not one."""
    if not header or not header.startswith("OAuth "):
        return None
    params = {}
    for match in re.finditer(r'([A-Za-z0-9_%.~-]+)="([^"]*)"', header[6:]):
        params[urllib.parse.unquote(match.group(1))] = urllib.parse.unquote(match.group(2))
    return params


def base_string_uri(url):
    """RFC 5849 3.4.1.2: scheme and host in lower case, the port as a number and only when it is not the
    scheme's default, the path ("/" when empty); no query, no fragment."""
    split = urllib.parse.urlsplit(url)
    scheme = split.scheme.lower()
    host = split.hostname or ""
    if ":" in host:
        host = "[%s]" % host
    port = split.port
    uri = "%s://%s" % (scheme, host.lower())
    if port is not None and (scheme, port) not in (("http", 80), ("https", 443)):
        uri += ":%d" % port
    return uri + (split.path or "/")


def base_string(method, url, oauth_params, form_params):
    """The signature base string of a request for `url` (its query included). Only the Authorization
    header's realm is left out; form parameters are all signed, "realm" too."""
    pairs = list(urllib.parse.parse_qsl(urllib.parse.urlsplit(url).query, keep_blank_values=True))
    pairs += [(k, v) for k, v in oauth_params.items() if k not in ("oauth_signature", "realm")]
    pairs += form_params
    normalized = "&".join("%s=%s" % kv for kv in sorted((encode(k), encode(v)) for k, v in pairs))
    return "&".join([method.upper(), encode(base_string_uri(url)), encode(normalized)])


def check(handler, body, client_key, client_secret, token_secrets, signed_for=None):
    """(ok, oauth parameters) for the request being handled. token_secrets maps token -> secret.
    `signed_for` is the address (scheme, host, port, path) the request was signed for when it is not
    the one it reached (a test of https addresses on a plain loopback server)."""
    params = parse_authorization(handler.headers.get("Authorization"))
    if params is None or params.get("oauth_signature_method") != "HMAC-SHA1":
        return False, params or {}
    if params.get("oauth_consumer_key") != client_key:
        return False, params
    token = params.get("oauth_token")
    token_secret = ""
    if token is not None:
        if token not in token_secrets:
            return False, params
        token_secret = token_secrets[token]
    split = urllib.parse.urlsplit(handler.path)
    if signed_for is not None:
        target = urllib.parse.urlsplit(signed_for)
        url = urllib.parse.urlunsplit((target.scheme, target.netloc, target.path, split.query, ""))
    else:
        url = "http://%s%s" % (handler.headers.get("Host", ""), handler.path)
    form = []
    if handler.headers.get("Content-Type", "").startswith("application/x-www-form-urlencoded"):
        form = urllib.parse.parse_qsl(body.decode("utf-8", "replace"), keep_blank_values=True)
    base = base_string(handler.command, url, params, form)
    key = encode(client_secret) + "&" + encode(token_secret)
    expected = base64.b64encode(hmac.new(key.encode(), base.encode(), hashlib.sha1).digest()).decode()
    return hmac.compare_digest(expected, params.get("oauth_signature", "")), params
