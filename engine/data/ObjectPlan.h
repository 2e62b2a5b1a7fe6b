#pragma once
// ObjectPlan: scene and template files read, checked and resolved, ready to become objects.
//
// Loading is two-phase so that a bad file never half-loads. Phase one (add*, resolve) reads the
// documents, checks every type, field, value and reference, and stages components (made with
// their construction defaults and filled in, but attached to nothing, so no hook runs). Only
// when all of that succeeded does phase two (create) make the objects, which cannot fail.
// Phase two never changes the plan (the staged components are patterns, not the components the
// scene gets), so one plan can build the same scene again: the scene loader keeps the plan of
// an unchanged file for the next load.
// The file format itself is described in engine/data/README.md.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/data/JsonFile.h"

namespace qf {

class GameObject;
class Scene;
class TemplateLibrary;

class ObjectPlan {
 public:
  /// `library` answers "template:" references that are not among this plan's own templates
  /// (nullptr: only the plan's own templates).
  explicit ObjectPlan(const TemplateLibrary* library = nullptr);
  ~ObjectPlan();
  ObjectPlan(const ObjectPlan&) = delete;
  ObjectPlan& operator=(const ObjectPlan&) = delete;

  /// Reads a scene document ({"objects": [...]}); `display` names the file in errors.
  [[nodiscard]] Status addScene(const Json& doc, std::string display);
  /// Reads a template document (one object: the template's root) called `name`. A root without
  /// a "name" takes the template's name.
  [[nodiscard]] Status addTemplate(const Json& doc, std::string display, std::string name);
  /// Resolves every reference met by the add calls; call once, after the last add. Errors name
  /// the file, the JSON pointer of the field and what the path failed on.
  [[nodiscard]] Status resolve();
  /// Creates every object into `scene`, files in the order added; call after resolve()
  /// succeeded, as often as needed: each call makes new objects and components of its own and
  /// leaves the plan as it was, so every build is the same. Returns the top-level objects made
  /// for each file.
  std::vector<std::vector<GameObject*>> create(Scene& scene) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qf
