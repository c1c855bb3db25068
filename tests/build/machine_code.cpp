// machine_code_check PROGRAM TEXT [--turns]: reads TEXT, the disassembly of the chain
// program PROGRAM (chainfull or chainmix) as `objdump -d --no-show-raw-insn -C` writes
// it, and prints one line for each check that the machine code of its walk fails,
// exiting 1 if any fails; with --turns, also what each turn of each loop of each kernel
// holds, in the order of the kernel's needs. Each kernel must hold the work that its
// shape needs, its minima computed here from that shape: the bit tests of a block, the
// reduced additions of its terms and the multiplications of its powers, each kind
// counted on the path through one turn of the kernel's loop that holds the most of it,
// where a compiler that folded or shared any of them would leave fewer.

// g++ 12 at -O3 warns, inside its own <string> header, of a string of this unit's
// patterns as maybe uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One instruction: its address, mnemonic (prefixes dropped), operands, and the address
// that a direct jump goes to (0 for none).
struct Instruction {
  std::uint64_t address = 0;
  std::string mnemonic, operands;
  std::uint64_t target = 0;
};

// A function of the text: its name and instructions in address order.
struct Function {
  std::string name;
  std::vector<Instruction> code;
};

// The functions of the disassembly text, with LLVM's spelling of the last level's
// template argument made GNU's.
std::vector<Function> parse(std::istream& in) {
  static const std::regex header(R"(^[0-9a-f]+ <(.*)>:$)");
  static const std::regex line(R"(^ *([0-9a-f]+):\s+(\S.*)$)");
  static const std::regex jump_target(R"(^(0x)?([0-9a-f]+) <)");
  std::vector<Function> functions;
  std::string text;
  std::smatch m;
  while (std::getline(in, text)) {
    if (std::regex_match(text, m, header)) {
      std::string name = m[1];
      const std::string llvm = "&(chain::(anonymous namespace)::last_level(long))";
      for (auto at = name.find(llvm); at != std::string::npos; at = name.find(llvm))
        name.replace(at, llvm.size(), "&chain::(anonymous namespace)::last_level");
      functions.push_back({name, {}});
    } else if (!functions.empty() && std::regex_match(text, m, line)) {
      Instruction i;
      i.address = std::stoull(m[1], nullptr, 16);
      std::istringstream words(m[2]);
      words >> i.mnemonic;
      for (const char* prefix :
           {"bnd", "notrack", "rep", "repz", "repnz", "lock", "cs", "ds", "data16"})
        if (i.mnemonic == prefix) words >> i.mnemonic;
      // LLVM's objdump writes the operand size of these as a suffix.
      for (const char* sized : {"retq", "jmpq", "callq"})
        if (i.mnemonic == sized) i.mnemonic.pop_back();
      std::getline(words >> std::ws, i.operands);
      std::smatch t;
      if (i.mnemonic[0] == 'j' && std::regex_search(i.operands, t, jump_target))
        i.target = std::stoull(t[2], nullptr, 16);
      functions.back().code.push_back(i);
    }
  }
  return functions;
}

// The control flow of a function: blocks of instructions [first, end), their
// successors, the blocks that paths start from, and those that they reach.
struct Graph {
  std::vector<std::size_t> first, end;
  std::vector<std::vector<std::size_t>> next;
  std::vector<std::size_t> roots;
  std::vector<bool> reached;
};

bool ends_flow(const std::string& m) {
  return m == "ret" || m == "jmp" || m == "ud2" || m == "hlt";
}

// Whether i ends every path through it: an end of flow, or a call of a function that
// does not return, as a sanitizer's report of a fault is.
bool ends_path(const Instruction& i) {
  static const std::regex no_return(
      "(0x)?[0-9a-f]+ "
      "<(__asan_report_|__ubsan_handle_.*_abort|__stack_chk_fail|abort|exit|"
      "_exit|__cxa_throw|_Unwind_Resume|std::__throw_|__assert_fail).*");
  return ends_flow(i.mnemonic) ||
         (i.mnemonic == "call" && std::regex_match(i.operands, no_return));
}

// Whether i fills space for alignment, as after a jump that ends a path.
bool padding(const Instruction& i) {
  return i.mnemonic.rfind("nop", 0) == 0 || i.mnemonic == "int3" ||
         (i.mnemonic == "xchg" && (i.operands == "%ax,%ax" || i.operands == "%ax, %ax"));
}

