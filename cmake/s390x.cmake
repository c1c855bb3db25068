# Cross build for s390x with Debian's cross compiler (Debian: g++-s390x-linux-gnu),
# tested under qemu-s390x (Debian: qemu-user).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(triplet s390x-linux-gnu)
set(qemu s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
