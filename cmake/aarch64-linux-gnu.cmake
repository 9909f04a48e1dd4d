# Cross build for 64-bit ARM Linux (a Raspberry Pi 4/5 with a 64-bit system) with Debian's
# g++-aarch64-linux-gnu. Header-only libraries come from the host's /usr/include, which that
# compiler searches after its own; libcrypto and zlib come from Debian's arm64 libssl-dev and
# zlib1g-dev (multiarch); libgcrypt and libgpg-error from build/sysroot-aarch64, where
# `tools/setup-deps.sh sysroot-aarch64` unpacks their arm64 packages (installing them would
# remove the native ones). Programs built here run on this machine through qemu-aarch64-static.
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

# The unpacked packages are searched first (find_path looks in include/ and include/<triple>,
# find_library in lib/<triple>).
get_filename_component(_sysroot "${CMAKE_CURRENT_LIST_DIR}/../build/sysroot-aarch64/usr" ABSOLUTE)
if(NOT EXISTS ${_sysroot}/include/gcrypt.h)
  message(FATAL_ERROR "${_sysroot}: missing; run tools/setup-deps.sh sysroot-aarch64")
endif()
list(PREPEND CMAKE_PREFIX_PATH ${_sysroot})

# Libraries only from the arm64 side of the multiarch tree, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${_triple}/pkgconfig:/usr/share/pkgconfig)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu /usr/include/x86_64-linux-gnu)
