#!/usr/bin/env bash
# Runs the registry store's check under Wine in a fresh Wine prefix: tamrisk_wine_settings.exe
# (of the win32 or win64 build) creates keys below HKEY_LOCAL_MACHINE\Software and stores a value,
# a second run finds them and stores another, and Wine's own reg.exe must then see that value.
#
# Usage: run_settings.sh --build DIR --arch i686|x86_64 --work DIR
# Exit 0: passed; 1: failed; 77: cannot run here (ctest shows a skip).
# TAMRISK_WINE_KEEP=1 keeps the run folder for a look afterwards.
set -u

source "$(dirname "$0")/wine_run.sh"
wine_args "" "$@"
wine_need build arch work
wine_use_arch "$arch" "$build"
program=tamrisk_wine_settings.exe
wine_require "$build/$program"

wine_run_folder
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
  echo "PASS"
  exit 0
fi
echo "FAIL"
exit 1
