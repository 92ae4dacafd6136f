# Sourced by the setup scripts after they set `required` and `optional`
# (arrays of Debian packages) and `who` (their name in messages): installs
# what is missing. A required package that cannot be installed fails the
# script (exit 1); optional ones only say so. Exits 0 otherwise.

missing() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

need=$(missing "${required[@]}")
want=$(missing "${optional[@]}")
[ -z "$need$want" ] && exit 0

sudo=""
if [ "$(id -u)" != 0 ]; then
  if command -v sudo >/dev/null; then sudo="sudo"; else
    [ -n "$need" ] && { echo "$who: please install: $need" >&2; exit 1; }
    echo "$who: optional packages not installed: $want" >&2; exit 0
  fi
fi

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null || true
if [ -n "$need" ]; then
  echo "$who: installing $need"
  $sudo apt-get install -y -qq $need >/dev/null || { echo "$who: could not install: $need" >&2; exit 1; }
fi
if [ -n "$want" ]; then
  echo "$who: installing $want"
  $sudo apt-get install -y -qq $want >/dev/null || echo "$who: optional packages not installed: $want" >&2
fi
exit 0
