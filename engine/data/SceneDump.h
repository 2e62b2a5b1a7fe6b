#pragma once
// The scene dump: a live scene written as a scene file (README.md), for tests and tools that
// compare states. Every object (name, tag, layer, active switch, local pose with the rotation
// as an exact quaternion), every component and every schema field is written, defaults
// included, so loading a dump and dumping again gives the same text.

#include <filesystem>

#include "engine/core/Result.h"
#include "engine/data/JsonFile.h"

namespace qf {

class Scene;
class TemplateLibrary;

/// The scene as a scene document. References to objects of the scene are written as paths,
/// to templates as "template:..." (`library` may be nullptr), to anything else as null.
[[nodiscard]] Json dumpScene(const Scene& scene, const TemplateLibrary* library);

/// Writes dumpScene() to `file`, two-space indented (folders created as needed); fails naming
/// the file and the OS's reason.
[[nodiscard]] Status writeSceneDump(const Scene& scene, const TemplateLibrary* library, const std::filesystem::path& file);

}  // namespace qf
