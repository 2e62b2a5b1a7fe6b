/*
 * Spells the pointer by recursing up to the root, then appending one token per level.
 */
#include "engine/data/JsonPath.h"

#include "engine/data/JsonFile.h"

namespace qf {

std::string JsonPath::str() const {
  if (!parent_) return "";
  const std::string above = parent_->str();
  return isIndex_ ? jsonPointerAppend(above, index_) : jsonPointerAppend(above, key_);
}

}  // namespace qf
