; The Windows installer of Quorvan, made by scripts/package-windows.sh with makensis:
;   makensis -INPUTCHARSET UTF8 -DVERSION=0.1.0 -DVERSION4=0.1.0.0 -DSTAGE=FOLDER -DOUTFILE=SETUP.EXE
;            packaging/windows/quorvan.nsi
; STAGE holds what the installation holds: Quorvan.exe, Quorvan.txt and _image\ with the six
; icons. The installer puts them under Program Files for all users, adds a Start-menu entry and
; registers its uninstaller with the system. Both take /S to run without a window.

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!ifndef VERSION | VERSION4 | STAGE | OUTFILE
  !error "VERSION, VERSION4, STAGE and OUTFILE must be defined (-DNAME=VALUE)"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvan"
!define SHORTCUT "$SMPROGRAMS\Quorvan.lnk"

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

Name "Quorvan"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Quorvan"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Quorvan ${VERSION}"

!define MUI_ICON "..\..\res\quorvan.ico"
!define MUI_UNICON "..\..\res\quorvan.ico"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one for a system whose language is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString ShortcutComment ${LANG_ENGLISH} "Turns the text log of a forum conference room into an HTML archive"
LangString ShortcutComment ${LANG_JAPANESE} "会議室のテキスト形式ログからHTML形式ログを作成します"
LangString StillRunning ${LANG_ENGLISH} "Quorvan.exe cannot be removed while it runs. Close Quorvan and uninstall again."
LangString StillRunning ${LANG_JAPANESE} "Quorvan.exe が実行中のため削除できません。Quorvan を終了してから、もう一度アンインストールしてください。"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Quorvan"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Quorvan ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "Quorvan"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Quorvan"

Section "Quorvan"
  SectionIn RO
  SetShellVarContext all

  SetOutPath "$INSTDIR"
  File "${STAGE}/Quorvan.exe"
  File "${STAGE}/Quorvan.txt"
  File "${STAGE}/Quorvan-en.txt"
  SetOutPath "$INSTDIR\_image"
  File "${STAGE}/_image/rootmes1.gif"
  File "${STAGE}/_image/rootmes2.gif"
  File "${STAGE}/_image/rootmes4.gif"
  File "${STAGE}/_image/leafmes1.gif"
  File "${STAGE}/_image/leafmes2.gif"
  File "${STAGE}/_image/leafmes4.gif"
  ; The message catalogs: the dialog in the user's UI language.
  SetOutPath "$INSTDIR\locale\en\LC_MESSAGES"
  File "${STAGE}/locale/en/LC_MESSAGES/quorvan.mo"
  SetOutPath "$INSTDIR\locale\ja\LC_MESSAGES"
  File "${STAGE}/locale/ja/LC_MESSAGES/quorvan.mo"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The program's current directory is where its file choosers start and where it saves
  ; parameter shortcuts, so the Start-menu entry starts it in the user's own profile folder,
  ; which the shell expands for whoever starts it; the program's folder is not writable for
  ; users. The program finds its help beside itself.
  StrCpy $OUTDIR "%USERPROFILE%"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\Quorvan.exe" "" "$INSTDIR\Quorvan.exe" 0 \
      SW_SHOWNORMAL "" "$(ShortcutComment)"
  StrCpy $OUTDIR "$INSTDIR"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quorvan"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Quorvan"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Quorvan.exe,0"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; Removes exactly what the installer wrote: files that the user put into the folder stay, and
; so does the folder with them. While the program runs, nothing is removed.
Section "Uninstall"
  SetShellVarContext all
  Delete "$INSTDIR\Quorvan.exe"
  ${If} ${FileExists} "$INSTDIR\Quorvan.exe"
    MessageBox MB_OK|MB_ICONSTOP "$(StillRunning)" /SD IDOK
    Abort
  ${EndIf}

  Delete "${SHORTCUT}"
  Delete "$INSTDIR\Quorvan.txt"
  Delete "$INSTDIR\Quorvan-en.txt"
  Delete "$INSTDIR\_image\rootmes1.gif"
  Delete "$INSTDIR\_image\rootmes2.gif"
  Delete "$INSTDIR\_image\rootmes4.gif"
  Delete "$INSTDIR\_image\leafmes1.gif"
  Delete "$INSTDIR\_image\leafmes2.gif"
  Delete "$INSTDIR\_image\leafmes4.gif"
  RMDir "$INSTDIR\_image"
  Delete "$INSTDIR\locale\en\LC_MESSAGES\quorvan.mo"
  Delete "$INSTDIR\locale\ja\LC_MESSAGES\quorvan.mo"
  RMDir "$INSTDIR\locale\en\LC_MESSAGES"
  RMDir "$INSTDIR\locale\ja\LC_MESSAGES"
  RMDir "$INSTDIR\locale\en"
  RMDir "$INSTDIR\locale\ja"
  RMDir "$INSTDIR\locale"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
