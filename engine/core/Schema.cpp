#include "engine/core/Schema.h"

namespace qf {

const FieldInfo* Schema::field(std::string_view name) const {
  for (const FieldInfo& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

const OperationInfo* Schema::operation(std::string_view name) const {
  for (const OperationInfo& o : operations)
    if (o.name == name) return &o;
  return nullptr;
}

void Schema::add(FieldInfo f) {
  hasRefs_ = hasRefs_ || f.type.hasRefs;
  if (f.type.hasRefs) refFields_.push_back(fields.size());
  fields.push_back(std::move(f));
}

void remapValueRefs(const FieldType& t, void* value, RefMap map) {
  switch (t.kind) {
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: {
      // A Ref is standard-layout with the handle as its only member, so the two share an
      // address (checked where ref fields are described).
      auto* id = static_cast<ObjectId*>(value);
      *id = map(*id);
      break;
    }
    case FieldKind::Array: {
      if (!t.element->hasRefs) break;
      const std::size_t n = t.arraySize(value);
      for (std::size_t i = 0; i < n; ++i) remapValueRefs(*t.element, t.arrayAt(value, i), map);
      break;
    }
    case FieldKind::Struct:
      for (const FieldInfo& f : t.structDesc->fields)
        if (f.type.hasRefs) remapValueRefs(f.type, f.in(value), map);
      break;
    default:
      break;
  }
}

void Schema::remapRefs(void* owner, RefMap map) const {
  for (std::size_t i : refFields_) remapValueRefs(fields[i].type, fields[i].in(owner), map);
}

void Schema::copyFields(void* dst, const void* src) const {
  for (const FieldInfo& f : fields) f.type.copy(f.in(dst), f.in(src));
}

}  // namespace qf
