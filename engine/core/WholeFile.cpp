#include "engine/core/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fmt/format.h>

namespace qf {
namespace {

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

Error osError(const std::filesystem::path& path, const char* doing) {
  return Error{fmt::format("{}: cannot {}: {}", path.string(), doing, std::strerror(errno))};
}

}  // namespace

Result<std::string> readWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec) return Error{fmt::format("{}: cannot read: {}", path.string(), ec.message())};
  if (!std::filesystem::is_regular_file(status))
    return Error{fmt::format("{}: not a regular file (a folder, a device or a pipe)", path.string())};
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return Error{fmt::format("{}: cannot read: {}", path.string(), ec.message())};
  if (size > maxBytes) return Error{fmt::format("{}: {} bytes, more than the {} allowed", path.string(), size, maxBytes)};
  File f(std::fopen(path.string().c_str(), "rb"));
  if (!f) return osError(path, "open it");
  // Read one byte past the bound: a file that grew since it was measured is refused, not cut.
  std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
  const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f.get());
  if (std::ferror(f.get())) return osError(path, "read it");
  if (n > maxBytes) return Error{fmt::format("{}: more than the {} bytes allowed", path.string(), maxBytes)};
  bytes.resize(n);
  return bytes;
}

Status writeWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return Error{fmt::format("{}: cannot create the folder: {}", path.string(), ec.message())};
  }
  std::FILE* raw = std::fopen(path.string().c_str(), "wb");
  if (!raw) return osError(path, "open it for writing");
  File f(raw);
  // The bytes may sit in the stream's buffer until the flush, and the close can fail too: a
  // write counts as done only once all three have succeeded.
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() || std::fflush(f.get()) != 0)
    return osError(path, "write it");
  if (std::fclose(f.release()) != 0) return osError(path, "write it");
  return {};
}

}  // namespace qf
