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
  refOffsetsLearnt_ = false;
}

void remapValueRefs(const FieldType& t, void* value, RefMap map) {
  switch (t.kind) {
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: {
      // A Ref is standard-layout with the handle as its only member, so the two share an
      // address (checked where ref fields are described).
      auto* id = static_cast<ObjectId*>(value);
      if (*id) *id = map(*id);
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

void Schema::learnRefOffsets(void* owner) const {
  refOffsets_.clear();
  deepRefFields_.clear();
  for (std::size_t i : refFields_) {
    const FieldKind kind = fields[i].type.kind;
    if (kind == FieldKind::ObjectRef || kind == FieldKind::ComponentRef) {
      refOffsets_.push_back(static_cast<char*>(fields[i].in(owner)) - static_cast<char*>(owner));
    } else {
      deepRefFields_.push_back(i);
    }
  }
  refOffsetsLearnt_ = true;
}

void Schema::remapRefs(void* owner, RefMap map) const {
  if (!refOffsetsLearnt_) learnRefOffsets(owner);
  char* base = static_cast<char*>(owner);
  for (std::ptrdiff_t at : refOffsets_) {
    // A Ref holds nothing but its handle (see remapValueRefs).
    auto* id = reinterpret_cast<ObjectId*>(base + at);
    if (*id) *id = map(*id);  // most references of a template are unset, and stay so
  }
  for (std::size_t i : deepRefFields_) remapValueRefs(fields[i].type, fields[i].in(owner), map);
}

void Schema::copyFields(void* dst, const void* src) const {
  for (const FieldInfo& f : fields) f.type.copy(f.in(dst), f.in(src));
}

}  // namespace qf
