#!/usr/bin/env bash
# Makes the certificates for the local game-management service, into a folder (default
# build/certs). Running it again keeps what is there and only makes what is missing or expired.
#
#   ca.pem / ca.key                 a private certificate authority ("Crayon Dev CA")
#   server.pem / server.key         server certificate for 127.0.0.1 and localhost, signed by ca
#   wrong-host.pem / wrong-host.key server certificate for "wrong.example" only, signed by ca
#   other-ca.pem / other-ca.key     a second, unrelated authority that clients do not trust
#   untrusted.pem / untrusted.key   server certificate for 127.0.0.1 and localhost, signed by other-ca
#
# The keys are for local testing only and are never committed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build/certs}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

# Several test processes may ask for the certificates at the same moment.
exec 9>"$dir/.lock"
flock 9

days=825
umask 077

valid() {  # valid <cert> : exists and stays valid for at least another day
  [ -s "$1" ] && openssl x509 -in "$1" -noout -checkend 86400 >/dev/null 2>&1
}

make_ca() {  # make_ca <name> <subject>
  local name="$1" subject="$2"
  if valid "$dir/$name.pem" && [ -s "$dir/$name.key" ]; then return 1; fi
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days "$days" \
    -keyout "$dir/$name.key.tmp" -out "$dir/$name.pem.tmp" -subj "$subject" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" >/dev/null 2>&1
  mv "$dir/$name.key.tmp" "$dir/$name.key"
  mv "$dir/$name.pem.tmp" "$dir/$name.pem"
  return 0
}

make_leaf() {  # make_leaf <name> <ca> <common name> <subjectAltName> <force>
  local name="$1" ca="$2" cn="$3" san="$4" force="$5"
  if [ "$force" = 0 ] && valid "$dir/$name.pem" && [ -s "$dir/$name.key" ]; then return; fi
  local ext="$dir/$name.ext.tmp"
  printf '%s\n' "basicConstraints=critical,CA:FALSE" \
    "keyUsage=critical,digitalSignature,keyEncipherment" \
    "extendedKeyUsage=serverAuth" \
    "subjectAltName=$san" >"$ext"
  openssl req -newkey rsa:2048 -nodes -sha256 -keyout "$dir/$name.key.tmp" \
    -out "$dir/$name.csr.tmp" -subj "/CN=$cn" >/dev/null 2>&1
  openssl x509 -req -in "$dir/$name.csr.tmp" -CA "$dir/$ca.pem" -CAkey "$dir/$ca.key" \
    -CAcreateserial -CAserial "$dir/$ca.srl" -days "$days" -sha256 -extfile "$ext" \
    -out "$dir/$name.pem.tmp" >/dev/null 2>&1
  rm -f "$dir/$name.csr.tmp" "$ext"
  mv "$dir/$name.key.tmp" "$dir/$name.key"
  mv "$dir/$name.pem.tmp" "$dir/$name.pem"
}

fresh=0
if make_ca ca "/CN=Crayon Dev CA"; then fresh=1; fi
make_leaf server ca "localhost" "IP:127.0.0.1,DNS:localhost" "$fresh"
make_leaf wrong-host ca "wrong.example" "DNS:wrong.example" "$fresh"

fresh=0
if make_ca other-ca "/CN=Unknown Test CA"; then fresh=1; fi
make_leaf untrusted other-ca "localhost" "IP:127.0.0.1,DNS:localhost" "$fresh"

# Certificates are public; the server reads its key, nobody else needs to.
chmod 644 "$dir"/*.pem
echo "make-certs: certificates in $dir"
