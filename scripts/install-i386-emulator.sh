#!/usr/bin/env bash
# Makes 32-bit x86 programs (the 32-bit Wine loader and so the i686 Tamrisk.dll) run on this
# machine. Where the kernel runs them itself, nothing is done. Where it refuses them ("Exec format
# error", a kernel without IA32 emulation), qemu's user-mode emulator is registered for them in
# binfmt_misc. Bookworm's qemu-user (7.2) cannot run Wine (it fails on Wine's address-space
# reservations), so the emulator is taken from the next Debian release's qemu-user package: its
# qemu-i386 is a static program, so only that one file is extracted and no installed package
# changes version. The package is fetched with an apt configuration of its own, so the machine's
# sources and pins are left as they are.
# Run as root (scripts/install-deps.sh calls it); safe to run again.
set -euo pipefail

EMULATOR=/usr/local/libexec/tamrisk/qemu-i386
BINFMT=/proc/sys/fs/binfmt_misc
ENTRY=tamrisk-i386
SUITE=${TAMRISK_QEMU_SUITE:-trixie}
MIRROR=${TAMRISK_QEMU_MIRROR:-}

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# A 96-byte 32-bit ELF program that only calls exit(0): whether the machine runs 32-bit code at all.
probe_elf() {
  local f=$1
  {
    printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'       # 32-bit, little-endian
    printf '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08'               # executable, i386, entry
    printf '\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'               # program headers at 52
    printf '\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00'               # one program header
    printf '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08' # load the file
    printf '\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00' # 96 bytes, r-x
    printf '\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80\x90\x90\x90'               # exit(0) by int 0x80
  } >"$f"
  chmod +x "$f"
}

runs_32bit() {
  local dir rc
  dir=$(mktemp -d)
  probe_elf "$dir/exit0"
  timeout 60 "$dir/exit0" >/dev/null 2>&1 && rc=0 || rc=$?
  rm -rf "$dir"
  return "$rc"
}

# Another emulator registered for 32-bit programs (bookworm's qemu-user-binfmt, say) runs the
# small program but not Wine: ours is registered after it, and the newest entry is the one used.
other_emulator() {
  local e
  for e in "$BINFMT"/*; do
    case $(basename "$e") in "$ENTRY" | register | status) continue ;; esac
    [ -f "$e" ] || continue
    grep -qx enabled "$e" && grep -q '^magic 7f454c4601010100000000000000000002000300' "$e" && return 0
  done
  return 1
}

if runs_32bit && ! other_emulator; then
  if [ -e "$BINFMT/$ENTRY" ]; then
    echo "32-bit programs run here through $EMULATOR (binfmt_misc entry $ENTRY)"
  else
    echo "32-bit programs run natively here: no emulator needed"
  fi
  exit 0
fi

echo "This machine does not run 32-bit programs itself: registering qemu-i386 from Debian $SUITE"

fetch_emulator() {
  local work list mirror deb
  work=$(mktemp -d)
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/etc/preferences.d" "$work/etc/sources.list.d"
  # The machine's own Debian mirror, so that a proxy or local mirror set up for it is used too.
  mirror=$MIRROR
  if [ -z "$mirror" ]; then
    mirror=$(grep -rhoE '^(URIs:|deb) *(\[[^]]*\] *)?https?://[^ ]*/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null |
      grep -oE 'https?://[^ ]*' | head -n1 || true)
    mirror=${mirror:-http://deb.debian.org/debian}
  fi
  list="$work/etc/sources.list"
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] ${mirror%/} $SUITE main" >"$list"
  local opts=(-o "Dir::Etc::SourceList=$list" -o "Dir::Etc::SourceParts=$work/etc/sources.list.d"
              -o "Dir::Etc::Preferences=$work/etc/preferences" -o "Dir::Etc::PreferencesParts=$work/etc/preferences.d"
              -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o "Dir::State::status=/dev/null"
              -o "APT::Architectures::=amd64" -o "APT::Architecture=amd64" -o "Debug::NoLocking=1"
              -o "APT::Sandbox::User=root")
  apt-get "${opts[@]}" update -qq
  (cd "$work" && apt-get "${opts[@]}" download qemu-user >/dev/null)
  deb=$(ls "$work"/qemu-user_*.deb)
  dpkg-deb -x "$deb" "$work/x"
  $SUDO install -D -m 0755 "$work/x/usr/bin/qemu-i386" "$EMULATOR"
  echo "installed $EMULATOR from $(basename "$deb")"
  rm -rf "$work"
}

[ -x "$EMULATOR" ] || fetch_emulator

# binfmt_misc is mounted on most systems; in a container or a minimal VM it may not be.
if [ ! -e "$BINFMT/register" ]; then
  $SUDO mount -t binfmt_misc binfmt_misc "$BINFMT"
fi
# An entry of ours from an earlier run is replaced, so that it names the emulator installed now.
if [ -e "$BINFMT/$ENTRY" ]; then
  echo -1 | $SUDO tee "$BINFMT/$ENTRY" >/dev/null
fi
# 32-bit little-endian ELF executables and shared objects of machine 3 (i386). The F flag opens
# the emulator now, so it is found from inside any mount namespace or chroot later.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
echo ":$ENTRY:M::$magic:$mask:$EMULATOR:F" | $SUDO tee "$BINFMT/register" >/dev/null

if runs_32bit; then
  echo "32-bit programs now run through $EMULATOR"
else
  echo "32-bit programs still do not run after registering $EMULATOR" >&2
  exit 1
fi
