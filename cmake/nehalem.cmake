# The programs and tests of this machine's x86-64 build, run under qemu-x86_64 as a
# Nehalem processor, which has SSE4.2 but no AVX2 (Debian: qemu-user): the programs must
# choose their baseline sweeps there, and an AVX2 instruction would end them. The
# compiler is the host's; naming the system makes CMake treat the build as a cross build
# and so run everything under the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-x86_64 -cpu Nehalem)
