// triprod: reads n and prints the product n * (n + 1) * (n + 2), exactly for every 32-bit
// n.

#include <cstdint>
#include <string>

#include "../common/input.hpp"
#include "../common/output.hpp"

namespace {

const char program[] = "triprod";

// 128-bit integers: the product of three 32-bit factors needs up to 94 bits.
__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

// n * (n + 1) * (n + 2) for any int32 n; |result| < 2^94, far inside the 128-bit range.
i128 product(std::int32_t n) {
  const i128 m = n;
  return (m + 1) * m * (m + 2);
}

// The decimal text of v, with a minus sign only when v is negative. The magnitude is
// taken in unsigned arithmetic, so even the most negative value has one.
std::string text(i128 v) {
  u128 m = v < 0 ? -static_cast<u128>(v) : static_cast<u128>(v);
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  return v < 0 ? '-' + s : s;
}

}  // namespace

int main() {
  std::int32_t n = 0;
  if (!io::read_integer(n, "n", program)) return 1;
  return io::write_line(program, text(product(n))) ? 0 : 1;
}
