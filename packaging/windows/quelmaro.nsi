; Quelmaro's Windows installer, built by scripts/windows with makensis from
; the same folder of files as the zip. It installs for the current user
; only: no administrator rights, the folder under the user's local programs,
; the Start-menu entry and the uninstall entry in the user's own registry.
;   makensis -DVERSION=1.3 -DFILE_VERSION=1.3.0.0 -DSTAGE=<folder> -DLISTS=<folder> -DOUTFILE=<exe>
;            -DSIZE_KB=<n> -DURL=<maker's address> quelmaro.nsi
; LISTS holds install-files.nsh and uninstall-files.nsh, the File and Delete
; lines for every file of STAGE, so that the uninstaller removes exactly
; what was installed and nothing a person put beside it.
; Silent: setup.exe /S [/D=C:\folder], uninstall.exe /S.

Unicode true
; This Wine and 64-bit Windows start the 64-bit stub; the program is 64-bit.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define APP "Quelmaro"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
; An earlier install is upgraded where it is, unless /D= says otherwise.
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${APP}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Instalador do ${APP}"
VIAddVersionKey /LANG=0 "CompanyName" "${APP}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${APP}"

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${STAGE}/quelmaro.ico"
!define MUI_UNICON "${STAGE}/quelmaro.ico"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\quelmaro.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Abrir o ${APP} agora"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; What stays is said where the uninstall ends.
!define MUI_FINISHPAGE_TEXT "O ${APP} foi removido deste computador.$\r$\n$\r$\n\
Foram mantidos: os backups das gravações (em $APPDATA\${APP}\backups), \
os arquivos de configurações que você salvou e a porta lembrada pelo programa. \
Apague-os à mão se não precisar mais deles."
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "PortugueseBR"

Section
  ; An older install's own uninstaller takes away the files this version no
  ; longer has; run in place (_?=) it is finished before the new files come.
  ReadRegStr $0 HKCU "${UNINST_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
  ${EndIf}

  !include "${LISTS}/install-files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\quelmaro.exe" "" "$INSTDIR\quelmaro.ico" 0

  ; The user's list of installed programs.
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${APP}"
  WriteRegStr HKCU "${UNINST_KEY}" "URLInfoAbout" "${URL}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\quelmaro.ico"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Only what the installer put there: backups and settings files live
  ; elsewhere, and a folder keeps whatever else a person put in it.
  !include "${LISTS}/uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegKey HKCU "${UNINST_KEY}"
SectionEnd
