#!/usr/bin/python3
"""Writes a Home Assistant backup file of a configuration folder, for tests and measurements.

Forms: plain (gzip), v1, v2 and v3 SecureTar. Layouts: "core" (./backup.json first, the
configuration archive alone) and "supervisor" (backup.json last, ./homeassistant.json inside the
configuration archive, an extra ssl.tar.gz beside it). Files a backup leaves out (logs, *.db-shm,
tts/, __pycache__/, backups/) are left out here too.
"""
import argparse
import hashlib
import io
import json
import os
import struct
import sys
import tarfile
import tempfile

SECURETAR_MAGIC = b"SecureTar"
V3_CHUNK = 1024 * 1024


def excluded(rel):
    parts = rel.split("/")
    name = parts[-1]
    if any(p in ("__pycache__", "tts", "backups") for p in parts):
        return True
    return name.endswith(".log") or name.startswith("home-assistant.log") or name.endswith(".db-shm")


def add_links(tar, prefix):
    """Entries a folder may hold but a scan must never follow or open."""
    def entry(name, kind, target=""):
        info = tarfile.TarInfo(prefix + "/" + name)
        info.type = kind
        info.linkname = target
        info.mtime = 1767225600
        tar.addfile(info)
    entry("enlace_www", tarfile.SYMTYPE, "www")
    entry("enlace_escenas.yaml", tarfile.SYMTYPE, "scenes.yaml")
    entry("copia_dura.yaml", tarfile.LNKTYPE, prefix + "/scenes.yaml")
    entry("tuberia", tarfile.FIFOTYPE)


def write_inner(config, out, layout, big_file, level, links):
    """The configuration archive: a gzip'd tar with the folder under data/."""
    prefix = "./data" if layout == "supervisor" else "data"
    with tarfile.open(fileobj=out, mode="w:gz", format=tarfile.PAX_FORMAT, compresslevel=level) as tar:
        if layout == "supervisor":
            add_bytes(tar, "./homeassistant.json", json.dumps({"version": "2026.10.3"}).encode())
        tar.add(config, arcname=prefix, recursive=False)
        for dirpath, dirnames, filenames in os.walk(config):
            dirnames.sort()
            for name in sorted(dirnames) + sorted(filenames):
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, config).replace(os.sep, "/")
                if excluded(rel):
                    continue
                tar.add(full, arcname=prefix + "/" + rel, recursive=False)
            dirnames[:] = [d for d in dirnames if not excluded(
                os.path.relpath(os.path.join(dirpath, d), config).replace(os.sep, "/"))]
        if links:
            add_links(tar, prefix)
        if big_file:
            info = tarfile.TarInfo(prefix + "/media/grande.bin")
            info.size = big_file
            tar.addfile(info, RandomReader(big_file))


class RandomReader(io.RawIOBase):
    """Incompressible bytes without holding them in memory."""

    def __init__(self, size):
        self.left = size

    def readable(self):
        return True

    def read(self, n=-1):
        n = self.left if n < 0 else min(n, self.left)
        self.left -= n
        return os.urandom(n)


def add_bytes(tar, name, data):
    info = tarfile.TarInfo(name)
    info.size = len(data)
    info.mtime = 1767225600
    tar.addfile(info, io.BytesIO(data))


def sha256_rounds(data):
    for _ in range(100):
        data = hashlib.sha256(data).digest()
    return data[:16]


def encrypt_cbc(src, dst, key_text, header):
    from cryptography.hazmat.primitives import padding
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
    salt = os.urandom(16)
    key = sha256_rounds(key_text.encode())
    iv = sha256_rounds(key + salt)
    if header:
        dst.write(header)
    dst.write(salt)
    enc = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    pad = padding.PKCS7(128).padder()
    while True:
        block = src.read(1 << 20)
        if not block:
            break
        dst.write(enc.update(pad.update(block)))
    dst.write(enc.update(pad.finalize()) + enc.finalize())


