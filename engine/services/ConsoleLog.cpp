/*
 * Sends the game's lines through one shared spdlog logger, built on first use and replaced whole
 * by setSink(), so pattern, level and flushing are the same for each sink.
 */
#include "engine/services/ConsoleLog.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace qf {
namespace {

std::shared_ptr<spdlog::logger> makeLogger(std::shared_ptr<spdlog::sinks::sink> sink) {
  if (!sink) sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  auto logger = std::make_shared<spdlog::logger>("game", std::move(sink));
  logger->set_pattern("%v");
  logger->set_level(spdlog::level::info);
  logger->flush_on(spdlog::level::info);
  return logger;
}

std::shared_ptr<spdlog::logger>& instance() {
  static std::shared_ptr<spdlog::logger> logger = makeLogger(nullptr);
  return logger;
}

}  // namespace

// The line is passed as an argument, not as the format, so braces in it print unchanged.
void ConsoleLog::log(std::string_view line) { instance()->info("{}", line); }
void ConsoleLog::warning(std::string_view line) { instance()->warn("{}", line); }
void ConsoleLog::error(std::string_view line) { instance()->error("{}", line); }

// References obtained earlier from logger() belong to the logger replaced here.
void ConsoleLog::setSink(std::shared_ptr<spdlog::sinks::sink> sink) { instance() = makeLogger(std::move(sink)); }

spdlog::logger& ConsoleLog::logger() { return *instance(); }

}  // namespace qf
