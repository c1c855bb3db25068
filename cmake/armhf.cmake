# Cross build for armhf with Debian's cross compiler (Debian: g++-arm-linux-gnueabihf),
# tested under qemu-arm (Debian: qemu-user).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(triplet arm-linux-gnueabihf)
set(qemu arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
