#!/usr/bin/env bash
# Runs the driver's Wine scenarios: Tamrisk.dll of one Windows build (i686 under 32-bit Wine, or
# x86_64 under wine64) driven by the same build's program tamrisk_wine_e2e.exe, against the
# simulated printer ecfsim on a pseudo-terminal that Wine sees as COM7. One Wine prefix for the
# whole run. Every scenario file of the folder is played; the program must report that it loaded
# the DLL of the architecture under test.
#
# Usage: run_scenarios.sh --build DIR --arch i686|x86_64 --ecfsim PATH --scenarios DIR --work DIR [NAME...]
#   NAME: run only these scenarios (file names without .scn); also TAMRISK_WINE_SCENARIOS.
# Exit 0: all passed; 1: a scenario failed; 77: cannot run here (ctest shows a skip).
# TAMRISK_WINE_KEEP=1 keeps the run folder (prefix, per-scenario folders) for a look afterwards.
#
# A scenario file holds one directive per line ('#' starts a comment line):
#   call NAME ARG... => RESULT [out TEXT]   played by the Windows program, in order
#   thread-call NAME ARG... => RESULT        the same, on a thread of its own (ended before the
#                                            next line)
#   sleep MS                a pause of the program between two calls
#   stop-program N AFTER FOR  once the printer has received N frames, wait AFTER ms, then stop the
#                           program (SIGSTOP) for FOR ms, as a suspended laptop or a debugger
#                           would
#   sim OPTION...           options of ecfsim (behaviour of the simulated printer)
#   env NAME=VALUE          environment of the Windows program (the stand-in library reads it)
#   library                 put Norrivel.DLL beside the program (the driver finds it)
#   hold                    another program holds the port exclusively during the run
#   frame TOKEN...          the next frame the printer must have received: hex bytes (1b),
#                           "text", or N*"text" (text repeated N times); the frames recorded
#                           must be exactly the frame lines, in order (none: nothing sent)
#   trace-has "TEXT"        today's trace file c:\<Day>.log exists and contains TEXT (\xHH
#                           and the other escapes of printf %b are taken)
#   trace-lacks "TEXT"      today's trace file, if any, does not contain TEXT
#   trace-seed DAYS "TEXT"  before the run, today's trace file holds TEXT and was last written
#                           DAYS days ago
#   file-has NAME "TEXT"    the file NAME, relative to the program's folder (a capture file the
#                           script named), exists and contains TEXT (escapes as for trace-has);
#                           a NAME starting with C: is on drive C: (C:quorst.ini)
#   file-absent NAME        after the run the file NAME (as for file-has) does not exist
#   write NAME "TEXT"       before the run, the file NAME in the program's folder holds TEXT
#                           (escapes as for trace-has); write-ro: the same, made read-only
#   roll-has "TEXT"         the simulated printer's paper roll contains TEXT (escapes as above)
#   file-is NAME "TEXT"     the file NAME (as for file-has) holds exactly TEXT (escapes as for
#                           trace-has; \x00 too)
#   file-size NAME BYTES    the file NAME (as for file-has) holds exactly BYTES bytes
#   include FILE            the lines of another scenario file of the same folder
#   setting "TEXT"          before the run, the stored trace switch (Wine's registry) is TEXT;
#                           setting none: the driver's keys do not exist (a first run). Without
#                           this line the switch is as the scenario before left it
#   setting-is "TEXT"       after the run, reg.exe reads the stored trace switch as TEXT
#   c-blocked               no file can be created in C:\ (a folder stands in the place of each
#                           weekday file and of quorst.ini); the trace-* directives and the
#                           C:NAME files then are those of the folder Tamrisk of the user's local
#                           application data
set -u

build= arch= ecfsim= scenarios= work=
only=()
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    --win64) build=$2; arch=x86_64; shift 2 ;;
    --ecfsim) ecfsim=$2; shift 2 ;;
    --scenarios) scenarios=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) only+=("$1"); shift ;;
  esac
