#include "engine/services/SocialClient.h"

#include <spdlog/spdlog.h>

namespace qf {

bool SocialClient::initialize(std::string_view locale) {
  ++calls_;
  if (initialized_) return false;
  initialized_ = true;
  init_ = SocialInit{.appId = desc_.appId, .locale = std::string(locale)};
  // Without an identifier there is nothing a player could act on: a developer's line only.
  if (desc_.appId.empty()) {
    spdlog::debug("social client initialised without an application id (locale {})", locale);
  } else {
    spdlog::info("social client initialised (locale {})", locale);
  }
  return true;
}

}  // namespace qf