Graph graph_of(const Function& f) {
  const auto& code = f.code;
  Graph g;
  std::map<std::uint64_t, std::size_t> at;
  for (std::size_t k = 0; k < code.size(); ++k) at[code[k].address] = k;
  std::vector<bool> leader(code.size() + 1, false);
  leader[0] = true;
  for (std::size_t k = 0; k < code.size(); ++k) {
    const auto& i = code[k];
    if (i.mnemonic[0] == 'j' || ends_path(i)) {
      leader[k + 1] = true;
      // Padding after the end of a path is a block of its own, which leads nowhere.
      if (ends_path(i)) {
        std::size_t m = k + 1;
        while (m < code.size() && padding(code[m])) ++m;
        leader[m] = true;
      }
    }
    if (i.target && at.count(i.target)) leader[at[i.target]] = true;
  }
  std::vector<std::size_t> block_of(code.size());
  for (std::size_t k = 0; k < code.size(); ++k) {
    if (leader[k]) {
      if (!g.first.empty()) g.end.push_back(k);
      g.first.push_back(k);
    }
    block_of[k] = g.first.size() - 1;
  }
  g.end.push_back(code.size());
  const std::size_t n = g.first.size();
  g.next.resize(n);
  std::vector<bool> pad(n, false);
  for (std::size_t b = 0; b < n; ++b) {
    pad[b] = b > 0 &&
             std::all_of(code.begin() + static_cast<std::ptrdiff_t>(g.first[b]),
                         code.begin() + static_cast<std::ptrdiff_t>(g.end[b]), padding);
    const auto& last = code[g.end[b] - 1];
    if (pad[b]) continue;
    if (last.target && at.count(last.target))
      g.next[b].push_back(block_of[at[last.target]]);
    if (!ends_path(last) && b + 1 < n) g.next[b].push_back(b + 1);
  }
  // The roots of the paths: the entry, and every block that no jump that the text names
  // reaches, such as the targets of a jump table.
  g.reached.assign(n, false);
  const auto walk_from = [&](std::size_t start) {
    g.roots.push_back(start);
    std::vector<std::size_t> work{start};
    while (!work.empty()) {
      const std::size_t x = work.back();
      work.pop_back();
      if (g.reached[x]) continue;
      g.reached[x] = true;
      for (std::size_t s : g.next[x]) work.push_back(s);
    }
  };
  for (std::size_t b = 0; b < n; ++b)
    if (!g.reached[b] && !pad[b]) walk_from(b);
  return g;
}

