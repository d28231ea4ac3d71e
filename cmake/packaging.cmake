# `make package`: two Debian packages from the install components of data/CMakeLists.txt. The
# app's package depends on the shared libraries its program links (found by dpkg-shlibdeps) and on
# what it loads at run time: the font its texts are set in and GTK's media backend for its sounds.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wrenfold)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Wrenfold")
set(CPACK_PACKAGE_CONTACT "Wrenfold developers <dev@wrenfold.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.wrenfold.example/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL app content-tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The build keeps its debugging symbols; the packages do not need them.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_APP_PACKAGE_NAME wrenfold)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION education)
# The machine's settings file is the administrator's: dpkg keeps their changes on upgrades.
set(CPACK_DEBIAN_APP_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/data/debian/conffiles)
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "fonts-sil-andika, libgtk-4-media-gstreamer, gstreamer1.0-plugins-base")
# Description lines stay within 80 columns, as dpkg shows them in a terminal.
set(CPACK_COMPONENT_APP_DESCRIPTION "phonics readers for young children
Wrenfold shows a library of illustrated picture-book readers, grouped into
levels, downloads the ones a child picks and opens them with their flashcards
and songs.")

set(CPACK_DEBIAN_CONTENT-TOOLS_PACKAGE_NAME wrenfold-content-tools)
set(CPACK_DEBIAN_CONTENT-TOOLS_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_CONTENT-TOOLS_DESCRIPTION "tools for building Wrenfold reader libraries
wrenfold-bucket packs a library of readers into a storage bucket and the app's
built-in assets, wrenfold-art draws placeholder pictures for it, and
wrenfold-cloud serves a bucket and stands in for the app's remote services on
this machine, for trying a library in the app.")

include(CPack)
