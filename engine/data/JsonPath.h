#pragma once
// JsonPath: where a value sits in its document, as a chain of keys and indices that is spelled
// out as a JSON pointer ("/objects/3/components/0") only when someone asks: an error message, a
// reference kept to report later. Readers hand one down to every value they visit, and a scene
// of 200,000 objects visits millions of values, nearly all of them fine.
//
// A path holds its parent and its key by reference: it lives on the stack of the reader that
// visits the value, below its parent's, while the document it names is alive.

#include <cstddef>
#include <string>
#include <string_view>

namespace qf {

class JsonPath {
 public:
  /// The document's root (the empty pointer "").
  JsonPath() = default;
  /// The member `key` of the object at `parent`; `key` must outlive this path.
  JsonPath(const JsonPath& parent, std::string_view key) : parent_(&parent), key_(key) {}
  /// The element `index` of the array at `parent`.
  JsonPath(const JsonPath& parent, std::size_t index) : parent_(&parent), index_(index), isIndex_(true) {}
  JsonPath(const JsonPath&) = delete;
  JsonPath& operator=(const JsonPath&) = delete;

  /// The JSON pointer: "" at the root, "/a/0/b~1c" below it ("~" and "/" in keys escaped).
  [[nodiscard]] std::string str() const;

 private:
  const JsonPath* parent_ = nullptr;
  std::string_view key_;
  std::size_t index_ = 0;
  bool isIndex_ = false;
};

}  // namespace qf
