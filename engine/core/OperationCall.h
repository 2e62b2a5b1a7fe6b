#pragma once
// Calling a component's operation by name, as buttons and animation events do: the scene file
// names an object and an operation ("ThrowBonus" / "go"), and the call goes through the Schema.

#include <string>
#include <string_view>

#include "engine/core/Schema.h"

namespace qf {

class GameObject;

/// What invokeOperation() should call.
struct OperationCallDesc {
  /// Operation name as declared with SchemaBuilder::op.
  std::string_view operation{};
  /// Argument as text, converted to what the operation takes ("true"/"1", "12", "0.5", any text);
  /// ignored by operations without an argument. Text that does not convert gives the zero value.
  std::string_view argument{};
  /// Only components of this registered type name ("" for any type).
  std::string_view componentType{};
  /// Stop after the first component that has the operation (a button), or call every one (an
  /// animation event reaches all behaviours of its object).
  bool firstOnly = false;
  /// Names the caller in error logs ("button", "animation event").
  const char* context = "operation";
};

/// Converts `text` to the argument kind an operation takes (OperationInfo::argKind).
[[nodiscard]] OperationArg operationArgFromText(std::size_t argKind, std::string_view text);

/// Invokes the operation on the components of `target` that have it, in component order (only
/// components not being destroyed). An exception escaping an operation is logged once per
/// behaviour and context, like any hook. Returns how many components were called; 0 means none
/// has the operation (the caller reports it).
int invokeOperation(GameObject& target, const OperationCallDesc& call);

}  // namespace qf
