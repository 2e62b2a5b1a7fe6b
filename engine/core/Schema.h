#pragma once
// Schema: the public fields and invocable operations of a component type, declared once next to
// the type. One declaration serves the scene loader, template copies (which references to
// remap), animation events and buttons (operations by name) and the scene dump.
//
//   struct Spinner : qf::Behaviour {
//     float speed = 90.0f;                  // degrees per second
//     qf::Ref<qf::GameObject> target;
//     void reverse() { speed = -speed; }
//     static void describe(qf::SchemaBuilder<Spinner>& s) {
//       s.field("speed", &Spinner::speed).field("target", &Spinner::target).op("reverse", &Spinner::reverse);
//     }
//   };
//
// Field kinds follow the C++ type of the member (FieldTraits below): bool, int, float, text,
// 2/3/4-vectors, quaternions, Color, enums (names from EnumNames<E>), Ref<GameObject>, Ref<T> to
// a component type, resources (types with a ResourceTraits specialisation, e.g. materials),
// plain structs with their own describe(StructBuilder<S>&), and std::vector of any of these.

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Color.h"
#include "engine/core/CowVector.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace qf {

class Behaviour;
class GameObject;
struct FieldType;
struct FieldInfo;

enum class FieldKind : std::uint8_t {
  Bool, Int, Float, String, Vec2, Vec3, Vec4, Quat, Color, Enum, ObjectRef, ComponentRef, Resource, Struct, Array
};

/// Names of an enum's values 0..N-1; specialise with QF_ENUM_NAMES.
template <class E>
struct EnumNames;

/// Marks a field type as a named resource (e.g. "material"); specialised by the layer that owns
/// the type. The loader and dump look the kind up in their resource tables.
template <class T>
struct ResourceTraits;

/// Field layout of a plain struct used inside components.
struct StructDesc {
  std::string name;
  std::vector<FieldInfo> fields;
  bool hasRefs = false;
};

/// What a field holds and how to reach into it without knowing its C++ type.
struct FieldType {
  FieldKind kind = FieldKind::Int;
  std::type_index cppType = typeid(void);
  /// Copies a value of this type (dst and src point at the value).
  void (*copy)(void* dst, const void* src) = nullptr;
  /// True when the value is or contains references (remapped by copies).
  bool hasRefs = false;

  // Enum
  std::span<const std::string_view> enumNames;
  int (*enumGet)(const void*) = nullptr;
  void (*enumSet)(void*, int) = nullptr;
  // ObjectRef / ComponentRef
  std::type_index refTarget = typeid(void);
  bool (*refAccepts)(Object*) = nullptr;
  ObjectId (*refGet)(const void*) = nullptr;
  void (*refSet)(void*, ObjectId) = nullptr;
  // Resource
  std::string_view resourceKind;
  // Struct
  std::shared_ptr<const StructDesc> structDesc;
  // Array
  std::shared_ptr<const FieldType> element;
  std::size_t (*arraySize)(const void*) = nullptr;
  void (*arrayResize)(void*, std::size_t) = nullptr;
  void* (*arrayAt)(void*, std::size_t) = nullptr;
};

/// One named field. `access` turns a pointer to the owner (the Component, or the struct) into a
/// pointer to the field.
struct FieldInfo {
  std::string name;
  FieldType type;
  std::function<void*(void* owner)> access;

  [[nodiscard]] void* in(void* owner) const { return access(owner); }
  [[nodiscard]] const void* in(const void* owner) const { return access(const_cast<void*>(owner)); }
};

/// Argument of an invocable operation (animation events and buttons may pass one).
using OperationArg = std::variant<std::monostate, bool, int, float, std::string>;

struct OperationInfo {
  std::string name;
  /// Index into OperationArg of the argument taken (0: none).
  std::size_t argKind = 0;
  std::function<void(Component&, const OperationArg&)> invoke;
};

/// A borrowed handle -> handle mapping for remapRefs: a plain call through a function pointer,
/// because copies remap thousands of references per frame and std::function costs an indirect
/// call plus a possible allocation. Holds a pointer to the callable: it must outlive the RefMap.
class RefMap {
 public:
  /// Wraps any callable ObjectId(ObjectId); `f` must stay alive while the RefMap is used.
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, RefMap> && std::is_invocable_r_v<ObjectId, const F&, ObjectId>)
  RefMap(const F& f)  // NOLINT(google-explicit-constructor): callers pass lambdas directly
      : context_(&f), call_([](const void* c, ObjectId id) -> ObjectId { return (*static_cast<const F*>(c))(id); }) {}
  /// The handle `id` maps to (itself when it is not remapped).
  ObjectId operator()(ObjectId id) const { return call_(context_, id); }

 private:
  const void* context_;
  ObjectId (*call_)(const void*, ObjectId);
};

/// A fault in a component's settings that the field kinds alone cannot catch (an animation event
/// past its clip's end): where it is, as a JSON pointer below the component's "fields"
/// ("/states/0/clip/events/1/time"), and what is wrong.
struct ContentFault {
  std::string pointer;
  std::string what;
};

