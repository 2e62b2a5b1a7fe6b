#include "engine/render/Material.h"

namespace qf {

std::shared_ptr<Material> Material::makeInstance() const {
  auto copy = std::make_shared<Material>(*this);
  copy->name = name + " (Instance)";
  return copy;
}

}  // namespace qf
