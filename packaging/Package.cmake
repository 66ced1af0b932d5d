# The Debian package of everything `cmake --install` puts in place
# (`make package`, or cpack in the build folder). Its version is the
# project's; its dependencies are read from the programs by dpkg-shlibdeps.

# Who maintains a package is the packager's to say, never built in: this
# value, else DEBFULLNAME and DEBEMAIL from the environment of cpack (as the
# Debian tools read them).
set(QUILLON_PACKAGE_MAINTAINER "" CACHE STRING
  "Maintainer field of the Debian package, 'Name <address>' (default: \$DEBFULLNAME <\$DEBEMAIL>)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "noise level estimation with Gaussian mixture models")
# The extended description below the summary; cpack indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quillon estimates the noise level of a large numerical table, such as the
expression values of genes or probes measured in microarray or RNA-Seq
samples, and filters out the rows below or above it. It fits
one-dimensional Gaussian mixture models by expectation-maximisation,
chooses the component count by the Bayesian information criterion and
takes the point where a noise component hands over to the signal as the
noise level.

The package holds the desktop program quillon, a wizard with charts of the
fitted models, and the command line quillon-cli for pipelines.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs and buttons in Polish when the Polish language is chosen.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLON_PACKAGE_MAINTAINER}")
if(QUILLON_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUILLON_HOMEPAGE}")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Read when cpack runs: the maintainer from the environment, or a refusal
# that says how to name one.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageMaintainer.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageChangelog.cmake)
set(CPACK_QUILLON_DOC_DIR ${QUILLON_DOC_DIR})
set(CPACK_QUILLON_RELEASE_DATE ${QUILLON_RELEASE_DATE_ISO})
include(CPack)

# Every target whose files cmake --install puts in place, so that make
# package builds those without the tests and benchmarks.
add_custom_target(quillon_installed)
foreach(target quillon-cli quillon quillon_data quillon_python)
  if(TARGET ${target})
    add_dependencies(quillon_installed ${target})
  endif()
endforeach()
