# The programs and tests of this machine's x86-64 build, run under qemu-x86_64 (Debian:
# qemu-user) as the processor that QEMU_CPU names: the test presets nehalem (SSE4.2, no
# AVX), sandybridge (AVX without AVX2) and haswell (AVX2 without AVX-512) set it, and
# CHAIN_EXPECTED_PATH, the sweeps that processor must get; an instruction it lacks would
# end the program. The compiler is the host's; naming the system makes CMake treat the
# build as a cross build and so run everything under the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-x86_64)
