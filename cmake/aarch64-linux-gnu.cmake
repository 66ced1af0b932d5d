# Cross-compiling for 64-bit ARM with Debian's g++-aarch64-linux-gnu. Only the
# analysis library is built this way (make test), to keep it free of
# x86-only code; headers of the libraries it uses are shared with the host.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)

# The library is compiled, never linked, here: the host's packages give the
# headers it needs (pugixml, zlib), whatever processor their libraries are for.
execute_process(COMMAND c++ -print-multiarch OUTPUT_VARIABLE QUILLON_HOST_MULTIARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE)
list(APPEND CMAKE_PREFIX_PATH /usr/lib/${QUILLON_HOST_MULTIARCH}/cmake)
set(ZLIB_LIBRARY /usr/lib/${QUILLON_HOST_MULTIARCH}/libz.so)
