@echo off
rem Starts one of the programs (its name is the argument) in the user's work folder,
rem Documents\dosnum, which it makes on first use with the example input.txt and zad4.dat;
rem files already there are the user's and are left as they are. The Start menu's shortcuts
rem run it in a console that stays open: cmd /k ""<this folder>\dosnum-start.cmd" polyval".
setlocal EnableExtensions DisableDelayedExpansion
set "dosnum_program=%~1"
if not exist "%~dp0%dosnum_program%.exe" (
  echo dosnum-start: no program "%dosnum_program%" in "%~dp0" 1>&2
  exit /b 2
)
set "dosnum_work=%USERPROFILE%\Documents\dosnum"
if not exist "%dosnum_work%\" mkdir "%dosnum_work%"
if not exist "%dosnum_work%\" (
  echo dosnum-start: cannot make the folder "%dosnum_work%" 1>&2
  exit /b 1
)
for %%f in (input.txt zad4.dat) do (
  if not exist "%dosnum_work%\%%f" copy /b "%~dp0examples\%%f" "%dosnum_work%\%%f" >nul
)
rem The folder is changed after endlocal, so that the console stays in it after the program.
endlocal & cd /d "%dosnum_work%" & "%~dp0%dosnum_program%.exe"