def encrypt_v3(src, dst, key_text, header):
    from nacl import bindings, pwhash
    root_salt, check_salt, derive_salt = os.urandom(16), os.urandom(16), os.urandom(16)
    root = pwhash.argon2id.kdf(32, key_text.encode(), root_salt, opslimit=8,
                               memlimit=16 * 1024 * 1024)
    check = hashlib.blake2b(b"", digest_size=32, key=root, salt=check_salt, person=b"SecureTarv3").digest()
    derived = hashlib.blake2b(b"", digest_size=32, key=root, salt=derive_salt, person=b"SecureTarv3").digest()
    state = bindings.crypto_secretstream_xchacha20poly1305_state()
    stream_header = bindings.crypto_secretstream_xchacha20poly1305_init_push(state, derived)
    dst.write(header + root_salt + check_salt + check + derive_salt + stream_header)
    chunk = src.read(V3_CHUNK)
    while True:
        following = src.read(V3_CHUNK)
        tag = (bindings.crypto_secretstream_xchacha20poly1305_TAG_MESSAGE if following
               else bindings.crypto_secretstream_xchacha20poly1305_TAG_FINAL)
        dst.write(bindings.crypto_secretstream_xchacha20poly1305_push(state, chunk, None, tag))
        if not following:
            break
        chunk = following


def securetar_header(version, plain_size):
    return SECURETAR_MAGIC + bytes([version]) + bytes(6) + struct.pack(">Q", plain_size) + bytes(8)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--config", required=True, help="configuration folder to put in the backup")
    ap.add_argument("--out", required=True, help="backup file to create (must not exist)")
    ap.add_argument("--form", choices=["plain", "v1", "v2", "v3"], default="plain")
    ap.add_argument("--layout", choices=["core", "supervisor"], default="core")
    ap.add_argument("--key", default="", help="key text for the encrypted forms")
    ap.add_argument("--kit", help="also write an emergency kit holding the key here")
    ap.add_argument("--big-file", type=int, default=0, help="add data/media/grande.bin of N random bytes")
    ap.add_argument("--links", action="store_true", help="add links and a FIFO entry under data/")
    ap.add_argument("--level", type=int, default=6, help="gzip level of the configuration archive")
    args = ap.parse_args()
    if args.form != "plain" and not args.key:
        sys.exit("make-test-backup: an encrypted form needs --key")

    with tempfile.TemporaryDirectory() as tmp:
        gz_path = os.path.join(tmp, "homeassistant.tar.gz")
        with open(gz_path, "wb") as gz:
            write_inner(args.config, gz, args.layout, args.big_file, args.level, args.links)
        inner_path = gz_path
        if args.form != "plain":
            inner_path = os.path.join(tmp, "encrypted")
            size = os.path.getsize(gz_path)
            with open(gz_path, "rb") as src, open(inner_path, "wb") as dst:
                if args.form == "v1":
                    encrypt_cbc(src, dst, args.key, b"")
                elif args.form == "v2":
                    encrypt_cbc(src, dst, args.key, securetar_header(2, size))
                else:
                    encrypt_v3(src, dst, args.key, securetar_header(3, size))

        meta = json.dumps({
            "slug": "a1b2c3d4", "name": "Copia de prueba", "date": "2026-11-01T10:20:30+00:00",
            "type": "partial", "protected": args.form != "plain",
            "homeassistant": {"version": "2026.10.3"},
        }, indent=2).encode()
        with open(args.out, "xb") as out, tarfile.open(fileobj=out, mode="w", format=tarfile.PAX_FORMAT) as tar:
            first = "./backup.json" if args.layout == "core" else None
            if first:
                add_bytes(tar, first, meta)
            tar.add(inner_path, arcname="homeassistant.tar.gz" if args.layout == "core" else "./homeassistant.tar.gz")
            if args.layout == "supervisor":
                ssl = io.BytesIO()
                with tarfile.open(fileobj=ssl, mode="w:gz") as inner:
                    add_bytes(inner, "./fullchain.pem", b"-----BEGIN CERTIFICATE-----\n")
                add_bytes(tar, "./ssl.tar.gz", ssl.getvalue())
                add_bytes(tar, "./backup.json", meta)
    if args.kit:
        with open(args.kit, "x", encoding="utf-8") as kit:
            kit.write("Kit de emergencia de la copia de seguridad de Home Assistant\n\n"
                      "Clave de cifrado\n" + args.key + "\n\n"
                      "Guarde este archivo en un lugar seguro.\n")


if __name__ == "__main__":
    main()
