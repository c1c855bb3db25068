// The manual pages' DIAGNOSTICS against the programs: every message a page lists is one
// its programs print for some input, every reason it gives as an example is one they
// print, and every error line they print for inputs that provoke each refusal, each
// failed read and each failed write is listed on their page.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "readers.hpp"
#include "run.hpp"

namespace {

// A message as a page lists it, for one program: the text after "program: ". When it
// ends in the placeholder for the system's reason, `reasoned` is set, text keeps what
// comes before the placeholder and examples holds the reasons the page gives for it.
// When it ends in the placeholder for a quoted word, `quoted` is set and text keeps what
// comes before the quotes; when it ends in the placeholder for a value, `valued` is set
// and text keeps what comes before it.
struct Listed {
  std::string text;
  bool reasoned = false;
  bool quoted = false;
  bool valued = false;
  std::vector<std::string> examples;
};

// The source lines of the DIAGNOSTICS section of the manual page in file, in order.
std::vector<std::string> diagnostics(const std::string& file) {
  std::ifstream in(std::string(MANUALS) + "/" + file);
  EXPECT_TRUE(in) << "cannot read " << file;
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".Sh ", 0) == 0) inside = line == ".Sh DIAGNOSTICS";
    if (inside) lines.push_back(line);
  }
  return lines;
}

// The words of a request line after the macro that starts it, a quoted argument as one.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line.substr(line.find(' ') + 1));
  for (std::string word; in >> std::ws && !in.eof();) {
    if (in.peek() == '"') {
      in.get();
      std::getline(in, word, '"');
    } else {
      in >> word;
    }
    out.push_back(word);
  }
  return out;
}

// The text an .It line shows, with each argument of Ar as {argument}: Li and Ar print
// their argument, Ns takes away the space before what follows, anything else is text.
std::string tag_text(const std::string& line) {
  std::string text;
  bool space = false;
  const std::vector<std::string> w = words(line);
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (w[i] == "Ns") {
      space = false;
      continue;
    }
    std::string piece = w[i];
    if ((w[i] == "Li" || w[i] == "Ar") && i + 1 < w.size()) {
      piece = w[i] == "Ar" ? "{" + w[i + 1] + "}" : w[i + 1];
      ++i;
    }
    text += (space ? " " : "") + piece;
    space = true;
  }
  return text;
}

// Records in `into` the message an .It line shows, once for every program of the page
// when it starts with {prog}, else for the program it names; examples holds the reasons
// its description gives, as .Ql lines.
void record(const std::string& tag, const std::vector<std::string>& programs,
            const std::vector<std::string>& examples,
            std::map<std::string, std::vector<Listed>>& into) {
  const std::string::size_type colon = tag.find(": ");
  ASSERT_NE(colon, std::string::npos) << "no program in '" << tag << "'";
  const std::string who = tag.substr(0, colon);
  Listed listed;
  listed.text = tag.substr(colon + 2);
  const std::string reason = "{reason}";
  if (listed.text.size() > reason.size() &&
      listed.text.substr(listed.text.size() - reason.size()) == reason) {
    listed.text.erase(listed.text.size() - reason.size());
    listed.reasoned = true;
    listed.examples = examples;
  }
  const std::string word = "'{word}'";
  if (listed.text.size() > word.size() &&
      listed.text.substr(listed.text.size() - word.size()) == word) {
    listed.text.erase(listed.text.size() - word.size());
    listed.quoted = true;
  }
  const std::string value = "{value}";
  if (listed.text.size() > value.size() &&
      listed.text.substr(listed.text.size() - value.size()) == value) {
    listed.text.erase(listed.text.size() - value.size());
    listed.valued = true;
  }
  EXPECT_EQ(listed.text.find('{'), std::string::npos) << "unknown placeholder: " << tag;
  for (const std::string& program : programs) {
    if (who == "{prog}" || who == program) into[program].push_back(listed);
  }
  EXPECT_TRUE(who == "{prog}" || into.count(who)) << "not a program of its page: " << tag;
}

// The messages the DIAGNOSTICS of the page in file lists, for each of its programs. The
// .It lines that stand together share the description that follows them.
std::map<std::string, std::vector<Listed>> listed_on(
    const std::string& file, const std::vector<std::string>& programs) {
  std::map<std::string, std::vector<Listed>> out;
  std::vector<std::string> tags, examples;
  bool described = false;
  const auto flush = [&] {
    for (const std::string& tag : tags) record(tag, programs, examples, out);
    tags.clear();
    examples.clear();
  };
  for (const std::string& line : diagnostics(file)) {
    if (line.rfind(".It ", 0) == 0) {
      if (described) flush();
      described = false;
      tags.push_back(tag_text(line));
    } else if (line.rfind(".El", 0) == 0) {
      flush();
    } else if (!tags.empty()) {
      described = true;
      if (line.rfind(".Ql \"", 0) == 0) examples.push_back(words(line).front());
    }
  }
  flush();
  return out;
}

