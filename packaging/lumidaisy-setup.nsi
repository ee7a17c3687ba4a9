; The Windows installer: lumidaisy.scr into System32, an entry in Add or
; Remove Programs with an uninstaller, and, when run interactively, the offer
; to make Lumidaisy the current screen saver. Built by the Windows build:
;
;   makensis -DVERSION=1.0 -DVERSION_QUAD=1.0.0.0 -DSCR=path\to\lumidaisy.scr
;            -DUNINSTALLER=path\to\lumidaisy-uninstall.exe
;            -DOUTFILE=path\to\lumidaisy-setup.exe lumidaisy-setup.nsi
;
; /S installs silently and leaves the current screen saver as it is; an
; install that cannot be made exits non-zero and leaves nothing behind (see
; the exit codes below). The uninstaller (lumidaisy-uninstall.nsi, built
; first) removes the program and its entry, clears the current screen
; saver only when it names our file, and keeps the user's settings file.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all

!ifndef VERSION | VERSION_QUAD | SCR | UNINSTALLER | OUTFILE
   !error "VERSION, VERSION_QUAD, SCR, UNINSTALLER and OUTFILE must be defined"
!endif

!include "${__FILEDIR__}/lumidaisy-names.nsh"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Lumidaisy"
ShowInstDetails show

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${NAME} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Free to use and share"

Page directory
Page instfiles

Function .onInit
   SetRegView 64
FunctionEnd

; Exit codes besides 0: 2 when the program could not be put in place (a
; System32, program folder or registry that cannot be written), 3 when
; lumidaisy.scr is running and cannot be replaced. Either way the machine
; is left as it was: no entry, no uninstaller, no half-written program, and
; a saver that was there stays.

Var existed   ; "1" when System32 held lumidaisy.scr before this run
Var stage     ; what this run has written: 0 the program, 1 the uninstaller, 2 the entry

; Undo:
;  Takes back what this run wrote, in the reverse order: the entry, the
;  uninstaller and its folder (when empty), and the program when there was
;  none before (a half-written copy included). A program that was there
;  before is never touched, nor what this run did not reach.
Function Undo
   IntCmp $stage 2 0 +2
   DeleteRegKey HKLM "${UNINSTALL_KEY}"
   IntCmp $stage 1 0 +3
   Delete "$INSTDIR\uninstall.exe"
   RMDir "$INSTDIR"
   StrCmp $existed "1" +2
   Delete "$SYSDIR\lumidaisy.scr"
FunctionEnd

; Fail:
;  Undoes this run, says why ($R1) unless silent, and ends the installer
;  with exit code $R0.
Function Fail
   Call Undo
   DetailPrint "$R1"
   MessageBox MB_OK|MB_ICONSTOP "$R1" /SD IDOK
   SetErrorLevel $R0
   Quit
FunctionEnd

Section "Install"
   ; A 64-bit installer: $SYSDIR is the real System32.
   StrCpy $existed "0"
   StrCpy $stage 0
   IfFileExists "$SYSDIR\lumidaisy.scr" 0 +2
   StrCpy $existed "1"

   ; The program first: nothing else is written unless it is in place.
   SetOutPath "$SYSDIR"
   ClearErrors
   File "/oname=lumidaisy.scr" "${SCR}"
   IfErrors 0 placed
   ; A folder that takes a new file, yet no new program: the one there is
   ; running (or held open).
   ClearErrors
   GetTempFileName $0 "$SYSDIR"
   IfErrors unwritable
   Delete $0
   StrCmp $existed "1" 0 unwritable
   StrCpy $R0 ${EXIT_IN_USE}
   StrCpy $R1 "$SYSDIR\lumidaisy.scr is in use (a saver running?) and cannot be replaced: nothing was installed. End it and run the setup again."
   Call Fail
unwritable:
   StrCpy $R0 ${EXIT_UNWRITABLE}
   StrCpy $R1 "Cannot write $SYSDIR\lumidaisy.scr: nothing was installed."
   Call Fail
placed:

   StrCpy $stage 1
   ClearErrors
   SetOutPath "$INSTDIR"
   File "/oname=uninstall.exe" "${UNINSTALLER}"
   IfErrors 0 +4
   StrCpy $R0 ${EXIT_UNWRITABLE}
   StrCpy $R1 "Cannot write the uninstaller $INSTDIR\uninstall.exe: the setup stopped."
   Call Fail

   StrCpy $stage 2
   ClearErrors
   WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
   WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
   WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
   WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\lumidaisy.scr"
   WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
   WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
   WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
   WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
   WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
   IfErrors 0 +4
   StrCpy $R0 ${EXIT_UNWRITABLE}
   StrCpy $R1 "Cannot write the entry in Add or Remove Programs: the setup stopped."
   Call Fail

   IfSilent done
   MessageBox MB_YESNO|MB_ICONQUESTION "Make ${NAME} your current screen saver?" IDNO done
   WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\lumidaisy.scr"
   WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
   ; Windows' own way of installing a saver: it becomes the current one and
   ; the Screen Saver settings open with it selected.
   Exec '"$SYSDIR\rundll32.exe" desk.cpl,InstallScreenSaver $SYSDIR\lumidaisy.scr'
done:
SectionEnd
