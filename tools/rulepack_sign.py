#!/usr/bin/python3
"""Ed25519 keys and signatures for rule packs served by the console.

The agent verifies a downloaded pack against its compiled-in public key (64 hex characters) and
expects the signature, over the pack file's exact bytes, as padded standard Base64.

  rulepack_sign.py keygen                        prints "seed HEX" and "public HEX"
  rulepack_sign.py pubkey SEEDHEX                prints the public key of a seed
  rulepack_sign.py pubkey --seed-file F          the same, with the seed read from a file
  rulepack_sign.py sign --seed-file F PACK.json  prints the signature for rules.sig
"""

import argparse
import base64
import sys

try:
    import nacl.signing
except ImportError:
    sys.exit("rulepack_sign: PyNaCl is not installed (Debian: apt-get install python3-nacl, "
             "then run with /usr/bin/python3)")

SEED_HEX_LENGTH = 64


class UsageError(Exception):
    pass


def parse_seed(text, origin):
    seed = text.strip()
    if len(seed) != SEED_HEX_LENGTH:
        raise UsageError(f"seed from {origin} must be {SEED_HEX_LENGTH} hexadecimal characters, "
                         f"got {len(seed)}")
    try:
        return bytes.fromhex(seed)
    except ValueError:
        raise UsageError(f"seed from {origin} is not hexadecimal") from None


def read_seed_file(path):
    try:
        with open(path, encoding="ascii") as f:
            return parse_seed(f.read(), path)
    except (OSError, UnicodeDecodeError) as e:
        raise UsageError(f"cannot read seed file {path}: {e}") from None


def public_hex(seed):
    return nacl.signing.SigningKey(seed).verify_key.encode().hex()


def sign_file(seed, path):
    try:
        with open(path, "rb") as f:
            pack = f.read()
    except OSError as e:
        raise UsageError(f"cannot read pack {path}: {e}") from None
    signature = nacl.signing.SigningKey(seed).sign(pack).signature
    return base64.b64encode(signature).decode("ascii")


def command_keygen(_args):
    seed = bytes(nacl.signing.SigningKey.generate())
    print("seed", seed.hex())
    print("public", public_hex(seed))


def command_pubkey(args):
    if (args.seed is None) == (args.seed_file is None):
        raise UsageError("pubkey takes either SEEDHEX or --seed-file")
    seed = read_seed_file(args.seed_file) if args.seed_file else parse_seed(args.seed, "argument")
    print(public_hex(seed))


def command_sign(args):
    print(sign_file(read_seed_file(args.seed_file), args.pack))


def parser():
    p = argparse.ArgumentParser(prog="rulepack_sign.py", description=__doc__.split("\n")[0])
    commands = p.add_subparsers(dest="command", required=True)
    commands.add_parser("keygen", help="make a new key pair").set_defaults(run=command_keygen)
    pubkey = commands.add_parser("pubkey", help="print the public key of a seed")
    pubkey.add_argument("seed", nargs="?", metavar="SEEDHEX")
    pubkey.add_argument("--seed-file", metavar="F")
    pubkey.set_defaults(run=command_pubkey)
    sign = commands.add_parser("sign", help="print the Base64 signature of a pack file")
    sign.add_argument("--seed-file", metavar="F", required=True)
    sign.add_argument("pack", metavar="PACK.json")
    sign.set_defaults(run=command_sign)
    return p


def main(argv):
    args = parser().parse_args(argv)
    try:
        args.run(args)
    except UsageError as e:
        print(f"rulepack_sign: {e}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
