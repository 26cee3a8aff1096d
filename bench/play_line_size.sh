#!/usr/bin/env bash
# What the README's Play line installs on a minimal Debian 12: makes a root with debootstrap
# (minbase with git, brought up to date), runs tools/install-deps of each revision given in a
# copy of it, and prints how many packages came, their own Installed-Size and download Size,
# and what SDL2's unpacked headers take. Run as root with debootstrap installed (apt-get
# install debootstrap); it reaches Debian's archive, so CI does not run it.
#
#   bench/play_line_size.sh [REVISION...]     the working tree's files when none is given
# shellcheck disable=SC2016  # dpkg-query's formats name its fields with ${...}
set -euo pipefail
cd "$(dirname "$0")/.."

mirror=http://deb.debian.org/debian
work=$(mktemp -d)
mounted=()
cleanup() {
  for folder in "${mounted[@]}"; do umount "$folder" || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# chroot with /proc, which some packages' scripts read.
in_root() {
  local root=$1
  shift
  if ! mountpoint -q "$root/proc"; then
    mount --bind /proc "$root/proc"
    mounted+=("$root/proc")
  fi
  chroot "$root" "$@"
}

echo "making a minimal Debian 12 root in $work" >&2
debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1
cp /etc/resolv.conf "$work/base/etc/resolv.conf"
cat >"$work/base/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${mirror}-security bookworm-security main
EOF
in_root "$work/base" sh -c 'apt-get update -q && apt-get upgrade -y -q && apt-get install -y -q git &&
  apt-get clean' >"$work/base.log" 2>&1
umount "$work/base/proc"
mounted=()

mib() { awk -v bytes="$1" 'BEGIN { printf "%.1f", bytes / 1048576 }'; }
mb() { awk -v bytes="$1" 'BEGIN { printf "%.1f", bytes / 1000000 }'; }

[ $# -gt 0 ] || set -- ""
for revision in "$@"; do
  root=$work/root
  rm -rf "$root"
  cp -a "$work/base" "$root"
  mkdir "$root/crisis"
  if [ -z "$revision" ]; then
    git ls-files -z | xargs -0 cp --parents -t "$root/crisis"
  else
    git archive "$revision" | tar -x -C "$root/crisis"
  fi
  in_root "$root" dpkg-query -W -f='${Package}\n' | sort >"$work/before"
  in_root "$root" sh -c 'cd /crisis && tools/install-deps' >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; exit 1; }
  in_root "$root" dpkg-query -W -f='${Package}\n' | sort >"$work/after"
  installed=0 download=0 count=0
  while read -r package; do
    size=$(in_root "$root" dpkg-query -W -f='${Installed-Size}' "$package")
    installed=$((installed + size * 1024))
    size=$(in_root "$root" apt-cache show --no-all-versions "$package" | sed -n 's/^Size: //p')
    download=$((download + size))
    count=$((count + 1))
  done < <(comm -13 "$work/before" "$work/after")
  headers=""
  if [ -d "$root/crisis/build/deps" ]; then
    on_disk=$(($(du -sk "$root/crisis/build/deps" | cut -f1) * 1024))
    deb=$(in_root "$root" apt-cache show --no-all-versions libsdl2-dev | sed -n 's/^Size: //p')
    headers="; SDL2's headers $(mib "$on_disk") MiB on disk, $(mib "$deb") MiB downloaded"
  fi
  echo "${revision:-working tree}: $count packages, installed $(mib $installed) MiB" \
    "($(mb $installed) MB), download $(mib $download) MiB ($(mb $download) MB)$headers"
  umount "$root/proc"
  mounted=()
done
