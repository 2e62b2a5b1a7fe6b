#pragma once
// Runs the built program as a player or a tool would, for tests of its command line.

#include <array>
#include <cstdio>
#include <string>

namespace qf::test {

/// Runs a shell command; returns its standard output and sets `status` to what pclose()
/// reports (-1 when it could not start).
inline std::string runCommand(const std::string& command, int& status) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return {};
  }
  std::string out;
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
  status = pclose(pipe);
  return out;
}

/// Runs `binary args` with standard error discarded; returns its standard output.
inline std::string runProgram(const std::string& binary, const std::string& args, int& status) {
  return runCommand(binary + " " + args + " 2>/dev/null", status);
}

/// Runs `binary args` and returns what it wrote to standard error (standard output discarded).
inline std::string runProgramErrors(const std::string& binary, const std::string& args, int& status) {
  return runCommand(binary + " " + args + " 2>&1 >/dev/null", status);
}

}  // namespace qf::test
