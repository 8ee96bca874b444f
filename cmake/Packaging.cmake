# The Debian package: `cpack -G DEB` in a build configured with CMAKE_INSTALL_PREFIX=/usr
# (scripts/package.sh does it all). The install rules in src/CMakeLists.txt say what goes in it.

set(CPACK_PACKAGE_NAME tarvique)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarvique developers")
set(CPACK_PACKAGE_CONTACT "Tarvique developers <maintainers@tarvique.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tarvique.example/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyword phrase workbench for search-ad and SEO campaigns")
# One line per line of the control file; CPack marks the blank line between paragraphs.
set(CPACK_PACKAGE_DESCRIPTION [=[
Tarvique combines a main keyword with a list of secondary keywords into every
phrase of one to four secondary keywords, in list order and numbered, and
exports the list as plain text, CSV, TSV, an Excel workbook or the bulk sheet
of Google Ads Editor, Microsoft Advertising or the Chinese ad platforms (Baidu,
360, Sogou, Shenma), with their keyword rules checked.

This package holds the window program, tarvique, whose interface is
Simplified Chinese and which shows two advertisement panes and checks the
maker's site for a new version, and tarvique-cli, the same engine on the
command line for scripts and scheduled jobs.]=])
set(CPACK_STRIP_FILES ON)
set(CPACK_TARVIQUE_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripNotes.cmake)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, as dpkg-shlibdeps finds them, and what the window loads by
# name at run time: the Simplified Chinese fonts it draws with and Qt's own Chinese texts.
# Liberation Sans stands in for Arial in the boxes; without it Latin text takes another font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
