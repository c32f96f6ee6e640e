# The Debian package, built by `cpack -G DEB` in a build tree (scripts/package.sh does it all).
# The libraries the program links come from dpkg-shlibdeps; what it loads at run time without
# linking (nothing here besides the sound server it talks to) is named by hand.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pixtrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Pixtrel developers <pixtrel@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drive a WS2812 LED strip through a USB-to-serial adapter")
set(CPACK_PACKAGE_DESCRIPTION
    "Pixtrel drives a strip of WS2812 RGB LEDs straight from the computer through a cheap
USB-to-serial adapter, with no microcontroller in between. Five modes drive the
strip: a colour for every LED, one colour for all, animations, a VU meter and a
spectrum analyzer that follow what the computer plays or a microphone.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/pixtrel/pixtrel")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Audio capture needs a sound server speaking PulseAudio's protocol: PulseAudio itself or
# PipeWire's pipewire-pulse. The platform themes, input methods and the native Wayland
# backend are welcome but not needed: Qt falls back to X11 (XWayland) and its own style.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, qt6-qpa-plugins, qt6-wayland")
# The post-install note tells the user about the "dialout" group. There is no removal
# script: the settings and the log live in the users' home folders and stay when the
# package goes.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/data/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
