/*
 * Builds all templates into one scene and answers lookups between names, root objects and
 * reference strings. Files become in-memory sources, one ObjectPlan takes them all, and a single
 * create() makes the objects. Two maps filled at the end index each root by name and each name by
 * root; the lookups use only these maps and the objects' parent links.
 */
#include "engine/data/TemplateLibrary.h"

#include <algorithm>
#include <system_error>

#include "engine/core/GameObject.h"
#include "engine/data/ObjectPlan.h"

namespace qf {

Result<std::unique_ptr<TemplateLibrary>> TemplateLibrary::load(const std::filesystem::path& dir,
                                                               const std::filesystem::path& assetsDir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // A missing folder skips the listing, and the empty file list then builds an empty library.
  if (std::filesystem::is_directory(dir, ec)) {
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) return Error{displayPath(dir, assetsDir) + ": cannot be listed (" + ec.message() + ")"};
  }
  std::sort(files.begin(), files.end());  // the same build order on every machine
  std::vector<TemplateSource> sources;
  sources.reserve(files.size());
  for (const auto& f : files) {
    std::string display = displayPath(f, assetsDir);
    Result<Json> doc = readJsonFile(f, display);
    if (!doc) return Error{doc.error()};
    sources.push_back({f.stem().string(), std::move(display), std::move(doc.value())});
  }
  return fromSources(std::move(sources));
}

Result<std::unique_ptr<TemplateLibrary>> TemplateLibrary::fromSources(std::vector<TemplateSource> sources) {
  ObjectPlan plan;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j)
      if (sources[j].name == sources[i].name) return Error{sources[i].display + ": a second template named \"" + sources[i].name + "\""};
    if (Status s = plan.addTemplate(sources[i].document, sources[i].display, sources[i].name); !s) return Error{s.error()};
  }
  // Runs once after the last addTemplate(), so a template can refer to one that comes later in the
  // list.
  if (Status s = plan.resolve(); !s) return Error{s.error()};
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<TemplateLibrary> lib(new TemplateLibrary());
  std::vector<std::vector<GameObject*>> roots = plan.create(lib->scene_);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // Relies on create() giving one non-empty list of roots per template, in the order they were
    // added, since i indexes both.
    GameObject* root = roots[i].front();
    lib->byName_[sources[i].name] = root;
    lib->nameByRoot_[root] = sources[i].name;
  }
  return lib;
}

GameObject* TemplateLibrary::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

// The view points into the string held by nameByRoot_, so it must not outlive the library.
std::string_view TemplateLibrary::nameOf(const GameObject& root) const {
  auto it = nameByRoot_.find(&root);
  return it == nameByRoot_.end() ? std::string_view() : std::string_view(it->second);
}

// Walks up to the root, then writes the names back down. An object Tip under Blade in template
// Sword gives "template:Sword/Blade/Tip": the first part is the template's name, and rbegin() + 1
// skips the root's own object name.
std::string TemplateLibrary::referenceTo(const GameObject& object) const {
  if (&object.scene() != &scene_) return "";
  std::vector<const GameObject*> chain;
  for (const GameObject* o = &object; o; o = o->parent()) chain.push_back(o);
  const std::string_view name = nameOf(*chain.back());
  if (name.empty()) return "";
  std::string out = "template:" + std::string(name);
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) out += "/" + (*it)->name();
  return out;
}

std::vector<std::string> TemplateLibrary::names() const {
  std::vector<std::string> out;
  // The map iterates in key order, which is what makes the result sorted.
  for (const auto& [name, root] : byName_) out.push_back(name);
  return out;
}

}  // namespace qf
