#!/usr/bin/env bash
# Checks that a Windows program runs on a bare Windows XP SP3: it imports only DLLs that come with
# the system, none of the functions that appeared after XP, and asks for no newer subsystem.
# Usage: check_imports.sh PROGRAM.exe OBJDUMP
# Exit 0: fine; 1: a forbidden import; 77: the program is not built (ctest shows a skip).
set -u
exe=$1 objdump=$2
[[ -f $exe ]] || { echo "SKIP: $exe is missing: cmake --preset win32 && cmake --build --preset win32"; exit 77; }
command -v "$objdump" >/dev/null || { echo "SKIP: $objdump is missing"; exit 77; }

headers=$("$objdump" -p "$exe") || exit 1

# System DLLs of Windows XP (lower case).
system_dlls=" kernel32.dll user32.dll gdi32.dll advapi32.dll msvcrt.dll shell32.dll comctl32.dll comdlg32.dll ole32.dll oleaut32.dll ws2_32.dll winmm.dll version.dll shlwapi.dll "
# Functions that the runtimes reach for but that Windows XP does not have.
post_xp=" GetTickCount64 InitializeSRWLock AcquireSRWLockExclusive AcquireSRWLockShared ReleaseSRWLockExclusive ReleaseSRWLockShared TryAcquireSRWLockExclusive InitializeConditionVariable SleepConditionVariableCS SleepConditionVariableSRW WakeConditionVariable WakeAllConditionVariable InitOnceExecuteOnce InitOnceBeginInitialize FlsAlloc FlsFree FlsGetValue FlsSetValue GetSystemTimePreciseAsFileTime CreateEventExA CreateEventExW CreateMutexExW CreateSemaphoreExW InitializeCriticalSectionEx GetFileInformationByHandleEx SetFileInformationByHandle CancelIoEx GetFinalPathNameByHandleA GetFinalPathNameByHandleW QueryFullProcessImageNameA QueryFullProcessImageNameW CreateSymbolicLinkA CreateSymbolicLinkW GetCurrentProcessorNumber GetLocaleInfoEx LCMapStringEx CompareStringEx GetUserDefaultLocaleName GetErrorMode "

failed=0
mapfile -t dlls < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
((${#dlls[@]})) || { echo "FAIL: no import table found in $exe"; exit 1; }
for dll in "${dlls[@]}"; do
  lower=${dll,,}
  if [[ $system_dlls != *" $lower "* ]]; then
    echo "FAIL: imports $dll, which is not a Windows system DLL"
    failed=1
  fi
done

# Imported names: the lines of the import tables that end in a hint and a name.
mapfile -t names < <(awk '/DLL Name:/{on=1} /^$/{on=0} on && NF==3 && $2 ~ /^[0-9]+$/ {print $3}' <<<"$headers")
for name in "${names[@]}"; do
  if [[ $post_xp == *" $name "* ]]; then
    echo "FAIL: imports $name, which Windows XP does not have"
    failed=1
  fi
done

# Windows XP is version 5.1: a program that asks for a newer subsystem does not start there.
major=$(awk '/^MajorSubsystemVersion/{print $2}' <<<"$headers")
minor=$(awk '/^MinorSubsystemVersion/{print $2}' <<<"$headers")
if ((major * 100 + minor > 501)); then
  echo "FAIL: subsystem version $major.$minor is newer than Windows XP's 5.1"
  failed=1
fi

if ((failed == 0)); then
  echo "$exe: imports ${dlls[*]} (${#names[@]} functions), subsystem $major.$minor"
fi
exit $failed
