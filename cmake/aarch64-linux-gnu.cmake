# Cross build for 64-bit ARM Linux (a Raspberry Pi 4/5 with a 64-bit system) with Debian's
# g++-aarch64-linux-gnu. Header-only libraries come from the host's /usr/include, which that
# compiler searches after its own; libcrypto comes from Debian's arm64 libssl-dev (multiarch).
# Programs built here run on this machine through qemu-aarch64-static.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${_triple}-gcc)
set(CMAKE_CXX_COMPILER ${_triple}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${_triple})

find_program(CORVANTO_QEMU_AARCH64 qemu-aarch64-static)
if(CORVANTO_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CORVANTO_QEMU_AARCH64} -L /usr/${_triple})
endif()

# Libraries only from the arm64 side of the multiarch tree, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${_triple}/pkgconfig:/usr/share/pkgconfig)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