done
if [[ -z $build || -z $arch || -z $ecfsim || -z $scenarios || -z $work ]]; then
  sed -n '6,8p' "$0" >&2
  exit 2
fi
if ((${#only[@]} == 0)) && [[ -n ${TAMRISK_WINE_SCENARIOS:-} ]]; then
  read -r -a only <<<"$TAMRISK_WINE_SCENARIOS"
fi

source "$(dirname "$0")/wine_prefix.sh"
wine_use_arch "$arch" "$build"
PORT=COM7

wine_require "$build/Tamrisk.dll" "$build/tamrisk_wine_e2e.exe"
[[ -x $ecfsim ]] || skip "$ecfsim is missing: cmake --build --preset linux"
norrivel=$build/sim/norrivel/Norrivel.DLL

mkdir -p "$work" || exit 1
run=$(mktemp -d "$work/run.XXXXXX") || exit 1
# "Held by another program" is a Linux program holding the pty exclusively (TIOCEXCL): Wine does
# not apply Windows sharing rules to serial devices, so a second Wine process could still open it.
# Root ignores TIOCEXCL through CAP_SYS_ADMIN, so as root Wine runs without that capability.
can_hold=1
if [[ $(id -u) == 0 ]]; then
  if setpriv --bounding-set -sys_admin true 2>/dev/null; then
    wine_wrap=(setpriv --bounding-set -sys_admin)
  else
    can_hold=0
  fi
fi

sim_pid= hold_pid=
stop_helpers() {
  [[ -n $hold_pid ]] && { kill "$hold_pid" 2>/dev/null; wait "$hold_pid" 2>/dev/null; }
  [[ -n $sim_pid ]] && { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }
  hold_pid= sim_pid=
}
failed=0
cleanup() {
  stop_helpers
  wine_stop
  if [[ ${TAMRISK_WINE_KEEP:-0} == 1 ]]; then
    echo "run folder kept: $run"
  elif ((failed)); then
    rm -rf "$WINEPREFIX"  # the prefix is large; the scenario folders tell what happened
    echo "scenario folders kept: $run"
  else
    rm -rf "$run"
  fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

if ! wine_start "$run"; then
  failed=1
  exit 1
fi

# Splits a directive's arguments: one output line per token, "h" + hex for text and hex bytes.
# Quoted texts take \" and \\ escapes.
tokens_to_hex() {
  local s=$1 text n hex
  local re_rep='^([0-9]+)\*"(([^"\\]|\\.)*)"' re_q='^"(([^"\\]|\\.)*)"' re_hex='^(([0-9a-fA-F]{2})+)($|[[:space:]])'
  while :; do
    s=${s#"${s%%[![:space:]]*}"}
    [[ -z $s ]] && return 0
    n=1
    if [[ $s =~ $re_rep ]]; then
      n=${BASH_REMATCH[1]} text=${BASH_REMATCH[2]}
    elif [[ $s =~ $re_q ]]; then
      text=${BASH_REMATCH[1]}
    elif [[ $s =~ $re_hex ]]; then
      printf '%s' "${BASH_REMATCH[1],,}"
      s=${s:${#BASH_REMATCH[1]}}
      continue
    else
      echo "bad token at: $s" >&2
      return 1
    fi
    s=${s:${#BASH_REMATCH[0]}}
    text=${text//\\\"/\"}
    text=${text//\\\\/\\}
    hex=$(printf '%s' "$text" | od -An -v -tx1 | tr -d ' \n')
    for ((; n > 0; n--)); do printf '%s' "$hex"; done
  done
}

# Words of a directive's arguments, each ended by a NUL: bare words or "quoted texts".
split_words() {
  local s=$1 text re_q='^"(([^"\\]|\\.)*)"' re_bare='^[^[:space:]"]+'
  while :; do
    s=${s#"${s%%[![:space:]]*}"}
    [[ -z $s ]] && return 0
    if [[ $s =~ $re_q ]]; then
      text=${BASH_REMATCH[1]}
      text=${text//\\\"/\"}
      printf '%s\0' "${text//\\\\/\\}"
    elif [[ $s =~ $re_bare ]]; then
      printf '%s\0' "${BASH_REMATCH[0]}"
    else
      echo "bad quoting at: $s" >&2
      return 1
    fi
    s=${s:${#BASH_REMATCH[0]}}
  done
}

# One quoted text argument of a directive, with \" and the escapes of printf %b (\xHH, \\).
quoted_text() {
  local re='^[[:space:]]*"(([^"\\]|\\.)*)"[[:space:]]*$' text
  [[ $1 =~ $re ]] || return 1
  text=${BASH_REMATCH[1]}
  printf '%b' "${text//\\\"/\"}"
}

# Waits up to 10 s for the first line of a file; prints it.
first_line() {
  local file=$1 i
  for ((i = 0; i < 200; i++)); do
    if [[ -s $file ]] && IFS= read -r line <"$file" && [[ -n $line ]]; then
      printf '%s' "$line"
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# The key of the stored trace switch in Wine's registry, and its value name.
SWITCH_KEY='HKLM\Software\Corvantis\Ferrolux 32 bits\V4.00'
SWITCH_VALUE='Gerar Log'

# reg.exe of the prefix; output and errors into the files given. Now and then Wine's launcher
# fails to start a program ("Application could not be started"); such a start is tried again.
wine_reg() {
  local out=$1 err=$2 attempt rc
  shift 2
  for attempt in 1 2 3; do
    timeout 60 "${wine_wrap[@]}" "$WINE" reg "$@" >"$out" 2>"$err"
    rc=$?
    grep -qs "could not be started" "$out" "$err" || return "$rc"
  done
  return "$rc"
}

# The switch stored as $3, or ($2 = none) the keys of a machine that has never run the driver;
# nothing for $2 = keep. One reg.exe at most, since every Wine start costs seconds.
seed_switch() {
  local dir=$1 how=$2 text=$3
  case $how in
    keep) return 0 ;;
    none)
      wine_reg "$dir/reg-delete.out" "$dir/reg-delete.err" delete 'HKLM\Software\Corvantis' /f
      return 0 ;;  # fails also when there is nothing to delete
  esac
  wine_reg "$dir/reg-add.out" "$dir/reg-add.err" add "$SWITCH_KEY" /v "$SWITCH_VALUE" /t REG_SZ \
    /d "$text" /f
}

# The stored switch as reg.exe shows it: the text after the type; fails when there is no value.
stored_switch() {
  local dir=$1 line
  wine_reg "$dir/reg-query.out" "$dir/reg-query.err" query "$SWITCH_KEY" /v "$SWITCH_VALUE" ||
    return 1
  line=$(tr -d '\r' <"$dir/reg-query.out" | grep -E "^[[:space:]]+$SWITCH_VALUE[[:space:]]+REG_SZ") ||
    return 1
  line=${line#*REG_SZ}
  printf '%s' "${line#"${line%%[![:space:]]*}"}"
}

# The scenario's lines with its includes put in place.
expand_scenario() {
  local file=$1 depth=${2:-0} line target
  ((depth < 4)) || { echo "include nested too deep in $file" >&2; return 1; }
  while IFS= read -r line || [[ -n $line ]]; do
    if [[ $line =~ ^include[[:space:]]+([^[:space:]]+)[[:space:]]*$ ]]; then
      target=$(dirname "$file")/${BASH_REMATCH[1]}
      [[ -f $target ]] || { echo "no such include: $target" >&2; return 1; }
      expand_scenario "$target" $((depth + 1)) || return 1
    else
      printf '%s\n' "$line"
    fi
  done <"$file"
}

# The processes below PID, at any depth.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}

# stop_program PID FRAMES AFTER FOR: once frames.hex of the scenario folder holds FRAMES frames,
# waits AFTER ms, then stops the Windows program started as PID (the process below it that runs
# tamrisk_wine_e2e.exe) for FOR ms.
stop_program() {
  local dir=$1 pid=$2 frames=$3 after=$4 for_ms=$5 i p
  for ((i = 0; i < 1200; i++)); do
    (($(grep -c . "$dir/frames.hex" 2>/dev/null) >= frames)) && break
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.05
  done
  sleep "$(printf '%d.%03d' $((after / 1000)) $((after % 1000)))"
  local -a stopped=()
  for p in $(descendants "$pid"); do
    grep -qa tamrisk_wine_e2e "/proc/$p/cmdline" 2>/dev/null && stopped+=("$p")
  done
  if ((${#stopped[@]} == 0)); then
    echo "    no program process to stop"
    return 1
  fi
  kill -STOP "${stopped[@]}"
  sleep "$(printf '%d.%03d' $((for_ms / 1000)) $((for_ms % 1000)))"
  kill -CONT "${stopped[@]}"
  echo "    the program (process ${stopped[*]}) was stopped for $for_ms ms"
}

# run_program DIR STOP_SPEC ENV...: plays DIR/script.scn; with a STOP_SPEC ("FRAMES AFTER FOR")
# the program is stopped for a while during the run. The program's exit code.
run_program() {
  local dir=$1 spec=$2
  shift 2
  (cd "$dir" && env "$@" timeout 120 "${wine_wrap[@]}" "$WINE" ./tamrisk_wine_e2e.exe \
    script.scn "$PORT" >program.out 2>program.err) &
  local program=$! stopper=
  if [[ -n $spec ]]; then
    # shellcheck disable=SC2086
    stop_program "$dir" "$program" $spec &
    stopper=$!
  fi
  wait "$program"
  local rc=$?
  [[ -n $stopper ]] && wait "$stopper"
  return "$rc"
}

run_scenario() {
  local file=$1 name dir
  name=$(basename "$file" .scn)
  dir=$run/$name
  mkdir -p "$dir"
  local -a sim_args=() envs=() want=() has=() lacks=() problems=() file_names=() file_texts=()
  local -a absent=() write_names=() write_texts=() write_modes=() rolls=()
  local -a exact_names=() exact_texts=() size_names=() sizes=()
  local library=0 hold=0 c_blocked=0 keyword rest number=0 line arg hex seed_days= seed_text=
  local setting_how=keep setting_text= check_setting=0 setting_want= stop_spec=
  if ! expand_scenario "$file" >"$dir/script.scn"; then
    echo "FAIL $name: bad include"
    return 1
  fi
  while IFS= read -r line || [[ -n $line ]]; do
    number=$((number + 1))
    line=${line%$'\r'}
    [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
    keyword=${line%%[[:space:]]*}
    rest=${line#"$keyword"}
    case $keyword in
      call|thread-call|sleep) ;;
      sim)
        if mapfile -d '' -t arg < <(split_words "$rest"); then sim_args+=("${arg[@]}"); else problems+=("line $number: bad quoting"); fi ;;
      env) envs+=("${rest#"${rest%%[![:space:]]*}"}") ;;
      library) library=1 ;;
      hold) hold=1 ;;
      c-blocked) c_blocked=1 ;;
      frame)
        if hex=$(tokens_to_hex "$rest"); then want+=("$hex"); else problems+=("line $number: bad frame"); fi ;;
      trace-has)
        if arg=$(quoted_text "$rest"); then has+=("$arg"); else problems+=("line $number: bad text"); fi ;;
      file-has)
        if [[ $rest =~ ^[[:space:]]+([^[:space:]\"]+)(.*)$ ]] && arg=$(quoted_text "${BASH_REMATCH[2]}"); then
          file_names+=("${BASH_REMATCH[1]}")
          file_texts+=("$arg")
        else
          problems+=("line $number: expected file-has NAME \"TEXT\"")
        fi ;;
      file-absent)
        if [[ $rest =~ ^[[:space:]]+([^[:space:]\"]+)[[:space:]]*$ ]]; then
          absent+=("${BASH_REMATCH[1]}")
        else
          problems+=("line $number: expected file-absent NAME")
        fi ;;
      write|write-ro)
        if [[ $rest =~ ^[[:space:]]+([^[:space:]\"/]+)(.*)$ ]] && arg=$(quoted_text "${BASH_REMATCH[2]}"); then
          write_names+=("${BASH_REMATCH[1]}")
          write_texts+=("$arg")
          write_modes+=("$keyword")
        else
          problems+=("line $number: expected $keyword NAME \"TEXT\"")
        fi ;;
      roll-has)
        if arg=$(quoted_text "$rest"); then rolls+=("$arg"); else problems+=("line $number: bad text"); fi ;;
      file-is)
        # Kept with its escapes and expanded at the check: $(...) would drop trailing line ends.
        local re_is='^[[:space:]]+([^[:space:]"]+)[[:space:]]+"(([^"\\]|\\.)*)"[[:space:]]*$'
        if [[ $rest =~ $re_is ]]; then
          exact_names+=("${BASH_REMATCH[1]}")
          exact_texts+=("${BASH_REMATCH[2]}")
        else
          problems+=("line $number: expected file-is NAME \"TEXT\"")
        fi ;;
      file-size)
        if [[ $rest =~ ^[[:space:]]+([^[:space:]]+)[[:space:]]+([0-9]+)[[:space:]]*$ ]]; then
          size_names+=("${BASH_REMATCH[1]}")
          sizes+=("${BASH_REMATCH[2]}")
        else
          problems+=("line $number: expected file-size NAME BYTES")
        fi ;;
      trace-seed)
        if [[ $rest =~ ^[[:space:]]+([0-9]+)(.*)$ ]] && seed_text=$(quoted_text "${BASH_REMATCH[2]}"); then
          seed_days=${BASH_REMATCH[1]}
        else
          problems+=("line $number: expected trace-seed DAYS \"TEXT\"")
        fi ;;
      trace-lacks)
        if arg=$(quoted_text "$rest"); then lacks+=("$arg"); else problems+=("line $number: bad text"); fi ;;
      setting)
        if [[ $rest =~ ^[[:space:]]+none[[:space:]]*$ ]]; then
          setting_how=none
        elif setting_text=$(quoted_text "$rest"); then
          setting_how=store
        else
          problems+=("line $number: expected setting \"TEXT\" or setting none")
        fi ;;
      stop-program)
        if [[ $rest =~ ^[[:space:]]+([0-9]+)[[:space:]]+([0-9]+)[[:space:]]+([0-9]+)[[:space:]]*$ ]]; then
          stop_spec="${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]}"
        else
          problems+=("line $number: expected stop-program FRAMES AFTER_MS FOR_MS")
        fi ;;
      setting-is)
        if setting_want=$(quoted_text "$rest"); then check_setting=1; else problems+=("line $number: bad text"); fi ;;
      *) problems+=("line $number: unknown directive $keyword") ;;
    esac
  done <"$dir/script.scn"
  if ((${#problems[@]})); then
    printf 'FAIL %s: %s\n' "$name" "${problems[@]}"
    return 1
  fi
  if ((hold && !can_hold)); then
    echo "SKIP $name: as root without the right to drop CAP_SYS_ADMIN no port can be held"
    return 0
  fi
  if ((library)) && [[ ! -f $norrivel ]]; then
    echo "FAIL $name: $norrivel is missing"
    return 1
  fi
  # A library of the other architecture would not load, and the driver would quietly take the
  # serial link instead.
  if ((library)) && [[ $(pe_machine "$norrivel") != "$(arch_machine "$wine_arch")" ]]; then
    echo "FAIL $name: $norrivel is not an $wine_arch DLL"
    return 1
  fi

  cp "$build/Tamrisk.dll" "$build/tamrisk_wine_e2e.exe" "$dir/" || return 1
  ((library)) && cp "$norrivel" "$dir/"
  rm -rf "$WINEPREFIX"/drive_c/*.log "$WINEPREFIX"/drive_c/quorst.ini \
    "$WINEPREFIX"/drive_c/users/*/AppData/Local/Tamrisk
  for i in "${!write_names[@]}"; do
    printf '%s' "${write_texts[i]}" >"$dir/${write_names[i]}" || return 1
    [[ ${write_modes[i]} == write-ro ]] && chmod a-w "$dir/${write_names[i]}"
  done
  local weekday trace_dir=$WINEPREFIX/drive_c
  if ((c_blocked)); then
    for weekday in Sun Mon Tue Wed Thu Fri Sat quorst; do
      mkdir -p "$WINEPREFIX/drive_c/$weekday.$([[ $weekday == quorst ]] && echo ini || echo log)"
    done
  fi
  if [[ -n $seed_days ]]; then
    local seeded
    seeded=$WINEPREFIX/drive_c/$(LC_ALL=C date +%a).log
    printf '%s' "$seed_text" >"$seeded"
    touch -d "$seed_days days ago" "$seeded"
  fi

  if ! seed_switch "$dir" "$setting_how" "$setting_text"; then
    echo "FAIL $name: reg.exe could not store the trace switch"
    return 1
  fi

  "$ecfsim" --record "$dir/frames.hex" --roll "$dir/roll.txt" "${sim_args[@]}" >"$dir/sim.out" 2>"$dir/sim.err" &
  sim_pid=$!
  local pty
  if ! pty=$(first_line "$dir/sim.out"); then
    echo "FAIL $name: ecfsim printed no device path"
    cat "$dir/sim.err"
    stop_helpers
    return 1
  fi
  ln -sfn "$pty" "$WINEPREFIX/dosdevices/${PORT,,}"
  if ((hold)); then
    # Holds the slave with TIOCEXCL (0x540C) until told to stop, then gives it back (TIOCNXCL).
    perl -e 'use Fcntl; sysopen(my $fh, $ARGV[0], O_RDWR | O_NOCTTY) or die "open: $!\n";
             ioctl($fh, 0x540C, 0) or die "TIOCEXCL: $!\n"; $| = 1; print "HELD\n";
             $SIG{TERM} = sub { ioctl($fh, 0x540D, 0); exit 0 }; sleep 1 while 1;' \
      "$pty" >"$dir/hold.out" 2>&1 &
    hold_pid=$!
    if ! first_line "$dir/hold.out" >/dev/null || [[ $(head -n1 "$dir/hold.out") != HELD ]]; then
      echo "FAIL $name: the port could not be held: $(cat "$dir/hold.out")"
      stop_helpers
      return 1
    fi
  fi

  local day_before day_after rc
  day_before=$(LC_ALL=C date +%a)
  run_program "$dir" "$stop_spec" "${envs[@]}"
  rc=$?
  # Now and then Wine fails to start a program at all (exit 1, not a word written, nothing sent
  # to the printer): that is Wine's, not the driver's, and the program is started once more.
  if ((rc == 1)) && [[ ! -s $dir/program.out && ! -s $dir/program.err ]] &&
     ! grep -q . "$dir/frames.hex" 2>/dev/null; then
    echo "    the program did not start (exit 1, no output): started once more"
    run_program "$dir" "$stop_spec" "${envs[@]}"
    rc=$?
  fi
  day_after=$(LC_ALL=C date +%a)
  stop_helpers

  local ok=1
  sed 's/^/    /' "$dir/program.out"
  wine_check_arch "$dir/program.out" || ok=0
  if ((rc != 0)); then
    ok=0
    echo "    program exit code $rc"
    [[ -s $dir/program.err ]] && sed 's/^/    stderr: /' "$dir/program.err" | head -20
  fi

  local -a got=()
  [[ -f $dir/frames.hex ]] && mapfile -t got < <(tr -d ' \r' <"$dir/frames.hex" | sed '/^$/d')
  local i
  for ((i = 0; i < ${#want[@]} || i < ${#got[@]}; i++)); do
    if [[ ${want[i]:-} != "${got[i]:-}" ]]; then
      ok=0
      echo "    frame $((i + 1)) differs"
      echo "      expected: ${want[i]:-(none)}"
      echo "      recorded: ${got[i]:-(none)}"
    fi
  done
  if ((${#want[@]} && ok)); then
    echo "    ${#want[@]} frame(s) as expected"
  fi

  if ((c_blocked)); then
    local found
    for found in "$WINEPREFIX"/drive_c/users/*/AppData/Local/Tamrisk; do
      [[ -d $found ]] && trace_dir=$found
    done
  fi
  local trace=
  for day in "$day_before" "$day_after"; do
    [[ -f $trace_dir/$day.log ]] && trace=$trace_dir/$day.log
  done
  [[ -n $trace ]] && cp "$trace" "$dir/"
  for text in "${has[@]}"; do
    if [[ -z $trace ]]; then
      ok=0
      echo "    no trace file c:\\$day_after.log"
      break
    fi
    grep -qaF -- "$text" "$trace" || { ok=0; echo "    trace lacks \"$text\""; }
  done
  for text in "${lacks[@]}"; do
    [[ -n $trace ]] && grep -qaF -- "$text" "$trace" && { ok=0; echo "    trace holds \"$text\""; }
  done

  if ((check_setting)); then
    local stored
    if ! stored=$(stored_switch "$dir"); then
      ok=0
      echo "    reg.exe finds no stored trace switch"
    elif [[ $stored != "$setting_want" ]]; then
      ok=0
      echo "    stored trace switch is \"$stored\", expected \"$setting_want\""
    fi
  fi

  # C:NAME is a file on drive C:, any other NAME one in the program's folder.
  local file
  for i in "${!file_names[@]}"; do
    file=$dir/${file_names[i]}
    [[ ${file_names[i]} == C:* ]] && file=$trace_dir/${file_names[i]#C:}
    if [[ ! -f $file ]]; then
      ok=0
      echo "    no file ${file_names[i]}"
    elif ! grep -qaF -- "${file_texts[i]}" "$file"; then
      ok=0
      echo "    ${file_names[i]} lacks \"${file_texts[i]}\""
    fi
  done
  local gone
  for gone in "${absent[@]}"; do
    file=$dir/$gone
    [[ $gone == C:* ]] && file=$trace_dir/${gone#C:}
    [[ -e $file ]] && { ok=0; echo "    $gone exists"; }
  done
  local roll=
  [[ -f $dir/roll.txt ]] && roll=$(<"$dir/roll.txt")
  for text in "${rolls[@]}"; do
    [[ $roll == *"$text"* ]] || { ok=0; echo "    the paper roll lacks \"$text\""; }
  done

  for i in "${!exact_names[@]}"; do
    file=$dir/${exact_names[i]}
    [[ ${exact_names[i]} == C:* ]] && file=$WINEPREFIX/drive_c/${exact_names[i]#C:}
    if [[ ! -f $file ]]; then
      ok=0
      echo "    no file ${exact_names[i]}"
    elif ! printf '%b' "${exact_texts[i]//\\\"/\"}" | cmp -s - "$file"; then
      ok=0
      echo "    ${exact_names[i]} is not \"${exact_texts[i]}\"; it holds:"
      od -An -c "$file" | head -5 | sed 's/^/      /'
    fi
  done
  local size
  for i in "${!size_names[@]}"; do
    file=$dir/${size_names[i]}
    [[ ${size_names[i]} == C:* ]] && file=$WINEPREFIX/drive_c/${size_names[i]#C:}
    size=$(stat -c %s "$file" 2>/dev/null) || size=none
    if [[ $size != "${sizes[i]}" ]]; then
      ok=0
      echo "    ${size_names[i]} holds $size bytes, expected ${sizes[i]}"
    fi
  done

  if ((ok)); then
    echo "PASS $name"
    return 0
  fi
  echo "FAIL $name (files in $dir)"
  return 1
}

passed=0 total=0
for file in "$scenarios"/*.scn; do
  name=$(basename "$file" .scn)
  if ((${#only[@]})); then
    match=0
    for want_name in "${only[@]}"; do [[ $want_name == "$name" ]] && match=1; done
    ((match)) || continue
  fi
  total=$((total + 1))
  echo "--- $name"
  if run_scenario "$file"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "$passed of $total scenario(s) passed"
((total > 0)) || { echo "FAIL: no scenario matched"; failed=1; }
((failed == 0))
