#!/usr/bin/env bash
# Runs the registry store's check under Wine in a fresh Wine prefix: tamrisk_wine_settings.exe
# (of the win32 or win64 build) creates keys below HKEY_LOCAL_MACHINE\Software and stores a value,
# a second run finds them and stores another, and Wine's own reg.exe must then see that value.
#
# Usage: run_settings.sh --build DIR --arch i686|x86_64 --work DIR
# Exit 0: passed; 1: failed; 77: cannot run here (ctest shows a skip).
# TAMRISK_WINE_KEEP=1 keeps the run folder for a look afterwards.
set -u

build= arch= work=
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    --win64) build=$2; arch=x86_64; shift 2 ;;
    --work) work=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
if [[ -z $build || -z $arch || -z $work ]]; then
  sed -n '6p' "$0" >&2
  exit 2
fi

source "$(dirname "$0")/wine_prefix.sh"
wine_use_arch "$arch" "$build"
program=tamrisk_wine_settings.exe
wine_require "$build/$program"

mkdir -p "$work" || exit 1
run=$(mktemp -d "$work/run.XXXXXX") || exit 1
failed=1
cleanup() {
  wine_stop
  if [[ ${TAMRISK_WINE_KEEP:-0} == 1 ]]; then
    echo "run folder kept: $run"
  elif ((failed)); then
    rm -rf "$WINEPREFIX"
    echo "run folder kept: $run"
  else
    rm -rf "$run"
  fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

wine_start "$run" || exit 1

cp "$build/$program" "$run/" || exit 1
ok=1
for step in create reopen; do
  echo "--- $step"
  (cd "$run" && timeout 60 "$WINE" "./$program" "$step" >"$step.out" 2>"$step.err")
  rc=$?
  sed 's/^/    /' "$run/$step.out"
  if ((rc != 0)); then
    ok=0
    echo "    exit code $rc"
    [[ -s $run/$step.err ]] && sed 's/^/    stderr: /' "$run/$step.err" | head -20
  fi
  wine_check_arch "$run/$step.out" || ok=0
done

# The value as another program sees it, in the machine's own Software key.
echo "--- reg query"
(cd "$run" && timeout 60 "$WINE" reg query 'HKLM\Software\Tamrisk Test\Group B\V1' \
  /v 'Gerar Log' >reg.out 2>reg.err)
tr -d '\r' <"$run/reg.out" | sed '/^$/d; s/^/    /'
want='^[[:space:]]+Gerar Log[[:space:]]+REG_SZ[[:space:]]+1$'
if ! tr -d '\r' <"$run/reg.out" | grep -qE "$want"; then
  ok=0
  echo "    reg.exe does not show Gerar Log = \"1\" as REG_SZ"
fi

if ((ok)); then
  failed=0
  echo "PASS"
  exit 0
fi
echo "FAIL (files in $run)"
exit 1