// The loops of g: its strongly connected sets of blocks that hold a cycle, those within
// a loop being part of its turn; by Tarjan's algorithm.
std::vector<std::vector<std::size_t>> loops_of(const Graph& g) {
  const std::size_t n = g.first.size(), unseen = n;
  std::vector<std::size_t> index(n, unseen), low(n, 0), stack;
  std::vector<bool> on_stack(n, false);
  std::vector<std::vector<std::size_t>> loops;
  std::size_t counter = 0;
  std::vector<std::pair<std::size_t, std::size_t>> calls;
  for (std::size_t start = 0; start < n; ++start) {
    if (index[start] != unseen) continue;
    calls.emplace_back(start, 0);
    while (!calls.empty()) {
      auto& [v, k] = calls.back();
      if (k == 0) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        on_stack[v] = true;
      }
      if (k < g.next[v].size()) {
        const std::size_t w = g.next[v][k++];
        if (index[w] == unseen) {
          calls.emplace_back(w, 0);
        } else if (on_stack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      if (low[v] == index[v]) {
        std::vector<std::size_t> set;
        std::size_t w = 0;
        do {
          w = stack.back();
          stack.pop_back();
          on_stack[w] = false;
          set.push_back(w);
        } while (w != v);
        const bool cycle = set.size() > 1 || std::find(g.next[v].begin(), g.next[v].end(),
                                                       v) != g.next[v].end();
        if (cycle) loops.push_back(set);
      }
      const std::size_t done = v;
      calls.pop_back();
      if (!calls.empty()) {
        const std::size_t parent = calls.back().first;
        low[parent] = std::min(low[parent], low[done]);
      }
    }
  }
  return loops;
}

// The instructions that one row counts: mnemonics the regular expression matches whole,
// or, with `whole_line`, instructions whose "mnemonic operands" it matches whole.
struct Pattern {
  std::string regex;
  bool whole_line = false;
};

bool matches(const Instruction& i, const std::regex& r, bool whole_line) {
  return std::regex_match(whole_line ? i.mnemonic + " " + i.operands : i.mnemonic, r);
}

// The most instructions of `pattern` on one path through one turn of each loop of f:
// from a block that is entered from outside the loop, within the loop, along no edge
// that a depth-first search from those blocks finds going back to a block on its path,
// so that no block is counted twice. With `whole` the function itself is taken as the
// one loop, its paths starting at the roots.
std::vector<long> per_turn(const Function& f, const Graph& g, const Pattern& pattern,
                           bool whole) {
  const std::regex r(pattern.regex);
  const std::size_t n = g.first.size();
  std::vector<long> weight(n, 0);
  for (std::size_t b = 0; b < n; ++b)
    for (std::size_t k = g.first[b]; k < g.end[b]; ++k)
      weight[b] += matches(f.code[k], r, pattern.whole_line) ? 1 : 0;
  std::vector<std::vector<std::size_t>> loops;
  if (whole) {
    std::vector<std::size_t> all;
    for (std::size_t b = 0; b < n; ++b)
      if (g.reached[b]) all.push_back(b);
    loops.push_back(all);
  } else {
    loops = loops_of(g);
  }
  std::vector<long> most;
  for (const auto& set : loops) {
    std::vector<bool> in(n, false);
    for (std::size_t b : set) in[b] = true;
    std::vector<std::size_t> entries;
    if (whole) {
      entries = g.roots;
    } else {
      std::vector<bool> entered(n, false);
      for (std::size_t b = 0; b < n; ++b)
        for (std::size_t s : g.next[b])
          if (in[s] && !in[b]) entered[s] = true;
      for (std::size_t root : g.roots) entered[root] = in[root];
      for (std::size_t b : set)
        if (entered[b]) entries.push_back(b);
    }
    // The edges of the loop that go back, by a depth-first search from its entries.
    std::vector<int> state(n, 0);  // 0 unseen, 1 on the path, 2 done
    std::vector<std::vector<std::size_t>> forward(n);
    for (std::size_t e : entries) {
      if (state[e]) continue;
      std::vector<std::pair<std::size_t, std::size_t>> path{{e, 0}};
      state[e] = 1;
      while (!path.empty()) {
        auto& [v, k] = path.back();
        if (k < g.next[v].size()) {
          const std::size_t w = g.next[v][k++];
          if (!in[w] || state[w] == 1) continue;
          forward[v].push_back(w);
          if (state[w] == 0) {
            state[w] = 1;
            path.emplace_back(w, 0);
          }
        } else {
          state[v] = 2;
          path.pop_back();
        }
      }
    }
    // The longest path by weight from each block, over the edges that remain, which
    // hold no cycle.
    std::vector<long> best(n, -1);
    std::function<long(std::size_t)> longest = [&](std::size_t b) -> long {
      if (best[b] >= 0) return best[b];
      long tail = 0;
      for (std::size_t s : forward[b]) tail = std::max(tail, longest(s));
      return best[b] = weight[b] + tail;
    };
    long m = 0;
    for (std::size_t e : entries) m = std::max(m, longest(e));
    most.push_back(m);
  }
  return most;
}

// How many instructions of `pattern` f holds, wherever they are.
long in_all(const Function& f, const Pattern& pattern) {
  const std::regex r(pattern.regex);
  return std::count_if(f.code.begin(), f.code.end(), [&](const Instruction& i) {
    return matches(i, r, pattern.whole_line);
  });
}

// How many instructions of `pattern` f holds outside every loop, in blocks that a path
// reaches.
long outside_loops(const Function& f, const Pattern& pattern) {
  const Graph g = graph_of(f);
  std::vector<bool> looped(g.first.size(), false);
  for (const auto& loop : loops_of(g))
    for (std::size_t b : loop) looped[b] = true;
  const std::regex r(pattern.regex);
  long n = 0;
  for (std::size_t b = 0; b < g.first.size(); ++b) {
    if (looped[b] || !g.reached[b]) continue;
    for (std::size_t k = g.first[b]; k < g.end[b]; ++k)
      n += matches(f.code[k], r, pattern.whole_line) ? 1 : 0;
  }
  return n;
}

// One kind of instruction that a turn of a loop must hold: at least `minimum` of
// `pattern`, which `what` names.
struct Need {
  Pattern pattern;
  long minimum = 0;
  std::string what;
};

// A turn of a loop of the kernel (of the whole kernel, with `whole`) that holds all of
// `needs` at once, for the work that `shape` names.
struct Turn {
  std::string shape;
  std::vector<Need> needs;
};

// A kernel: the function and its clones, the turns it must hold, each in a loop of its
// own, the instructions it must hold wherever they are, and those outside its loops;
// `also` names functions meant to be in line in it that a compiler may leave out of
// line, read as its parts.
struct Kernel {
  std::string function;
  bool whole = false;
  std::vector<Turn> turns;
  std::vector<Need> anywhere;
  std::vector<std::string> also = {};
  std::vector<Need> outside = {};
};

// The functions of the text named `name` or split off it ("name [clone ...]").
std::vector<const Function*> parts_of(const std::vector<Function>& functions,
                                      const std::string& name) {
  std::vector<const Function*> parts;
  for (const auto& f : functions)
    if (f.name == name || f.name.rfind(name + " [clone ", 0) == 0) parts.push_back(&f);
  return parts;
}

// What is wrong with the kernel in the text, one line each; none when nothing is. With
// `show`, the counts of the turn of each of its loops are printed too.
std::vector<std::string> check(const std::vector<Function>& functions, const Kernel& k,
                               bool show) {
  auto parts = parts_of(functions, k.function);
  if (parts.empty()) return {k.function + " is missing"};
  for (const auto& name : k.also)
    for (const Function* f : parts_of(functions, name)) parts.push_back(f);
  std::vector<std::string> errors;
  // Each of needs, counted over the parts by count, named with where it was counted.
  const auto require = [&](const std::vector<Need>& needs, auto count,
                           const std::string& where) {
    for (const Need& need : needs) {
      long n = 0;
      for (const Function* f : parts) n += count(*f, need.pattern);
      if (n < need.minimum)
        errors.push_back(k.function + " holds " + std::to_string(n) + " instructions '" +
                         need.pattern.regex + "'" + where + ", fewer than the " +
                         std::to_string(need.minimum) + " of " + need.what);
    }
  };
  require(k.anywhere, in_all, "");
  require(k.outside, outside_loops, " outside its loops");
  if (k.turns.empty()) return errors;
  // The loops of every part, each with its counts of every kind that some turn needs.
  std::vector<std::vector<long>> loops;
  const auto& kinds = k.turns.front().needs;
  for (const Function* f : parts) {
    const Graph g = graph_of(*f);
    std::vector<std::vector<long>> counts;
    counts.reserve(kinds.size());
    for (const Need& need : kinds)
      counts.push_back(per_turn(*f, g, need.pattern, k.whole));
    for (std::size_t l = 0; l < counts.front().size(); ++l) {
      std::vector<long> loop;
      loop.reserve(counts.size());
      for (const auto& c : counts) loop.push_back(c[l]);
      loops.push_back(loop);
    }
  }
  if (show) {
    std::printf("turns of %s:", k.function.c_str());
    for (const auto& loop : loops) {
      if (std::all_of(loop.begin(), loop.end(), [](long c) { return c == 0; })) continue;
      std::printf(" [");
      for (std::size_t q = 0; q < loop.size(); ++q)
        std::printf(q ? " %ld" : "%ld", loop[q]);
      std::printf("]");
    }
    std::printf("\n");
  }
  // Each turn in a loop of its own: a matching of turns to loops, by augmenting paths.
  const auto fits = [&](const Turn& t, const std::vector<long>& loop) {
    for (std::size_t q = 0; q < t.needs.size(); ++q)
      if (loop[q] < t.needs[q].minimum) return false;
    return true;
  };
  std::vector<long> owner(loops.size(), -1);
  std::function<bool(std::size_t, std::vector<bool>&)> place =
      [&](std::size_t t, std::vector<bool>& seen) {
        for (std::size_t l = 0; l < loops.size(); ++l) {
          if (seen[l] || !fits(k.turns[t], loops[l])) continue;
          seen[l] = true;
          if (owner[l] < 0 || place(static_cast<std::size_t>(owner[l]), seen)) {
            owner[l] = static_cast<long>(t);
            return true;
          }
        }
        return false;
      };
  for (std::size_t t = 0; t < k.turns.size(); ++t) {
    std::vector<bool> seen(loops.size(), false);
    if (place(t, seen)) continue;
    std::string need_text;
    for (const Need& need : k.turns[t].needs)
      need_text += (need_text.empty() ? "" : ", ") + std::to_string(need.minimum) + " '" +
                   need.pattern.regex + "' (" + need.what + ")";
    // The best that any loop offers, for the message.
    std::string best_text;
    for (std::size_t q = 0; q < kinds.size(); ++q) {
      long best = 0;
      for (const auto& loop : loops) best = std::max(best, loop[q]);
      best_text += (best_text.empty() ? "" : ", ") + std::to_string(best);
    }
    std::string error = k.function;
    error += k.whole ? " has no path" : " has no loop";
    error += " whose turn holds the " + k.turns[t].shape + ": " + need_text;
    error += "; the most on one path are " + best_text;
    errors.push_back(error);
  }
  return errors;
}

// The patterns of the rows.
const Pattern vector_masks{"v?pand[dq]?"};
const Pattern scalar_masks{"and[lq]?"};
// A reduction of an addition in 32-bit lanes: g++'s minimum with the sum less the
// modulus, clang's comparison before a blend or a masked move, SSE2's signed comparison.
const Pattern lane_reductions{"v?pminud|v?pmaxud|v?pcmpgtd|vpcmpn?l[et]ud"};
// A reduction in 64-bit lanes, as the powers in lanes take it: the 32-bit minimum with
// the lane less the modulus.
const Pattern wide_reductions{"vpminud"};
const Pattern multiplications{"vpmul(udq|ld|lq)"};

// The number of 8-bit pieces that hold a value's bits 0 .. a - 1, as the last levels
// count them.
int pieces_of(int a) {
  return a <= 8 ? 1 : (a + 7) / 8;
}

// The sweep of ones in vectors of `bytes` bytes (for AVX-512, those of 32 bytes too for
// a <= 5): each number of pieces has its own loop, which counts a block of `bytes`
// values, each bit 0 .. a - 1 masked once (a path for the largest a of the shape), and
// adds each value's term to a lane of
// its own, bytes / 4 lanes a vector of sums, so 4 reduced additions a turn. The four
// sums are then added and their halves folded down to 16 bytes, each addition reduced.
Kernel ones_kernel(const std::string& function, int bytes) {
  Kernel k{function, false, {}, {}};
  // Each shape (vector width, pieces) and the largest a it counts.
  std::map<std::pair<int, int>, int> shapes;
  for (int a = 0; a <= 62; ++a)
    shapes[{bytes == 64 && a <= 5 ? 32 : bytes, pieces_of(a)}] = a;
  long reductions = 0;
  for (const auto& [shape, largest] : shapes) {
    const auto [width, pieces] = shape;
    const int vectors = width / (width / 4);  // a block's values over a vector's lanes
    k.turns.push_back(
        {std::to_string(pieces) + " pieces of " + std::to_string(width) + " bytes",
         {{vector_masks, largest, "a mask a bit of the largest a"},
          {lane_reductions, vectors, "a reduced addition a vector of sums"}}});
    reductions += vectors;
  }
  const int folds = 3 + std::countr_zero(static_cast<unsigned>(bytes / 16));
  k.anywhere.push_back({lane_reductions, reductions + folds,
                        "every turn's additions and the " + std::to_string(folds) +
                            " of the sums added together"});
  return k;
}

// The AVX-512 powers of a group of values counted in the byte lanes of one vector, a
// mask a bit of the largest a, `masks`, and `products` Montgomery products of vectors of
// 8 64-bit lanes, 3 multiplications and a reduction each, and `sums` reduced additions
// of vectors of powers.
Turn sorted_powers_turn(const std::string& shape, int masks, int products, int sums) {
  return {shape,
          {{vector_masks, masks, "a mask a bit of the largest a"},
           {multiplications, 3L * products, "three a Montgomery product"},
           {wide_reductions, products + sums,
            "a reduction a product, and one an addition of vectors"}}};
}

// sorted_powers_turn() of `vectors` vectors on the path of the widest exponents: bits - 1
// squares and `bits` products a vector.
Turn powers_turn(const std::string& shape, int masks, int vectors, int bits, int sums) {
  return sorted_powers_turn(shape, masks, vectors * (2 * bits - 1), sums);
}

// A whole pair of groups, 128 values k, the counts below 16: its values by the ones of
// k, most first, 8 a vector, each vector taking only the steps that its counts c = base +
// ones(k) take, bit_width(largest c) - 1 squares and a product for each bit of any c,
// base the ones of the pair's first value; the most products of any base up to `most`.
int sorted_pair_products(int most) {
  std::vector<int> order;
  for (int n = 7; n >= 0; --n) {
    for (int k = 0; k < 128; ++k)
      if (std::popcount(static_cast<unsigned>(k)) == n) order.push_back(k);
  }
  int products = 0;
  for (int base = 0; base <= most; ++base) {
    int of_base = 0;
    for (std::size_t r = 0; r < 16; ++r) {
      int largest = 0;
      int bits = 0;
      for (std::size_t j = 0; j < 8; ++j) {
        const int c = base + std::popcount(static_cast<unsigned>(order[8 * r + j]));
        largest = std::max(largest, c);
        bits |= c;
      }
      of_base += static_cast<int>(std::bit_width(static_cast<unsigned>(largest))) - 1 +
                 std::popcount(static_cast<unsigned>(bits));
    }
    products = std::max(products, of_base);
  }
  return products;
}

// The whole pairs of powers_in_lanes<args>, a <= `largest`: sorted_powers_turn() of the
// most products of any base, and the check of a pair's counts that picks its base, the
// largest and the smallest of the 128 differences of a count and the ones of its low 7
// bits, one of the two vectors' lanes, then 6 halves of one folded. (The subtractions
// g++ writes as additions of a constant, which the counting's additions hide.)
Turn pair_turn(const std::string& args, int largest) {
  Turn t = sorted_powers_turn("groups of <" + args + "> in pairs", largest,
                              sorted_pair_products(largest - 7), 16);
  t.needs.push_back({Pattern{"vpmaxub"}, 7, "the largest difference of the pair"});
  t.needs.push_back({Pattern{"vpminub"}, 7, "the smallest difference of the pair"});
  return t;
}

// The sweep of powers of every kernel that powers_avx512 chooses for some a (5 <= a <=
// 62 and, in process, any a): powers_in_lanes<pieces, bit_width(a)>, a group of 64
// values a turn of its loop in 8 vectors of powers, and the whole levels of a = 3 to 5
// in 2^a / 8 vectors, with no loop.
std::vector<Kernel> avx512_power_kernels() {
  std::vector<Kernel> kernels;
  // Each shape (pieces, bits) and the largest a it counts.
  std::map<std::pair<int, int>, int> shapes;
  for (int a = 0; a <= 62; ++a) {
    const int bits =
        std::max(3, static_cast<int>(std::bit_width(static_cast<unsigned>(a))));
    shapes[{pieces_of(a), bits}] = a;
  }
  for (const auto& [shape, largest] : shapes) {
    const auto [pieces, bits] = shape;
    const std::string args = std::to_string(pieces) + ", " + std::to_string(bits);
    Kernel k{"long chain::(anonymous namespace)::powers_in_lanes<" + args +
                 ">(long, long, long)",
             false,
             {bits <= 4 ? pair_turn(args, largest)
                        : powers_turn("group of <" + args + ">", largest, 8, bits, 8)},
             {}};
    kernels.push_back(k);
  }
  for (int a = 3; a <= 5; ++a) {
    const int vectors = (1 << a) / 8;
    // The vectors' powers are added together, one addition fewer than vectors.
    Turn t = powers_turn("whole level of a = " + std::to_string(a), 0, vectors,
                         static_cast<int>(std::bit_width(static_cast<unsigned>(a))),
                         vectors - 1);
    Need& masks = t.needs.front();
    masks.minimum = long{a} * vectors;
    masks.what = "a mask a bit of each vector of values";
    kernels.push_back({"long chain::(anonymous namespace)::small_level_in_lanes<" +
                           std::to_string(a) + ">()",
                       true,
                       {t},
                       {}});
  }
  return kernels;
}

// A sweep value by value in vectors of `bytes` bytes (powers_base, powers_avx2, the
// upper levels' sweep_but_last and sweep_above_last): a loop for each number of
// chunks, whose turn counts a block of 16 values in vectors of bytes / 2 16-bit lanes, 8
// masks a chunk of each vector.
Kernel value_sweep_kernel(const std::string& function, int bytes) {
  Kernel k{function, false, {}, {}};
  const int vectors = 16 / (bytes / 2);
  for (int chunks = 1; chunks <= 4; ++chunks)
    k.turns.push_back({std::to_string(chunks) + " chunks",
                       {{vector_masks, 8L * chunks * vectors,
                         "a mask a bit of each chunk of each vector"}}});
  return k;
}

// field_ones(A) as the walk's count of the small levels masks with it: bit 0 of each of
// the 2^A 4-bit fields.
std::uint64_t field_ones(int a) {
  return ~std::uint64_t{0} / 15 >> (64 - 4 * (1 << a));
}

// The operand $`value` and the rest of its line, in hexadecimal as GNU's objdump writes
// an immediate or in decimal as LLVM's does.
std::string immediate(std::uint64_t value) {
  char hex[32];
  std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(value));
  return std::string("\\$(0x") + hex + "|" + std::to_string(value) + "), ?.*";
}

}  // namespace

