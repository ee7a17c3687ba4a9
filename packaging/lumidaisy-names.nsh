; The names the installer and the uninstaller share.

!define NAME "Lumidaisy Screen Saver"
!define PUBLISHER "Quillomar Software"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumidaisy"
!define DESKTOP_KEY "Control Panel\Desktop"

; Exit codes besides 0, of both: 2 when System32, the program folder or the
; registry cannot be written, 3 when lumidaisy.scr is running and cannot be
; replaced or removed.
!define EXIT_UNWRITABLE 2
!define EXIT_IN_USE 3
