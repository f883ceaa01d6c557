// JSON layouts from the scene folder into node trees; templates; button bindings.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/scene.hpp"

namespace dl {

class Layouts {
 public:
  explicit Layouts(std::string sceneDir);

  // Reads one layout file ("main.json"); its "include" entries pull in other files, as they
  // are or with keys written over them (see data/README.md).
  std::unique_ptr<Node> load(const std::string& file);
  // The same for a file's text already read; its includes still come from the scene folder.
  std::unique_ptr<Node> parse(const std::string& file, const std::string& text);
  // Copies a template ("pre/btn_work0") under parent and binds its buttons there.
  Node& instantiate(const std::string& templ, Node& parent);

  const std::string& sceneDir() const { return dir_; }

 private:
  std::unique_ptr<Node> build(const void* json, const std::shared_ptr<const std::string>& origin,
                              const std::string& path, int depth);
  std::unique_ptr<Node> include(const void* json, const std::shared_ptr<const std::string>& origin,
                                const std::string& parentPath, int depth);
  // Builds a "children" list (null: none) after the children the node has; own, when given, is
  // the file they name.
  void appendChildren(Node& n, const void* children, const std::shared_ptr<const std::string>& origin,
                      const std::string& path, int depth, const std::shared_ptr<const std::string>& own);
  std::shared_ptr<const std::string> readFile(const std::string& file) const;
  // An included file's tree; one included again is read only twice per Layouts.
  std::unique_ptr<Node> included(const std::string& file);
  // A tree built before from the same texts, copied; null when a text has changed since.
  std::unique_ptr<Node> builtBefore(const std::string& file, const std::shared_ptr<const std::string>& text);
  void keepBuilt(const std::string& file, const std::shared_ptr<const std::string>& text, const Node& tree);

  std::string dir_;
  std::map<std::string, std::unique_ptr<Node>> templates_;
  using Sources = std::vector<std::pair<std::string, std::shared_ptr<const std::string>>>;
  // A file included again, with the files (and their texts) its tree came from: every later
  // include copies the tree and counts those files among the including file's.
  struct Included {
    std::unique_ptr<Node> tree;
    Sources from;
  };
  std::map<std::string, Included> included_;
  std::set<std::string> includedOnce_;
  std::vector<std::string> loading_;  // the files being read, outermost first
  // For each file being read, the files (with their texts) its tree came from.
  std::vector<Sources> readFor_;
};

// Splits "btnSet(1)" into the handler name and its argument; false when it is not of that form.
bool parseBinding(const std::string& binding, std::string& name, int& arg);

// Resolves every button below node against the bindings of its nearest panel (or the
// controller's at the root); a binding that names no handler is a LayoutError.
void bindButtons(Node& node, Bindings& controller);

}  // namespace dl
