#pragma once
// Whole files in and out, with every failure reported: what the program reads is a regular
// file of a bounded size (never a device, a FIFO or a folder, which could block or never end),
// and what it writes is known to have reached the file (a full disk or /dev/full fails the
// write instead of passing for success). Messages name the path and the OS's reason.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace qf {

/// The bytes of `path`, which must be a regular file (a symbolic link is followed) of at most
/// `maxBytes`. Fails naming the path: not a regular file, larger than `maxBytes`, or the OS's
/// reason it could not be read.
[[nodiscard]] Result<std::string> readWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

/// Writes `bytes` to `path`, replacing what was there and creating the folders above it. Fails
/// naming the path and the OS's reason when the folders, the file or any byte could not be
/// written (the file is then incomplete).
[[nodiscard]] Status writeWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace qf
