@echo off
rem Rehearse without a printer: the simulated fiscal printer on 127.0.0.1, port %1 (4001 unless
rem given), where the optional COM9 mapping of the installer points. Its fiscal memory and paper
rem roll are kept in the user's Tamrisk folder, which uninstalling leaves alone.
setlocal
set "port=%~1"
if "%port%"=="" set "port=4001"
set "data=%LOCALAPPDATA%"
if "%data%"=="" set "data=%APPDATA%"
set "data=%data%\Tamrisk"
if not exist "%data%" mkdir "%data%"
echo The simulated printer answers on COM9 (tcp://127.0.0.1:%port%). Close this window to stop it.
echo Its page (the roll, the fiscal memory, the frames, faults at a click) is at the address on the
echo line below that starts with "page:": open it in a browser. The token in it is the page's key.
rem The page on a free port of 127.0.0.1: its address, with a new token each time, is printed.
"%~dp0ecfsim.exe" --fiscal --listen %port% --state "%data%\ecfsim-memory.txt" --roll "%data%\ecfsim-roll.txt" --web 0
