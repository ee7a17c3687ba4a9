; The Windows uninstaller, which the installer puts into the program folder
; as uninstall.exe: removes lumidaisy.scr from System32 and the entry in Add
; or Remove Programs, clears the current screen saver only when it names our
; file, and keeps the user's settings file. Built before the installer,
; which carries it:
;
;   makensis -DVERSION=1.0 -DVERSION_QUAD=1.0.0.0
;            -DOUTFILE=path\to\lumidaisy-uninstall.exe lumidaisy-uninstall.nsi
;
; It is an ordinary program, not NSIS's own kind of uninstaller: that one
; hands its work to a copy of itself in the temporary folder and ends at
; once with 0, so whoever runs it never learns whether anything went. This
; one does the work itself, and its exit code says how it went: 0 when the
; program is gone; 3 when lumidaisy.scr is running (a saver, its preview or
; its settings) and cannot be removed, 2 when System32 cannot be written.
; In both of these nothing is removed: the program, the entry and this
; uninstaller stay, so that it can be run again once the saver has ended;
; 1 when the user cancels. /S runs it silently, without asking. A running program cannot remove its own file, so a
; copy of it in the temporary folder, started last with /REMOVE=FOLDER,
; removes the uninstaller and the program folder once this run has ended.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all

!ifndef VERSION | VERSION_QUAD | OUTFILE
   !error "VERSION, VERSION_QUAD and OUTFILE must be defined"
!endif

!include "${__FILEDIR__}/lumidaisy-names.nsh"
!include "FileFunc.nsh"

Name "${NAME}"
Caption "${NAME} Uninstall"
OutFile "${OUTFILE}"
ShowInstDetails show

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${NAME} Uninstall"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Free to use and share"

Page instfiles

Var removing   ; in the copy: the program folder whose uninstaller it removes

Function .onInit
   SetRegView 64
   ; the program folder is where this uninstaller lies
   StrCpy $INSTDIR $EXEDIR
   ${GetParameters} $0
   ClearErrors
   ${GetOptions} $0 "/REMOVE=" $removing
   IfErrors confirm
   SetSilent silent
   Return
confirm:
   StrCpy $removing ""
   MessageBox MB_OKCANCEL|MB_ICONQUESTION "Remove ${NAME} from this computer? Your settings file stays." \
      /SD IDOK IDOK +3
   SetErrorLevel 1   ; cancelled
   Quit
FunctionEnd

; Fail:
;  Says why ($R1) unless silent, and ends the run with exit code $R0.
Function Fail
   DetailPrint "$R1"
   MessageBox MB_OK|MB_ICONSTOP "$R1" /SD IDOK
   SetErrorLevel $R0
   Quit
FunctionEnd

; ClearCurrentSaver:
;  Removes the current screen saver setting when it names our file, by its
;  long name or by its short (8.3) name, which is in $1; any other saver
;  stays chosen.
Function ClearCurrentSaver
   ClearErrors
   ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
   IfErrors done
   StrCmp $0 "$SYSDIR\lumidaisy.scr" clear
   StrCmp $1 "" done
   StrCmp $0 $1 clear done
clear:
   DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
done:
FunctionEnd

; RemoveSelf:
;  Starts a copy of this uninstaller in the temporary folder to remove this
;  one and the program folder once it has ended. Where that cannot be
;  done, they go at the next restart.
Function RemoveSelf
   GetTempFileName $0
   ClearErrors
   CopyFiles /SILENT "$EXEPATH" $0
   IfErrors late
   Exec '"$0" /S /REMOVE="$INSTDIR"'
   IfErrors late
   Return
late:
   Delete $0
   Delete /REBOOTOK "$EXEPATH"
   RMDir /REBOOTOK "$INSTDIR"
FunctionEnd

; RemoveUninstaller:
;  In the copy: removes the uninstaller in $removing as soon as the
;  uninstaller has ended (trying for up to 60 s, else at the next
;  restart), then the folder when it is empty, and leaves itself to be
;  deleted at the next restart.
Function RemoveUninstaller
   StrCpy $1 0
retry:
   Delete "$removing\uninstall.exe"
   IfFileExists "$removing\uninstall.exe" 0 gone
   IntOp $1 $1 + 1
   IntCmp $1 600 late
   Sleep 100
   Goto retry
late:
   Delete /REBOOTOK "$removing\uninstall.exe"
   RMDir /REBOOTOK "$removing"
   Goto self
gone:
   RMDir "$removing"
self:
   Delete /REBOOTOK "$EXEPATH"
FunctionEnd

Section "-Remove"
   ; out of the program folder, so that it can go
   SetOutPath "$TEMP"
   StrCmp $removing "" 0 copy
   ; a 64-bit program: $SYSDIR is the real System32. The short name is
   ; asked for while the file is there.
   GetFullPathName /SHORT $1 "$SYSDIR\lumidaisy.scr"

   ; The program first: nothing else goes unless it is gone.
   Delete "$SYSDIR\lumidaisy.scr"
   IfFileExists "$SYSDIR\lumidaisy.scr" 0 removed
   ; A folder that takes a new file, yet the program stays: it is running
   ; (or held open).
   ClearErrors
   GetTempFileName $0 "$SYSDIR"
   IfErrors unwritable
   Delete $0
   StrCpy $R0 ${EXIT_IN_USE}
   StrCpy $R1 "$SYSDIR\lumidaisy.scr is in use (a saver running?) and cannot be removed: nothing was uninstalled. End it and run the uninstaller again."
   Call Fail
unwritable:
   StrCpy $R0 ${EXIT_UNWRITABLE}
   StrCpy $R1 "Cannot remove $SYSDIR\lumidaisy.scr: nothing was uninstalled."
   Call Fail
removed:

   Call ClearCurrentSaver
   DeleteRegKey HKLM "${UNINSTALL_KEY}"
   Call RemoveSelf
   ; The settings file in %APPDATA%\Quillomar Software is the user's: it stays.
   Return
copy:
   Call RemoveUninstaller
SectionEnd
