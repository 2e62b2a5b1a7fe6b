#pragma once
// ConsoleLog: the game's own console lines (diagnostics of the colour wall, the layout tool, the
// power meter). A line comes out exactly as the game wrote it -- no time, level or logger name in
// front -- on standard error, so that a headless run's JSON result on standard output stays
// machine-readable. Engine messages go through spdlog's default logger and are separate.

#include <memory>
#include <string_view>

namespace spdlog {
class logger;
namespace sinks {
class sink;
}
}  // namespace spdlog

namespace qf {

class ConsoleLog {
 public:
  /// Only static functions.
  ConsoleLog() = delete;

  /// Writes one line as given.
  static void log(std::string_view line);
  /// Writes one line as given, at warning level.
  static void warning(std::string_view line);
  /// Writes one line as given, at error level.
  static void error(std::string_view line);

  /// Sends the game's lines to `sink` instead of standard error (tests, tools); nullptr restores
  /// standard error.
  static void setSink(std::shared_ptr<spdlog::sinks::sink> sink);
  /// The logger behind the functions above (named "game").
  static spdlog::logger& logger();
};

}  // namespace qf
