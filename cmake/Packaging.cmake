# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
# The .deb packages, one per install component: `cpack -G DEB` in the build folder (after a build with
# -DCMAKE_INSTALL_PREFIX=/usr) makes lumora_VERSION_ARCH.deb and lumora-server_VERSION_ARCH.deb.
# Their shared-library dependencies are read off the programs (dpkg-shlibdeps); the desktop programs the
# app runs are recommended or suggested, for it says what it could not do when one is missing.

set(CPACK_PACKAGE_NAME lumora)
set(CPACK_PACKAGE_VENDOR "Lumora developers")
set(CPACK_PACKAGE_CONTACT "Lumora developers <lumora@lumora.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Wallpaper browser and its catalog server")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_HOMEPAGE_URL "https://store.lumora.example/apps/lumora")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL lumora)
if(TARGET lumora-server)
  list(APPEND CPACK_COMPONENTS_ALL lumora-server)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")

set(CPACK_DEBIAN_LUMORA_PACKAGE_NAME lumora)
set(CPACK_DEBIAN_LUMORA_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_LUMORA_DESCRIPTION "wallpaper browser for the desktop
Lumora browses a wallpaper collection served by lumora-server: grids of
home, popular, random and liked pictures, categories and a keyword search.
A picture can be saved, shared, or set as the wallpaper of the desktop,
the lock screen or each monitor, at the pixels of the screen it is for.")
set(CPACK_DEBIAN_LUMORA_PACKAGE_DEPENDS "fonts-dejavu-core | fonts-freefont-ttf")
# What sets the wallpaper or opens a folder on each desktop; any one of them is enough for its desktop.
set(CPACK_DEBIAN_LUMORA_PACKAGE_RECOMMENDS "xdg-utils, xdg-desktop-portal, systemd")
set(CPACK_DEBIAN_LUMORA_PACKAGE_SUGGESTS "feh, libglib2.0-bin, sway, plasma-workspace, lumora-server")

set(CPACK_DEBIAN_LUMORA-SERVER_PACKAGE_NAME lumora-server)
set(CPACK_DEBIAN_LUMORA-SERVER_PACKAGE_SECTION web)
set(CPACK_DEBIAN_LUMORA-SERVER_DESCRIPTION "catalog server of the Lumora wallpaper browser
lumora-server serves picture collections to Lumora: catalogs, pictures at
any size, category symbols, and the like and keyword scripts, from SQLite
or PostgreSQL. It makes a sample collection, imports pictures, and runs as
a system service.")
set(CPACK_DEBIAN_LUMORA-SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_LUMORA-SERVER_PACKAGE_SUGGESTS "postgresql, nginx")
set(CPACK_DEBIAN_LUMORA-SERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/data/debian/lumora-server/postinst ${PROJECT_SOURCE_DIR}/data/debian/lumora-server/postrm)
set(CPACK_DEBIAN_LUMORA-SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
