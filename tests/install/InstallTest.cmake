# Installs the build into a fresh prefix and uses it as a user would: the
# installed command line analyses the installed example table, and the man
# pages, the completion, the desktop entry, the metadata, the icons and the
# documents are where desktops, man and bash look for them.
# Called by CTest with BUILD_DIR, PREFIX, VERSION, APP_ID and DESKTOP (ON or OFF).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}): ${errors}")
endif()

include(GNUInstallDirs)
set(bin "${PREFIX}/${CMAKE_INSTALL_BINDIR}")
set(share "${PREFIX}/${CMAKE_INSTALL_DATADIR}")
# One documents folder.
file(GLOB docs LIST_DIRECTORIES true RELATIVE "${share}/doc" "${share}/doc/*")
if(NOT docs STREQUAL "quillon")
  message(FATAL_ERROR "documents folders below ${share}/doc: '${docs}'")
endif()
set(doc "${share}/doc/quillon")

function(expect_output program expected)
  execute_process(COMMAND "${program}" --version
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR NOT out STREQUAL "${expected}\n")
    message(FATAL_ERROR "installed ${program} --version gave ${result}, '${out}' '${errors}'")
  endif()
endfunction()
expect_output("${bin}/quillon-cli" "quillon-cli ${VERSION}")

# The installed example, analysed by the installed program.
set(out "${PREFIX}/results")
execute_process(COMMAND "${bin}/quillon-cli" --out "${out}" --seed 1 --figures none
    "${doc}/examples/ALL_8samples_head.txt"
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
foreach(table "Noise level table" "Decompositions table" "Filtered Data")
  if(NOT EXISTS "${out}/ALL_8samples_head [${table}].txt")
    message(FATAL_ERROR "the installed quillon-cli wrote no ${table} (exit ${result}): ${errors}")
  endif()
endforeach()

set(expected
  "${PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/quillon-cli.1.gz"
  "${share}/bash-completion/completions/quillon-cli"
  "${doc}/README.md" "${doc}/copyright" "${doc}/quillon.conf.example" "${doc}/examples/README.md")
if(DESKTOP)
  expect_output("${bin}/quillon" "quillon ${VERSION}")
  list(APPEND expected
    "${PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/quillon.1.gz"
    "${share}/applications/${APP_ID}.desktop"
    "${share}/metainfo/${APP_ID}.metainfo.xml"
    "${share}/icons/hicolor/scalable/apps/${APP_ID}.svg"
    "${share}/icons/hicolor/48x48/apps/${APP_ID}.png"
    "${share}/icons/hicolor/256x256/apps/${APP_ID}.png")
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

if(DESKTOP)
  # The entry starts the installed program by its full path, with the file
  # it is given: the menu finds it without the prefix's bin on the PATH.
  file(STRINGS "${share}/applications/${APP_ID}.desktop" exec REGEX "^(Exec|TryExec|MimeType)=")
  # The value's own ";" comes back escaped as an element of the list.
  list(LENGTH exec lines)
  list(GET exec 0 first)
  if(NOT lines EQUAL 2 OR NOT first STREQUAL "Exec=${bin}/quillon %f"
     OR NOT exec MATCHES ";MimeType=text/tab-separated-values[\\]?;?$")
    message(FATAL_ERROR "the desktop entry has '${exec}'")
  endif()
  # A bitmap icon has the size its folder names.
  file(READ "${share}/icons/hicolor/48x48/apps/${APP_ID}.png" header LIMIT 24 HEX)
  if(NOT header MATCHES "^89504e470d0a1a0a0000000d494844520000003000000030$")
    message(FATAL_ERROR "the 48x48 icon is no 48 x 48 PNG: ${header}")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
