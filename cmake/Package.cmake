# `make package`: tunerix_<version>_<arch>.deb, built by CPack from the install rules
# (dist/CMakeLists.txt). dpkg-shlibdeps finds the libraries the programs link; Depends adds
# what they load or look for at run time, which no library link shows.
set(TUNERIX_PACKAGE_MAINTAINER
    "Tunerix maintainers <maintainers@users.noreply.c-seed-2223832c.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tunerix)
set(CPACK_PACKAGE_VENDOR "The Tunerix developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control program for the AR8000 scanning receiver")
set(CPACK_PACKAGE_DESCRIPTION
    "Tunerix controls an AOR AR8000 scanning receiver over a serial cable, or any
radio that Hamlib's rigctld drives: manual tuning with a keypad and a live
signal gauge, a database of named frequencies and ranges, scanning of its own
channel list, a band search that plots the signal level over a range, and
download and upload of the receiver's memory. Other programs can tune the
receiver through it over rigctld's protocol.

The package also holds ar8000-sim, a simulated AR8000 on a pseudo-terminal,
and tunerix-ctl, which sends the receiver one command from the shell.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TUNERIX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# qt6-qpa-plugins: the platform plugins libqt6gui6 only recommends (VNC among them, for a
# receiver machine without a screen). The fonts: the families ui/Look.cpp and the Freqs page
# look for first, DejaVu Sans Condensed Bold for the display, DejaVu Sans and Sans Mono.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core, fonts-dejavu-extra")
# rigctld, to use another radio as the receiver; rigctl, to try the rigctld-compatible server.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libhamlib-utils")

set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")
include(CPack)