// Whether message, printed after "program: ", is the listed one.
bool matches(const Listed& listed, const std::string& message) {
  if (listed.quoted) {
    return message.size() >= listed.text.size() + 2 &&
           message.rfind(listed.text, 0) == 0 && message[listed.text.size()] == '\'' &&
           message.back() == '\'';
  }
  if (listed.valued) {
    const std::string rest =
        message.rfind(listed.text, 0) == 0 ? message.substr(listed.text.size()) : "";
    const std::size_t digits = rest.rfind('-', 0) == 0 ? 1 : 0;
    return rest.size() > digits &&
           rest.find_first_not_of("0123456789", digits) == std::string::npos;
  }
  if (!listed.reasoned) return message == listed.text;
  return message.size() > listed.text.size() && message.rfind(listed.text, 0) == 0;
}

// The inputs that provoke each refusal of reading: every number in turn missing, not an
// integer, and too large for every type; and for the chain programs, every limit of
// their domain crossed. Every one of them is answered or refused at once.
std::vector<std::string> provoking(const Reader& p) {
  std::vector<std::string> inputs;
  std::string before;
  for (std::size_t i = 0; i < p.numbers.size(); ++i, before += "1 ") {
    for (const char* bad : {"", "x", "+", "99999999999999999999"}) {
      inputs.push_back(before + bad);
    }
  }
  if (p.numbers.size() != 2 || p.bits != 64) return inputs;
  const std::vector<std::int64_t> as = {INT64_MIN, -1, 0, 1, 2, 62, 63, INT64_MAX};
  const std::vector<std::int64_t> bs = {INT64_MIN, -1, 0, 1, 2};
  for (const std::int64_t a : as) {
    for (const std::int64_t b : bs) {
      if (a == 62 && b == 2) continue;                           // a walk of 3^62 values
      if (a == 62 && b == 1 && p.name == "chainfull") continue;  // and of 2^62
      inputs.push_back(std::to_string(a) + " " + std::to_string(b));
    }
  }
  return inputs;
}

// Every message program prints after "program: " for the provoking inputs, with standard
// input closed, a directory and a terminal that hangs up, with standard output closed,
// and with its answer written to a full disk and to a file that can take none of it
// while SIGXFSZ is ignored, and with arguments given and a number missing; and the
// notice it prints when it is given arguments at a terminal. Each must be one line.
std::set<std::string> printed(const Reader& p) {
  std::vector<std::pair<std::string, Launch>> runs;
  for (const std::string& input : provoking(p)) runs.push_back({input, Launch{}});
  runs.push_back({p.sample, Launch{.in = Stdin::closed}});
  runs.push_back({p.sample, Launch{.in = Stdin::directory}});
  runs.push_back({p.sample, Launch{.in = Stdin::hangup}});
  runs.push_back({p.sample, Launch{.output = Stdout::closed}});
  runs.push_back({p.sample, Launch{.sink = "/dev/full"}});
  runs.push_back({p.sample, Launch{.limit = 0, .ignore = true}});
  // A number missing from a program given arguments.
  runs.push_back({"", Launch{.args = {"1"}}});
  runs.push_back({"1", Launch{.args = {"1"}}});
  std::set<std::string> messages;
  const std::string start = p.name + ": ";
  for (const auto& [input, how] : runs) {
    const Result r = run(p.path, input, how);
    if (r.status == 0 && r.err.empty()) continue;
    SCOPED_TRACE(p.name + " <<< '" + shown(input) + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(start, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    messages.insert(r.err.substr(start.size(), r.err.size() - start.size() - 1));
  }
  const Result r = run(p.path, p.sample,
                       Launch{.args = {"1"}, .in = Stdin::typed, .tty = Terminal::err});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.rfind(start, 0), 0u) << r.err;
  EXPECT_EQ(r.err.find("\r\n"), r.err.size() - 2) << r.err;  // a terminal's line end
  messages.insert(r.err.substr(start.size(), r.err.size() - start.size() - 2));
  return messages;
}

// Every message a page lists for program is printed, with every example reason; every
// message printed is listed.
void agree(const Reader& p, const std::vector<Listed>& listed) {
  SCOPED_TRACE(p.name);
  const std::set<std::string> messages = printed(p);
  for (const Listed& l : listed) {
    bool seen = false;
    for (const std::string& m : messages) seen = seen || matches(l, m);
    EXPECT_TRUE(seen) << "listed but never printed: '" << l.text << "'";
    for (const std::string& reason : l.examples) {
      EXPECT_TRUE(messages.count(l.text + reason))
          << "example never printed: '" << l.text << reason << "'";
    }
  }
  for (const std::string& m : messages) {
    bool found = false;
    for (const Listed& l : listed) found = found || matches(l, m);
    EXPECT_TRUE(found) << "printed but not listed: '" << m << "'";
  }
}

TEST(Manual, DiagnosticsListWhatTheProgramsPrint) {
  ASSERT_EQ(access("/dev/full", W_OK), 0) << "needs /dev/full for a full disk";
  const std::vector<std::pair<std::string, std::vector<std::string>>> pages = {
      {"chainfull.1", {"chainfull", "chainmix", "chainone"}},
      {"divsplit.1", {"divsplit"}},
      {"triprod.1", {"triprod"}},
  };
  for (const auto& [page, programs] : pages) {
    SCOPED_TRACE(page);
    std::map<std::string, std::vector<Listed>> listed = listed_on(page, programs);
    for (const Reader& p : readers()) {
      if (listed.count(p.name)) agree(p, listed[p.name]);
    }
    for (const std::string& program : programs) {
      EXPECT_TRUE(listed.count(program)) << "no message listed for " << program;
    }
  }
}

}  // namespace