int main(int argc, char** argv) try {
  const bool show = argc == 4 && std::string(argv[3]) == "--turns";
  if (argc != 3 && !show) {
    std::fprintf(
        stderr, "machine_code_check: usage: machine_code_check PROGRAM TEXT [--turns]\n");
    return 2;
  }
  const std::string program = argv[1];
  std::ifstream in(argv[2]);
  if (!in) {
    std::fprintf(stderr, "machine_code_check: cannot read '%s'\n", argv[2]);
    return 2;
  }
  const auto functions = parse(in);
  std::vector<std::string> errors;
  for (const auto& f : functions)
    for (const auto& i : f.code)
      if (i.mnemonic == "popcnt" && errors.empty())
        errors.push_back(program + " holds a popcount instruction");
  const bool full = program == "chainfull";
  const std::string last = full ? "1l" : "2l";
  const std::string walk =
      "&(long chain::walk<&chain::(anonymous namespace)::last_level, " + last +
      ">(long, long))";
  std::vector<Kernel> kernels;
  kernels.push_back(
      value_sweep_kernel("long chain::sweep_but_last<" + walk + ">(long, long)", 16));
  // The level just above the last, for 5 <= a <= 62, swept as the upper levels are.
  const std::string out_of_line =
      "&(long chain::last_level_out_of_line<&chain::(anonymous "
      "namespace)::last_level>(long))";
  Kernel above_last = value_sweep_kernel(
      "chain::AboveLast chain::sweep_above_last<" + out_of_line +
          ", &chain::(anonymous namespace)::last_level, " + last + ">(long)",
      16);
  // chainfull's last levels of a = 2 .. 4 in line there, in lanes: their terms' vectors
  // added in pairs, 0, 1 and 3 additions, and the 2 folds, which they may share, each
  // reduced.
  if (full) {
    // Its term for a value, which a sanitizer's build leaves out of line.
    above_last.also.push_back("long chain::term_above_last<" + out_of_line +
                              ", &chain::(anonymous namespace)::last_level>(long&)::{"
                              "lambda(auto:1)#1}::operator()<unsigned short>(unsigned "
                              "short) const");
    above_last.anywhere.push_back(
        {lane_reductions, 0 + 1 + 3 + 2,
         "the reductions of the additions of the last levels of a = 2 .. 4 in line"});
  }
  kernels.push_back(above_last);
  // The walk's loop for each small a, in walk_loops and its clones (and in
  // walk_at<Small<A>>, which a sanitizer's build leaves out of line): the count of the
  // 2^A values of each level side by side, A masks by field_ones(A) (for A = 4 a register
  // loaded with it), none narrowed to the fields of the values whose terms the level
  // adds, which leave out the last.
  Kernel loops{"long chain::walk_loops<&chain::(anonymous namespace)::last_level, " +
                   last + ">(long, long)",
               false,
               {},
               {}};
  const std::string walk_at =
      "long chain::walk_at<" + walk + ", " + last + ", chain::Small<";
  const std::string walk_at_end =
      ">, " + out_of_line + ", &chain::(anonymous namespace)::last_level>(long, long)";
  for (int a = 1; a <= 4; ++a) {
    std::string name = walk_at;
    name += std::to_string(a);
    name += walk_at_end;
    loops.also.push_back(std::move(name));
  }
  for (int a = 1; a <= 4; ++a) {
    const std::string value = immediate(field_ones(a));
    Need need;
    need.pattern.regex = (a < 4 ? "and[lq]? " : "movabsq? ") + value;
    need.pattern.whole_line = true;
    need.minimum = a < 4 ? a : 1;
    need.what = "the masks of the count of the levels of a = " + std::to_string(a);
    loops.anywhere.push_back(need);
    // Out of the loop, for a = 2 and 3 (a = 4's mask is a register, loaded once), the
    // counts of level last_b + 2, whose terms of count 1 are walked in line, of level
    // last_b + 1 and of the last level at a, in line too.
    if (a == 2 || a == 3) {
      need.minimum = 3L * a;
      need.what = "the masks of the counts of the three levels out of the loop at a = " +
                  std::to_string(a);
      loops.outside.push_back(need);
    }
  }
  // The long walks at a = 1, 16 levels a turn: the count of each, a mask by
  // field_ones(1), and the reduction of each term's addition, a jump on its add's flag,
  // which a compiler that made the additions as one would leave out.
  {
    Need masks;
    masks.pattern.regex = "and[lq]? " + immediate(field_ones(1));
    masks.pattern.whole_line = true;
    masks.minimum = 16;
    masks.what = "the masks of the counts of 16 levels of a = 1";
    loops.turns.push_back(
        {"16 levels of a = 1",
         {masks, {{"j[ez]"}, 16, "the reductions of their terms' additions"}}});
  }
  kernels.push_back(loops);
  // The short walks at a = 1, level by level: a loop whose turn holds the count of a
  // level's two values side by side, one mask by field_ones(1), and the reduction of its
  // term's addition, a jump on its add's flag.
  Kernel short_walk{"long chain::short_walk_of_one<" + walk + ", " + last + ", " +
                        out_of_line +
                        ", &chain::(anonymous namespace)::last_level>(long)",
                    false,
                    {},
                    {}};
  {
    Need mask;
    mask.pattern.regex = "and[lq]? " + immediate(field_ones(1));
    mask.pattern.whole_line = true;
    mask.minimum = 1;
    mask.what = "the mask of the count of a level of a = 1";
    Need reduction;
    reduction.pattern.regex = "j[ez]";
    reduction.minimum = 1;
    reduction.what = "the reduction of the level's addition";
    short_walk.turns.push_back({"level of a = 1", {mask, reduction}});
  }
  kernels.push_back(short_walk);
  // The last level for a = 1 .. 4: A masks for the count of each level side by side;
  // for chainmix a reduced addition for each term but the first, value by value, those
  // of a = 4 perhaps in a loop, so one at least; for chainfull the one addition of
  // a = 1 value by value, and for a = 2 .. 4 the terms in 2^a / 4 vectors of 4 lanes,
  // added in pairs, then the 4 lanes folded in 2 additions, each addition reduced: all
  // of a = 4's on its path, and the folds, which the levels may share, once at least.
  Kernel tiny{
      "long chain::last_level_out_of_line<&chain::(anonymous "
      "namespace)::last_level>(long)",
      false,
      {},
      {}};
  long masks = 0;
  long additions = 1;
  for (int a = 1; a <= 4; ++a) masks += a;
  for (int a = 1; a <= 3; ++a) additions += (1 << a) - 1;
  Need tiny_masks;
  tiny_masks.pattern = scalar_masks;
  tiny_masks.minimum = masks;
  tiny_masks.what = "the masks of the counts of a = 1 .. 4";
  tiny.anywhere.push_back(tiny_masks);
  if (full) {
    Need reductions;
    reductions.pattern.regex = "cmp[lq]?";
    reductions.minimum = 1;
    reductions.what = "the reduction of the terms' addition of a = 1";
    tiny.anywhere.push_back(reductions);
    constexpr int folds = 2;
    long vector_additions = 0;
    for (int a = 2; a <= 4; ++a) vector_additions += (1 << a) / 4 - 1;
    Need lanes;
    lanes.pattern = lane_reductions;
    lanes.minimum = vector_additions + folds;
    lanes.what =
        "the reductions of the additions of the terms' vectors of a = 2 .. 4 and of a "
        "fold";
    tiny.anywhere.push_back(lanes);
    tiny.whole = true;
    tiny.turns.push_back({"level of a = 4 in lanes",
                          {{scalar_masks, 4, "a mask a bit of the level's values"},
                           {lane_reductions, (1 << 4) / 4 - 1 + folds,
                            "the reductions of its terms' additions"}}});
  } else {
    Need reductions;
    reductions.pattern.regex = "cmp[lq]?";
    reductions.minimum = additions;
    reductions.what = "the reductions of the terms' additions of a = 1 .. 4";
    tiny.anywhere.push_back(reductions);
  }
  kernels.push_back(tiny);
  if (full) {
    kernels.push_back(ones_kernel("chain::ones_base(long, long, long)", 16));
    kernels.push_back(ones_kernel("chain::ones_avx2(long, long, long)", 32));
    kernels.push_back(ones_kernel("chain::ones_avx512(long, long, long)", 64));
  } else {
    kernels.push_back(value_sweep_kernel("chain::powers_base(long, long, long)", 16));
    kernels.push_back(value_sweep_kernel("chain::powers_avx2(long, long, long)", 32));
    for (auto& k : avx512_power_kernels()) kernels.push_back(k);
  }
  for (const auto& k : kernels)
    for (auto& e : check(functions, k, show)) errors.push_back(e);
  for (const auto& e : errors) std::printf("%s: %s\n", program.c_str(), e.c_str());
  return errors.empty() ? 0 : 1;
} catch (const std::exception& e) {
  std::fprintf(stderr, "machine_code_check: %s\n", e.what());
  return 2;
}
