#!/usr/bin/env bash
# Follows a binding's README as a new user would.
#   binding_readme.sh extract LANGUAGE README FILE
#     writes the README's example (its first fenced block of LANGUAGE: python, pascal, java,
#     csharp, js, c) to FILE, wrapped in a program where the README shows only its body, with the
#     README's device replaced by the program's first argument;
#   binding_readme.sh run ECFSIM -- COMMAND ARGS...
#     runs the program against the fiscal simulated printer ("@DEVICE@" names it) and checks that
#     the receipt was closed (the examples print the closing command's result: OK).
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [[ $1 == extract ]]; then
  language=$2 readme=$3 file=$4
  snippet=$(awk -v fence='```'"$language" '$0 == fence {on = 1; next} on && $0 == "```" {exit} on' \
    "$readme")
  [[ -n $snippet ]] || { echo "FAIL: no $language example in $readme"; exit 1; }
  case $language in
    python) printf 'import sys\n%s\n' "${snippet//\"\/dev\/ttyUSB0\"/sys.argv[1]}" ;;
    js) printf '%s\n' "${snippet//\'\/dev\/ttyUSB0\'/process.argv[2]}" ;;
    java) printf 'import tamrisk.*;\n\npublic class Readme {\n    public static void main(String[] args) {\n%s\n    }\n}\n' \
            "$snippet" ;;
    csharp) printf 'using System;\nusing Tamrisk;\n\nstatic class Readme\n{\n    static int Main(string[] args)\n    {\n%s\n    }\n}\n' \
            "$snippet" ;;
    *) printf '%s\n' "$snippet" ;;
  esac >"$file"
  exit 0
fi
ecfsim=$2
shift 3
output=$("$here/with_sim.sh" "$ecfsim" --fiscal -- "$@" 2>&1)
status=$?
printf '%s\n' "$output"
if ((status != 0)) || ! grep -qiE '(^|[: ])(ECF_)?OK( \(33\))?$' <<<"$output"; then
  echo "FAIL: the README's example did not close the receipt (exit code $status)"
  exit 1
fi
echo "PASS: the README's example closed the receipt"
