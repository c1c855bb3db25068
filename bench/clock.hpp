#pragma once

// The cycles of this core that this process runs, counted by the processor's cycle
// counter through perf_event_open: on a virtual machine whose processor time is shared,
// a time taken by the clock also holds the time that others took, which the counter
// leaves out. Where no counter can be opened, the cycles are the time by the core clock
// as a chain of dependent additions measures it, one cycle an addition on x86-64.

#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

namespace bench {

// The seconds since some fixed time.
inline double now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The cycles a second of this core, from `turns` turns of 16 dependent additions timed
// by the wall clock; 0 off x86-64.
inline double core_clock(std::int64_t turns = std::int64_t{1} << 22) {
#if defined(__x86_64__)
  std::int64_t n = turns;
  std::int64_t x = 0;
  const double start = now();
  asm volatile(
      "1:\n\t.rept 16\n\taddq $1, %[x]\n\t.endr\n\t"
      "decq %[n]\n\tjnz 1b"
      : [x] "+r"(x), [n] "+r"(n)
      :
      : "cc");
  return 16.0 * static_cast<double>(turns) / (now() - start);
#else
  (void)turns;
  return 0;
#endif
}

// The file of this process's counter of cycles in user space, or -1 if none opens.
inline int open_cycles() {
  perf_event_attr attr{};
  attr.type = PERF_TYPE_HARDWARE;
  attr.size = sizeof attr;
  attr.config = PERF_COUNT_HW_CPU_CYCLES;
  attr.exclude_kernel = 1;
  attr.exclude_hv = 1;
  return static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
}

// The cycles counted so far: by the counter fd, or, for fd = -1, the time by the clock
// `clock` (cycles a second).
inline double cycles(int fd, double clock) {
  std::uint64_t n = 0;
  if (fd >= 0 && read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n))
    return static_cast<double>(n);
  return now() * clock;
}

}  // namespace bench
