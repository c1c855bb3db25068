// triprod: reads n and prints the product n * (n + 1) * (n + 2), exactly for every 32-bit
// n.

#include <cstdint>
#include <iostream>
#include <string>

namespace {

// 128-bit integers: the product of three 32-bit factors needs up to 94 bits.
__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

// Reads the next integer from standard input as operator>> does; returns why it could
// not (the stream stores the nearest limit on overflow and 0 otherwise), or nullptr.
const char* get(std::int32_t& v) {
  if (std::cin >> v) return nullptr;
  if (v != 0) return "is out of the 32-bit range";
  return std::cin.eof() ? "is missing" : "is not an integer";
}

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
  if (const char* why = get(n)) {
    std::cerr << "triprod: n " << why << '\n';
    return 1;
  }
  std::cout << text(product(n)) << std::endl;
  if (std::cout) return 0;
  std::cerr << "triprod: cannot write the answer\n";
  return 1;
}
