#include "run.hpp"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

const std::string chainfull = CHAINFULL;
const std::string chainone = CHAINONE;
const std::string chainmix = CHAINMIX;
const std::string divsplit = DIVSPLIT;
const std::string triprod = TRIPROD;

namespace {

// An anonymous temporary file, removed when closed.
std::FILE* temp() {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) throw std::runtime_error("cannot create a temporary file");
  return file;
}

// Everything in file, read from its start; closes it.
std::string slurp(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, n);
  std::fclose(file);
  return text;
}

}  // namespace

Result run(const std::string& program, const std::string& input,
           const std::string& sink) {
  std::FILE* in = temp();
  std::FILE* out = sink.empty() ? temp() : std::fopen(sink.c_str(), "w");
  if (out == nullptr) throw std::runtime_error("cannot open " + sink);
  std::FILE* err = temp();
  std::fwrite(input.data(), 1, input.size(), in);
  std::fflush(in);
  std::rewind(in);
  // posix_spawn rather than fork: copying a sanitized test's huge shadow mappings for
  // every run would cost more than the run itself.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fileno(in), 0);
  posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
  posix_spawn_file_actions_adddup2(&actions, fileno(err), 2);
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + program);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("cannot wait");
  std::fclose(in);
  Result r;
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.rss = usage.ru_maxrss;
  r.out = sink.empty() ? slurp(out) : (std::fclose(out), "");
  r.err = slurp(err);
  return r;
}
