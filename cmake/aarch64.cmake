# Cross build for aarch64 with Debian's cross compiler (Debian: g++-aarch64-linux-gnu),
# tested under qemu-aarch64 (Debian: qemu-user).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triplet aarch64-linux-gnu)
set(qemu aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
