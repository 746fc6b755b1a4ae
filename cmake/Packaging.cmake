# Licence files in the installed tree and the Debian package (cpack -G DEB).

# The program's licence. A Debian package keeps it as /usr/share/doc/perchlet/copyright;
# a Windows build, which links Qt statically, also carries Qt's licence texts.
if(WIN32)
    install(FILES LICENSE packaging/README.md packaging/LGPL-3.txt packaging/Qt-copyright.txt
            DESTINATION doc)
else()
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/perchlet RENAME copyright)
endif()

set(CPACK_PACKAGE_NAME perchlet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Perchlet developers")
set(CPACK_PACKAGE_CONTACT "Perchlet developers <dev@perchlet.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "desktop clock panel with Japanese era date, holidays and system load")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)

# Debian: perchlet_<version>_<arch>.deb installing under /usr.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A frameless, translucent panel on the desktop that shows the date and time
(also in the Japanese imperial era calendar), today's Japanese national
holiday and your own event, and the load of memory, CPU and one drive.

デスクトップに置く半透明のパネル。日付と時刻（和暦を含む）、今日の祝日と
予定、メモリ・CPU・ドライブの使用状況を表示します。")
# Library dependencies come from dpkg-shlibdeps; the face draws Japanese text,
# so a Japanese font is needed as well.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)

include(CPack)
