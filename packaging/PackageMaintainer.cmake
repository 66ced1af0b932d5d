# Read by cpack before it packs: a package needs a maintainer, and only the
# packager can name one.
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
  if(NOT "$ENV{DEBEMAIL}" STREQUAL "" AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    message(FATAL_ERROR "The package needs a maintainer: configure with "
      "-DQUILLON_PACKAGE_MAINTAINER='Name <address>' (make package MAINTAINER='Name <address>'), "
      "or set DEBFULLNAME and DEBEMAIL")
  endif()
endif()
