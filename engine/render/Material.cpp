/*
 * Copies a material into a separately owned instance, so writes to the copy leave the shared
 * original unchanged.
 */
#include "engine/render/Material.h"

namespace qf {

std::shared_ptr<Material> Material::makeInstance() const {
  auto copy = std::make_shared<Material>(*this);
  constexpr std::string_view kSuffix = " (Instance)";
  if (!std::string_view(name).ends_with(kSuffix)) copy->name = name + std::string(kSuffix);
  return copy;
}

}  // namespace qf
