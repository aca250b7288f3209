# The Debian package (scripts/package): what cmake --install puts under /usr,
# with the libraries it needs found by dpkg-shlibdeps rather than listed here,
# and the programs stripped as Debian strips them. The copyright file, the
# changelog and the man pages come from data/.
set(QUELMARO_MAINTAINER "Quelmaro maintainers <quelmaro@example.org>" CACHE STRING
    "The package's Maintainer field")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelmaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUELMARO_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStrip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUELMARO_MAKER_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (context menus, standard buttons) in Portuguese. The program
# works without them, in Qt's English, so a Recommends: apt installs it by
# default, and a --no-install-recommends system still gets a working program.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Reads and writes the settings of a VOX controller board
Quelmaro reads and writes the settings of a VOX (voice-operated transmit)
controller board attached through a USB serial adapter: sensitivity, tail
time, anti-loop time, roger beep, wave mode and the CW (Morse) identifier.
.
To open the serial port the user must belong to the group dialout
(sudo adduser USER dialout, then log in again); ordinary USB serial
adapters need no udev rule.
.
quelmaro-board, a simulated board on a pseudo-terminal, is included for
trying the program without the hardware.")
include(CPack)
