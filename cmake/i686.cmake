# Cross build for i686 with Debian's cross compiler (Debian: g++-i686-linux-gnu),
# tested under qemu-i386 (Debian: qemu-user).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triplet i686-linux-gnu)
set(qemu i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
