// The list that most activity panels show: items from a template, one per place, level or good.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/layout.hpp"
#include "platform/scene.hpp"

namespace dl {

class App;

struct ListItem {
  int kind;
  int index;
  std::string txt0;                  // the item's name
  std::string txt1;                  // a detail in brackets: a power cost, a requirement, a price
  bool txt1Red;                      // a power cost is red; a requirement or a note is black
  std::vector<std::string> icons{};  // pictures for the item's ui_icons strip, left to right
};

struct ListShape {
  std::string templ;  // "pre/btn_work0"
  float y0;           // the first item's y in the content area
  float pitch;        // distance between items
  float height;       // the content area's height
};

inline const ListShape kLargeItems{"pre/btn_work0", -80, 160, 500};
inline const ListShape kSmallItems{"pre/btn_work1", -50, 100, 500};
inline const ListShape kGoodsItems{"pre/btn_work2", -50, 100, 500};
// The fishing and insect places: large items whose name stays clear of the kinds' pictures.
inline const ListShape kPlaceItems{"pre/btn_place", -80, 160, 500};

// The widgets of a list panel, found once when the panel is built: the title, the header
// buttons and the layer sit in img_frame; the content area is the only one of its name.
class ListView {
 public:
  // layer and content: the names the panel's layout gives its list's layer and content area.
  ListView(App& app, Node& panel, const std::string& layer, const std::string& content);

  // Shows the layer, removes the old items, and unless a sub-view is open (step != 0) puts
  // the title and the items in, scrolled to the top. A list with no item says so in the
  // layer's line of that name, with the text its layout gives it (an empty text says nothing).
  void rebuild(int ui_step, const std::string& title, const ListShape& shape, const std::vector<ListItem>& items,
               const std::string& emptyLine = "txt_empty");

  Node& layer;
  Node& content;
  Node& txt_name;
  Node& bn_back;
  Node& bn_close;

 private:
  // What a row was last filled with, and its branch revision and structure right after: while
  // both hold, nothing has changed or renamed a part of the row since, and the same item needs
  // no rewrite.
  struct FilledRow {
    Node* node = nullptr;
    std::uint64_t revision = 0;
    std::uint64_t structure = 0;
    float y = 0;
    ListItem item{};
  };
  struct KeptRow {
    Node* node;
    bool untouched;  // still exactly as its last fill left it
  };

  void showEmptyLine(bool empty, const std::string& name);
  Node& proto(const std::string& templ);
  bool untouchedSinceFill(std::size_t at, const Node& row) const;
  std::vector<KeptRow> keepRows(const std::string& templ, std::size_t wanted);
  Node& makeRow(const std::string& templ);
  void fillRow(Node& node, const ListShape& shape, std::size_t i, const ListItem& item, bool reused);
  void remember(std::size_t at, Node& node, float y, const ListItem& item);

  App& app_;
  std::vector<Node*> empty_lines_;  // the layer's "txt_empty..." lines
  std::unique_ptr<Node> protos_;    // one untouched copy of each template the list has used
  std::string rowsTempl_;           // the template of the rows the list shows now
  std::vector<FilledRow> filled_;   // the rows shown now, in order, as last filled
};

}  // namespace dl
