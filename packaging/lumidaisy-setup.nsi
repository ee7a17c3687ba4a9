; The Windows installer: lumidaisy.scr into System32, an entry in Add or
; Remove Programs with an uninstaller, and, when run interactively, the offer
; to make Lumidaisy the current screen saver. Built by the Windows build:
;
;   makensis -DVERSION=1.0 -DVERSION_QUAD=1.0.0.0 -DSCR=path\to\lumidaisy.scr
;            -DOUTFILE=path\to\lumidaisy-setup.exe lumidaisy-setup.nsi
;
; /S installs silently and leaves the current screen saver as it is. The
; uninstaller removes the program and its entry, clears the current screen
; saver only when it names our file, and keeps the user's settings file.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all

!ifndef VERSION | VERSION_QUAD | SCR | OUTFILE
   !error "VERSION, VERSION_QUAD, SCR and OUTFILE must be defined"
!endif

!define NAME "Lumidaisy Screen Saver"
!define PUBLISHER "Quillomar Software"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumidaisy"
!define DESKTOP_KEY "Control Panel\Desktop"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Lumidaisy"
ShowInstDetails show
ShowUninstDetails show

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
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
   SetRegView 64
FunctionEnd

Function un.onInit
   SetRegView 64
FunctionEnd

Section "Install"
   ; A 64-bit installer: $SYSDIR is the real System32.
   SetOutPath "$SYSDIR"
   File "/oname=lumidaisy.scr" "${SCR}"

   SetOutPath "$INSTDIR"
   WriteUninstaller "$INSTDIR\uninstall.exe"

   WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
   WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
   WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
   WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\lumidaisy.scr"
   WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
   WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
   WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
   WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
   WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

   IfSilent done
   MessageBox MB_YESNO|MB_ICONQUESTION "Make ${NAME} your current screen saver?" IDNO done
   WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\lumidaisy.scr"
   WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
   ; Windows' own way of installing a saver: it becomes the current one and
   ; the Screen Saver settings open with it selected.
   Exec '"$SYSDIR\rundll32.exe" desk.cpl,InstallScreenSaver $SYSDIR\lumidaisy.scr'
done:
SectionEnd

; ClearCurrentSaver:
;  Removes the current screen saver setting when it names our file, by its
;  long or its short (8.3) name; any other saver stays chosen.
Function un.ClearCurrentSaver
   ClearErrors
   ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
   IfErrors done
   GetFullPathName /SHORT $1 "$SYSDIR\lumidaisy.scr"
   StrCmp $0 "$SYSDIR\lumidaisy.scr" clear
   StrCmp $1 "" done
   StrCmp $0 $1 clear done
clear:
   DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
done:
FunctionEnd

Section "Uninstall"
   ; before the file goes, while its short name can still be asked for
   Call un.ClearCurrentSaver
   Delete "$SYSDIR\lumidaisy.scr"
   Delete "$INSTDIR\uninstall.exe"
   RMDir "$INSTDIR"
   DeleteRegKey HKLM "${UNINSTALL_KEY}"
   ; The settings file in %APPDATA%\Quillomar Software is the user's: it stays.
SectionEnd