/// A type's rule about its own settings. The loader runs it on every component it reads, after
/// the fields, and refuses the file with the fault's pointer and text.
using ContentCheck = std::function<std::optional<ContentFault>(const Component&)>;

/// The reflected surface of one type.
class Schema {
 public:
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  /// Rules the loader checks on every component of this type it reads from a file.
  std::vector<ContentCheck> checks;

  /// Field by name, or nullptr.
  [[nodiscard]] const FieldInfo* field(std::string_view name) const;
  /// Operation by name, or nullptr.
  [[nodiscard]] const OperationInfo* operation(std::string_view name) const;
  /// True when any field is or contains a reference.
  [[nodiscard]] bool hasRefs() const { return hasRefs_; }
  /// Rewrites every set reference held by `owner` through `map` (null ones stay null).
  void remapRefs(void* owner, RefMap map) const;
  /// Copies every field from `src` to `dst` (both of this schema's type).
  void copyFields(void* dst, const void* src) const;

  void add(FieldInfo f);

 private:
  void learnRefOffsets(void* owner) const;

  bool hasRefs_ = false;
  std::vector<std::size_t> refFields_;  // indices of the fields that hold references (copies remap only these)
  // Copies remap thousands of references per level build. Where the plain reference fields sit
  // is learnt from the first object remapped (a member's offset is the same in every object of
  // a type) and they are then rewritten in place; fields that hold references deeper (arrays,
  // structs) go through their accessors.
  mutable std::vector<std::ptrdiff_t> refOffsets_;
  mutable std::vector<std::size_t> deepRefFields_;
  mutable bool refOffsetsLearnt_ = false;
};

/// Rewrites the set references in one value of type `t`.
void remapValueRefs(const FieldType& t, void* value, RefMap map);

// ---- field traits -------------------------------------------------------------------------

template <class T>
concept DescribedStruct = requires { typename T::IsSchemaStruct; };

template <class M>
FieldType fieldTypeOf();

namespace detail {

template <class M>
void copyValue(void* dst, const void* src) {
  *static_cast<M*>(dst) = *static_cast<const M*>(src);
}

template <class M>
FieldType simple(FieldKind kind) {
  FieldType t;
  t.kind = kind;
  t.cppType = typeid(M);
  t.copy = &copyValue<M>;
  return t;
}

template <class X>
struct IsRef : std::false_type {};
template <class X>
struct IsRef<Ref<X>> : std::true_type {
  using Target = X;
};
template <class X>
struct IsVector : std::false_type {};
template <class X, class A>
struct IsVector<std::vector<X, A>> : std::true_type {
  using Element = X;
};

template <class X>
struct IsCowVector : std::false_type {};
template <class X>
struct IsCowVector<CowVector<X>> : std::true_type {
  using Element = X;
};

template <class T>
concept HasResourceTraits = requires { ResourceTraits<T>::kind; };

}  // namespace detail

template <class S>
class StructBuilder;

template <class M>
FieldType fieldTypeOf() {
  using namespace detail;
  if constexpr (std::is_same_v<M, bool>) {
    return simple<M>(FieldKind::Bool);
  } else if constexpr (std::is_same_v<M, int>) {
    return simple<M>(FieldKind::Int);
  } else if constexpr (std::is_same_v<M, float>) {
    return simple<M>(FieldKind::Float);
  } else if constexpr (std::is_same_v<M, std::string>) {
    return simple<M>(FieldKind::String);
  } else if constexpr (std::is_same_v<M, glm::vec2>) {
    return simple<M>(FieldKind::Vec2);
  } else if constexpr (std::is_same_v<M, glm::vec3>) {
    return simple<M>(FieldKind::Vec3);
  } else if constexpr (std::is_same_v<M, glm::vec4>) {
    return simple<M>(FieldKind::Vec4);
  } else if constexpr (std::is_same_v<M, glm::quat>) {
    return simple<M>(FieldKind::Quat);
  } else if constexpr (std::is_same_v<M, Color>) {
    return simple<M>(FieldKind::Color);
  } else if constexpr (std::is_enum_v<M>) {
    FieldType t = simple<M>(FieldKind::Enum);
    t.enumNames = std::span<const std::string_view>(EnumNames<M>::names);
    t.enumGet = [](const void* v) { return static_cast<int>(*static_cast<const M*>(v)); };
    t.enumSet = [](void* v, int i) { *static_cast<M*>(v) = static_cast<M>(i); };
    return t;
  } else if constexpr (IsRef<M>::value) {
    using Target = typename IsRef<M>::Target;
    FieldType t = simple<M>(std::is_same_v<Target, GameObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef);
    t.hasRefs = true;
    t.refTarget = typeid(Target);
    t.refAccepts = [](Object* o) { return o == nullptr || dynamic_cast<Target*>(o) != nullptr; };
    t.refGet = [](const void* v) { return static_cast<const M*>(v)->objectId(); };
    t.refSet = [](void* v, ObjectId id) { *static_cast<M*>(v) = M::fromId(id); };
    // Copies remap every reference they carry, thousands per level build: they go straight at
    // the handle, which is all a Ref holds (see remapValueRefs).
    static_assert(std::is_standard_layout_v<M> && sizeof(M) == sizeof(ObjectId));
    return t;
  } else if constexpr (IsVector<M>::value || IsCowVector<M>::value) {
    // A CowVector reads like a vector; arrayAt() is an edit and unshares it first.
    using E = typename M::value_type;
    FieldType t = simple<M>(FieldKind::Array);
    auto element = std::make_shared<FieldType>(fieldTypeOf<E>());
    t.hasRefs = element->hasRefs;
    t.element = std::move(element);
    t.arraySize = [](const void* v) { return static_cast<const M*>(v)->size(); };
    t.arrayResize = [](void* v, std::size_t n) { static_cast<M*>(v)->resize(n); };
    t.arrayAt = [](void* v, std::size_t i) -> void* { return &(*static_cast<M*>(v))[i]; };
    return t;
  } else if constexpr (DescribedStruct<M>) {
    FieldType t = simple<M>(FieldKind::Struct);
    auto desc = std::make_shared<StructDesc>();
    StructBuilder<M> b(*desc);
    M::describe(b);
    t.hasRefs = desc->hasRefs;
    t.structDesc = std::move(desc);
    return t;
  } else if constexpr (HasResourceTraits<M>) {
    FieldType t = simple<M>(FieldKind::Resource);
    t.resourceKind = ResourceTraits<M>::kind;
    return t;
  } else {
    static_assert(sizeof(M) == 0, "this field type has no schema kind");
  }
}

