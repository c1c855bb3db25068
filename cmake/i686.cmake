# Cross build for i686 with Debian's cross compiler (Debian: g++-i686-linux-gnu),
# tested under qemu-i386 (Debian: qemu-user).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triplet i686-linux-gnu)
set(qemu i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
# The i686 baseline has no vector registers, so g++ lowers the sweeps' vectors to
# scalar code in memory, on which its two global common subexpression passes spend most
# of the compile time of ones.cpp (figures in docs/building.md).
set(CMAKE_CXX_FLAGS_INIT "-fno-gcse -fno-gcse-after-reload")
