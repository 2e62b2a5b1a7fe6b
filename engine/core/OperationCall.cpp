/*
 * Calls a named operation on a game object's components, with its argument given as text.
 * invokeOperation first collects the registered components that offer the operation, then calls
 * those still alive, using operationArgFromText to convert the text to the kind each operation
 * declares. It returns the number of calls made, so 0 means nothing matched or survived.
 */
#include "engine/core/OperationCall.h"

#include <typeindex>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/StdCompat.h"
#include "engine/core/TypeRegistry.h"

namespace qf {

OperationArg operationArgFromText(std::size_t argKind, std::string_view text) {
  switch (argKind) {
    case 1:
      return text == "true" || text == "1";
    case 2: {
      // Stays 0 if parsing fails or overflows: "12abc" gives 12, "+5" gives 0.
      int v = 0;
      std::from_chars(text.data(), text.data() + text.size(), v);
      return v;
    }
    case 3: {
      float v = 0.0f;
      fromChars(text.data(), text.data() + text.size(), v);
      return v;
    }
    case 4:
      return std::string(text);
    default:
      return std::monostate{};
  }
}

int invokeOperation(GameObject& target, const OperationCallDesc& call) {
  // Collect first: an operation may add or destroy components of this object.
  struct Pending {
    // Reads null once an earlier operation in this pass has deleted the component.
    Ref<Component> component;
    const OperationInfo* op;
  };
  std::vector<Pending> pending;
  for (const auto& c : target.components()) {
    if (!c || c->isDestroying()) continue;
    const Component& component = *c;
    const TypeInfo* info = TypeRegistry::global().find(std::type_index(typeid(component)));
    if (!info) continue;
    if (!call.componentType.empty() && info->name != call.componentType) continue;
    if (const OperationInfo* op = info->schema.operation(call.operation)) {
      pending.push_back({Ref<Component>(c.get()), op});
      // Reached only on a match, so components lacking the operation don't count as the first.
      if (call.firstOnly) break;
    }
  }
  int called = 0;
  for (const Pending& p : pending) {
    Component* c = p.component.get();
    if (!c || c->isDestroying()) continue;
    const OperationArg arg = operationArgFromText(p.op->argKind, call.argument);
    // Counted before the call, so one that throws still counts.
    ++called;
    Behaviour* b = c->asBehaviour();
    if (b && target.scene().isLive()) {
      target.scene().engine().invokeHook(*b, call.context, [&] { p.op->invoke(*c, arg); });
    } else {
      // Catching per call lets the remaining components still get theirs.
      try {
        p.op->invoke(*c, arg);
      } catch (const std::exception& e) {
        spdlog::error("{} '{}' on '{}': {}", call.context, call.operation, target.name(), e.what());
      }
    }
  }
  return called;
}

}  // namespace qf
