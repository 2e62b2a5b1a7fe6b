// Fuzz target: the input-script reader. Any input must give a script or an error naming where.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto script = qf::InputScript::parse(text, "fuzz.json");
  if (script) (void)script.value().toJson();
  return 0;
}
