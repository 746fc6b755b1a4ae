; The Windows installer of Perchlet, made by scripts/windows/package.sh:
;   makensis -DVERSION=x.y.z -DSTAGE=<dir> -DICON=<perchlet.ico> -DOUTFILE=<setup.exe> perchlet.nsi
; STAGE holds the installed tree: perchlet.exe and doc\ with the licence texts.
;
; It installs for the current user only, without administrator rights, into
; %LOCALAPPDATA%\Programs\Perchlet. That folder stays writable, so the program
; keeps Perchlet.ini and its two lists beside itself. The uninstaller removes
; what the installer put there, the Start-menu entry and its own registry key,
; and leaves the user's files (and so the folder, when there are any).

; A 64-bit installer for the 64-bit program (Unicode, as every amd64 target is).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh

!define NAME "Perchlet"
!define PUBLISHER "Perchlet developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Perchlet"
; The program's own start-at-log-in value.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
; A second install goes where the first one went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${NAME}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${NAME} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\perchlet.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\doc\LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the default; Windows picks Japanese on a Japanese system.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

Section "Perchlet" SecProgram
    SectionIn RO
    ; The current user's Start menu and application-data folders.
    SetShellVarContext current

    SetOutPath "$INSTDIR"
    File "${STAGE}\perchlet.exe"
    SetOutPath "$INSTDIR\doc"
    File "${STAGE}\doc\LICENSE"
    File "${STAGE}\doc\LGPL-3.txt"
    File "${STAGE}\doc\Qt-copyright.txt"
    File "${STAGE}\doc\README.md"
    SetOutPath "$INSTDIR"

    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\perchlet.exe" "" "$INSTDIR\perchlet.exe" 0

    ; The entry of "Apps" / "Add or Remove Programs", for this user only.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\perchlet.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ; The size of the installed files in KiB.
    SectionGetSize ${SecProgram} $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    SetShellVarContext current

    ; Only the files the installer put here: Perchlet.ini, PerchletDay1.csv and
    ; PerchletDay2.csv are the user's and stay, and with them the folder.
    Delete "$INSTDIR\perchlet.exe"
    Delete "$INSTDIR\doc\LICENSE"
    Delete "$INSTDIR\doc\LGPL-3.txt"
    Delete "$INSTDIR\doc\Qt-copyright.txt"
    Delete "$INSTDIR\doc\README.md"
    RMDir "$INSTDIR\doc"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\${NAME}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"

    ; Start at log-in, when it starts the program just removed, would only
    ; report a missing file at every log-in.
    ReadRegStr $0 HKCU "${RUN_KEY}" "Perchlet"
    ${If} $0 == '"$INSTDIR\perchlet.exe"'
        DeleteRegValue HKCU "${RUN_KEY}" "Perchlet"
    ${EndIf}
SectionEnd