/// Declares the fields of a plain struct: give it `using IsSchemaStruct = void;` and
/// `static void describe(qf::StructBuilder<S>& s)`.
template <class S>
class StructBuilder {
 public:
  explicit StructBuilder(StructDesc& desc) : desc_(desc) {}
  template <class M>
  StructBuilder& field(std::string name, M S::*member) {
    FieldInfo f{std::move(name), fieldTypeOf<M>(), [member](void* o) -> void* { return &(static_cast<S*>(o)->*member); }};
    desc_.hasRefs = desc_.hasRefs || f.type.hasRefs;
    desc_.fields.push_back(std::move(f));
    return *this;
  }

 private:
  StructDesc& desc_;
};

/// Declares the fields and operations of a component type T (see the example at the top).
template <class T>
class SchemaBuilder {
 public:
  explicit SchemaBuilder(Schema& schema) : schema_(schema) {}

  /// A public field; the member may belong to T or to a base class of T.
  template <class C, class M>
  SchemaBuilder& field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    schema_.add(FieldInfo{std::move(name), fieldTypeOf<M>(), [member](void* o) -> void* {
                            return &(static_cast<C*>(static_cast<T*>(static_cast<Component*>(o)))->*member);
                          }});
    return *this;
  }

  /// An operation without arguments.
  template <class C>
  SchemaBuilder& op(std::string name, void (C::*fn)()) {
    schema_.operations.push_back({std::move(name), 0, [fn](Component& c, const OperationArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  /// An operation taking one bool, int, float or text argument.
  template <class C, class A>
  SchemaBuilder& op(std::string name, void (C::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    static_assert(std::is_same_v<Arg, bool> || std::is_same_v<Arg, int> || std::is_same_v<Arg, float> ||
                  std::is_same_v<Arg, std::string>);
    constexpr std::size_t kind = std::is_same_v<Arg, bool> ? 1 : std::is_same_v<Arg, int> ? 2 : std::is_same_v<Arg, float> ? 3 : 4;
    schema_.operations.push_back({std::move(name), kind, [fn](Component& c, const OperationArg& a) {
                                    const Arg* v = std::get_if<Arg>(&a);
                                    (static_cast<T&>(c).*fn)(v ? *v : Arg{});
                                  }});
    return *this;
  }
  /// An operation returning a routine: invoking it starts the routine on the behaviour.
  template <class C>
  SchemaBuilder& op(std::string name, Routine (C::*fn)()) {
    static_assert(std::is_base_of_v<Behaviour, T>, "routines run on behaviours");
    schema_.operations.push_back({std::move(name), 0, [fn](Component& c, const OperationArg&) {
                                    T& self = static_cast<T&>(c);
                                    self.startRoutine((self.*fn)());
                                  }});
    return *this;
  }

  /// A rule about the loaded settings (see ContentCheck): `rule` returns the fault, or nothing
  /// when the component is fine.
  SchemaBuilder& check(std::optional<ContentFault> (*rule)(const T&)) {
    schema_.checks.push_back([rule](const Component& c) { return rule(static_cast<const T&>(c)); });
    return *this;
  }

 private:
  Schema& schema_;
};

}  // namespace qf

/// Names the values 0..N-1 of an enum for scene files: QF_ENUM_NAMES(ColorWallType, "GREEN", ...)
/// (use at global namespace scope).
#define QF_ENUM_NAMES(Enum, ...)                                                 \
  template <>                                                                    \
  struct qf::EnumNames<Enum> {                                                   \
    static constexpr std::string_view names[] = {__VA_ARGS__};                  \
  }
