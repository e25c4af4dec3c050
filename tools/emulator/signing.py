"""ECDSA over P-256 with SHA-256, enough to sign published builds the way
`openssl dgst -sha256 -sign KEY.pem` does: the signature in DER, the key an EC
private key in PEM (SEC1, as `openssl ecparam -genkey -noout` writes it)."""

import base64
import hashlib
import hmac

P = 0xFFFFFFFF00000001000000000000000000000000FFFFFFFFFFFFFFFFFFFFFFFF
A = P - 3
N = 0xFFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551
G = (0x6B17D1F2E12C4247F8BCE6E563A440F277037D812DEB33A0F4A13945D898C296,
     0x4FE342E2FE1A7F9B8EE7EB4A7C0F9E162BCE33576B315ECECBB6406837BF51F5)


class BadKey(ValueError):
    pass


def _add(p1, p2):
    if p1 is None:
        return p2
    if p2 is None:
        return p1
    (x1, y1), (x2, y2) = p1, p2
    if x1 == x2 and (y1 + y2) % P == 0:
        return None
    if p1 == p2:
        lam = (3 * x1 * x1 + A) * pow(2 * y1, -1, P) % P
    else:
        lam = (y2 - y1) * pow(x2 - x1, -1, P) % P
    x3 = (lam * lam - x1 - x2) % P
    return x3, (lam * (x1 - x3) - y1) % P


def _mul(k, point):
    result = None
    while k:
        if k & 1:
            result = _add(result, point)
        point = _add(point, point)
        k >>= 1
    return result


def _der_length(data, at):
    length = data[at]
    if length < 0x80:
        return length, at + 1
    count = length & 0x7F
    return int.from_bytes(data[at + 1:at + 1 + count], "big"), at + 1 + count


def load_private_key(pem_text):
    """The secret scalar of an "EC PRIVATE KEY" PEM block on P-256."""
    lines = [l.strip() for l in pem_text.splitlines()]
    try:
        body = "".join(lines[lines.index("-----BEGIN EC PRIVATE KEY-----") + 1:
                             lines.index("-----END EC PRIVATE KEY-----")])
    except ValueError:
        raise BadKey("not an EC PRIVATE KEY in PEM")
    der = base64.b64decode(body)
    # SEQUENCE { INTEGER 1, OCTET STRING key, [0] curve, [1] public key }
    if der[0] != 0x30:
        raise BadKey("not an EC private key")
    _, at = _der_length(der, 1)
    if der[at:at + 3] != b"\x02\x01\x01" or der[at + 3] != 0x04:
        raise BadKey("not an EC private key")
    length, at = _der_length(der, at + 4)
    if length != 32 or b"\x2a\x86\x48\xce\x3d\x03\x01\x07" not in der:
        raise BadKey("not a P-256 key")
    return int.from_bytes(der[at:at + 32], "big")


def public_point(secret):
    return _mul(secret, G)


def _nonce(secret, digest):
    """Deterministic k (RFC 6979 with HMAC-SHA-256)."""
    x = secret.to_bytes(32, "big")
    h = (int.from_bytes(digest, "big") % N).to_bytes(32, "big")
    v, k = b"\x01" * 32, b"\x00" * 32
    k = hmac.new(k, v + b"\x00" + x + h, hashlib.sha256).digest()
    v = hmac.new(k, v, hashlib.sha256).digest()
    k = hmac.new(k, v + b"\x01" + x + h, hashlib.sha256).digest()
    v = hmac.new(k, v, hashlib.sha256).digest()
    while True:
        v = hmac.new(k, v, hashlib.sha256).digest()
        candidate = int.from_bytes(v, "big")
        if 1 <= candidate < N:
            return candidate
        k = hmac.new(k, v + b"\x00", hashlib.sha256).digest()
        v = hmac.new(k, v, hashlib.sha256).digest()


def _der_integer(value):
    raw = value.to_bytes((value.bit_length() + 7) // 8 or 1, "big")
    if raw[0] & 0x80:
        raw = b"\x00" + raw
    return b"\x02" + bytes([len(raw)]) + raw


def sign(secret, data):
    """DER signature of SHA-256(data)."""
    digest = hashlib.sha256(data).digest()
    z = int.from_bytes(digest, "big")
    while True:
        k = _nonce(secret, digest)
        r = _mul(k, G)[0] % N
        s = pow(k, -1, N) * (z + r * secret) % N
        if r and s:
            body = _der_integer(r) + _der_integer(s)
            return b"\x30" + bytes([len(body)]) + body


def verify(point, data, der):
    """True when `der` is a valid signature of `data` for the public `point`."""
    try:
        if der[0] != 0x30 or der[1] != len(der) - 2 or der[2] != 2:
            return False
        rl = der[3]
        r = int.from_bytes(der[4:4 + rl], "big")
        if der[4 + rl] != 2:
            return False
        sl = der[5 + rl]
        s = int.from_bytes(der[6 + rl:6 + rl + sl], "big")
    except IndexError:
        return False
    if not (1 <= r < N and 1 <= s < N):
        return False
    z = int.from_bytes(hashlib.sha256(data).digest(), "big")
    w = pow(s, -1, N)
    x = _add(_mul(z * w % N, G), _mul(r * w % N, point))
    return x is not None and x[0] % N == r
