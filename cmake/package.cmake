# The Debian package: `cpack -G DEB` in the build folder writes
# zova3-tools_<version>-<release>_amd64.deb with everything `cmake --install`
# installs. The project's version is the upstream one; the package's first
# release of it is 1, which makes its changelog changelog.Debian.gz
# (packaging/debian/changelog.in).
set(CPACK_PACKAGE_NAME zova3-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_VENDOR "ZOVA-3 desktop tools")
# The project's own domain, the one its desktop ids name (jp.zova3.*).
set(CPACK_PACKAGE_CONTACT "ZOVA-3 desktop tools <zova3-tools@zova3.jp>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop tools for the ZOVA-3 video scan converter")
# Lines of at most 80 characters, as dpkg shows them.
set(CPACK_PACKAGE_DESCRIPTION
    "vsadjust adjusts the signal timing of a ZOVA-3 video scan converter, sends
its remote keys and captures its picture; vsupdate writes firmware update
packages into it; zova3 does both from the command line; zova3-sim is a
virtual unit for trying them without one.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows need Qt's platform plugins, which libqt6gui6 only recommends;
# the computed library dependencies are added to this.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# On a Wayland desktop Qt needs its Wayland platform plugin; without it the
# windows fall back to X11 through XWayland where that is offered. Qt's own
# translations put the file dialogs and the questions' buttons in the windows'
# language; without them those parts stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only the programs and their files, not the test framework's install rules.
set(CPACK_STRIP_FILES ON)
include(CPack)
