#!/bin/sh
# Run inside a minimal Debian root by tools/check-debian-roots, from /crisis-check: the Linux
# download as shipped (--version, a scripted game in plain text whose transcript must be this
# machine's, every recording replayed with --check), the Debian package where it is there
# (installed with apt, run from /usr/games and purged, leaving no file behind), and the sound
# once SDL 2 is installed (its tone through SDL's disk driver).
#
#   sh /crisis-check/in-root.sh NAME
set -eu
name=$1
here=/crisis-check
version=$(cat "$here/version")
say() { echo "  $name: $*"; }
fail() { echo "  $name: FAILED: $*" >&2; exit 1; }
# apt's output, shown only when it fails.
apt() {
  DEBIAN_FRONTEND=noninteractive apt-get -y -q "$@" >"$here/apt.log" 2>&1 ||
    { cat "$here/apt.log" >&2; fail "apt-get $*"; }
}

# The program's checks; prints how many recordings it replayed.
plays() {
  program=$1
  [ "$("$program" --version)" = "crisis $version" ] || fail "$program --version is not crisis $version"
  "$program" --plain --seed 1 --fast <"$here/keys" >"$here/transcript" ||
    fail "the scripted game ended with status $?"
  cmp -s "$here/transcript" "$here/transcript.expected" || fail "the scripted game's transcript differs"
  count=0
  for recording in "$here"/recordings/*.crec; do
    "$program" --replay "$recording" --check >/dev/null || fail "$recording does not replay"
    count=$((count + 1))
  done
  echo "$count"
}

# Every file of the root but the package system's own records, the caches, logs and this folder.
files() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/cache -o -path /var/log \
    -o -path "$here" \) -prune -o -print | LC_ALL=C sort
}

libc=$(dpkg-query -W -f='${Version}' libc6)
# The program takes libgcc's unwinder from libgcc_s.so.1, which comes with the C library.
dpkg-query -W -f='${Depends}' libc6 | grep -q 'libgcc-s1' || fail "libc6 does not depend on libgcc-s1"
count=$(plays "$here/crisis-$version-linux-x86_64/bin/crisis")
say "the tarball's program with glibc $libc (whose package depends on libgcc-s1): --version, a scripted game (the same transcript), $count recordings checked"

if [ -e "$here/crisis_${version}_amd64.deb" ]; then
  files >"$here/before"
  apt install --no-install-recommends "$here/crisis_${version}_amd64.deb"
  for file in /usr/games/crisis /usr/share/man/man6/crisis.6.gz /usr/share/doc/crisis/copyright \
    /usr/share/doc/crisis/changelog.gz; do
    [ -e "$file" ] || fail "the package has no $file"
  done
  count=$(plays /usr/games/crisis)
  apt purge crisis
  files >"$here/after"
  cmp -s "$here/before" "$here/after" ||
    fail "the package's removal left the root changed: $(diff "$here/before" "$here/after" | head -n 5)"
  say "the package installed, its /usr/games/crisis checked as above ($count recordings), and purged with nothing left"
fi

apt install --no-install-recommends libsdl2-2.0-0
rm -f /tmp/sound.raw
# Its closing words (the wrong code's) go to standard error, kept for a failure.
status=0
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/sound.raw \
  "$here/crisis-$version-linux-x86_64/bin/crisis" --plain --seed 1 <"$here/wrong-code-keys" \
  >/dev/null 2>"$here/errors" || status=$?
[ "$status" -eq 0 ] || { cat "$here/errors" >&2; fail "the game with SDL ended with status $status"; }
[ -s /tmp/sound.raw ] || fail "no sound came through SDL"
say "with SDL $(dpkg-query -W -f='${Version}' libsdl2-2.0-0): the wrong code's epilogue played $(wc -c </tmp/sound.raw) bytes of sound through SDL's disk driver"
