// The harness's data copies and the fixture that checks the log.
#include "harness.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "core/BtnWork.hpp"
#include "core/data_table.hpp"
#include "core/saved_fields.hpp"
#include "platform/common_services.hpp"
#include "platform/prefs.hpp"
#include "sim/overrides.hpp"

namespace fs = std::filesystem;

namespace dl::test {

std::string readText(const std::string& file) {
  std::string text;
  if (!readWholeFile(file, text)) throw std::runtime_error("cannot read " + file);
  return text;
}

PlaythroughOptions inMemory(unsigned seed) {
  PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  o.seed = seed;
  // A factory, not a store: each call makes a new store object, so games started from copies of
  // these options do not share one.
  o.openStore = [] { return std::make_unique<MemoryPrefStore>(); };
  return o;
}

PlaythroughOptions quickSaveFolder(const std::string& name) {
  PlaythroughOptions o;
  if (std::filesystem::exists("/dev/shm")) {
    // The process id keeps test programs running side by side apart, as in
    // /dev/shm/dalang-nights-4242. Within one process the same name gives the same folder again,
    // with whatever it already holds.
    o.saveDir = "/dev/shm/dalang-" + name + "-" + std::to_string(::getpid());
    std::filesystem::create_directories(o.saveDir);
  }
  return o;
}

std::unique_ptr<Node> bareListPanel(const std::string& name) {
  auto panel = std::make_unique<Node>(name);
  auto frame = std::make_unique<Node>("img_frame");
  for (const char* n : {"txt_name", "bn_back", "bn_close"}) frame->addChild(std::make_unique<Node>(n));
  auto layer = std::make_unique<Node>("ui_step0");
  auto content = std::make_unique<Node>("ui_content0");
  // Set before the move below, which leaves content null. The tree is built from the inside out
  // for the same reason: each node is finished before its parent takes ownership.
  content->setStretchX(true);
  layer->addChild(std::move(content));
  frame->addChild(std::move(layer));
  panel->addChild(std::move(frame));
  return panel;
}

std::string freshTempDir(const std::string& what) {
  // mkdtemp overwrites the six X in place, so the path must be a writable string. It makes the
  // folder for its owner alone, which is why a copy meant for another user needs openToEveryone.
  std::string tmpl = (fs::temp_directory_path() / ("dalang-" + what + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder for " + what);
  return tmpl;
}

std::string inChild(bool asNobody, const std::function<std::string()>& what) {
  int fds[2];
  std::cout.flush();  // the child must not print what the parent printed before
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // The group goes first: once setuid has given up root, the process may no longer change its
    // group.
    if (asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const std::string answer = what();
    const ssize_t n = write(fds[1], answer.data(), answer.size());
    // _exit leaves without running the exit handlers or flushing the buffers inherited from the
    // parent, so the test program does not end twice.
    _exit(n == static_cast<ssize_t>(answer.size()) ? 0 : 4);
  }
  // The parent must drop its own write end, or the read loop below would never see the end of the
  // pipe.
  close(fds[1]);
  std::string answer;
  char buf[4096];
  // Read to the end before waiting: a child whose answer overfills the pipe blocks until someone
  // reads, and waiting first would hang both.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  // Collects the child so it does not stay a zombie. The status is not passed on; a child that
  // ends before writing gives an empty answer.
  waitpid(pid, &status, 0);
  return answer;
}

void openToEveryone(const std::string& dir) {
  const fs::perms read = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms enter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  // The iterator below does not yield dir itself, so it is opened here. Permissions are added to
  // those already set, and only folders get the execute bits, which are what lets a user enter
  // them.
  fs::permissions(dir, read | enter, fs::perm_options::add);
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    fs::permissions(e.path(), e.is_directory() ? read | enter : read, fs::perm_options::add);
  }
}

DataCopy::DataCopy() {
  dir_ = freshTempDir("data");
  fs::copy(DALANG_TEST_DATA, dir_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

DataCopy::~DataCopy() {
  // The error_code form keeps a failed removal from throwing out of a destructor.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void DataCopy::write(const std::string& file, const std::string& text) {
  // Binary mode leaves the "\r\n" line ends as given, and trunc makes the text the whole file.
  std::ofstream out(dir_ + "/" + file, std::ios::binary | std::ios::trunc);
  out << text;
}

// A file that cannot be opened reads as an empty string, unlike readText, which throws.
std::string DataCopy::read(const std::string& file) const {
  std::ifstream in(dir_ + "/" + file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void DataCopy::remove(const std::string& file) {
  fs::remove(dir_ + "/" + file);
}

void DataCopy::setCell(const std::string& file, int c, int r, const std::string& value) {
  sim::CellOverride cell;
  cell.file = file;
  cell.column = c;
  cell.row = r;
  cell.value = value;
  // The same edit in its one-line form: column 2, row 5 of a.csv set to 7 reads a.csv:2:5=7.
  cell.text = file + ":" + std::to_string(c) + ":" + std::to_string(r) + "=" + value;
  // The whole file is read and changed in memory before write truncates it.
  write(file, sim::overrideCell(read(file), cell));
}

std::string crlf(std::initializer_list<std::string> lines) {
  // Breaks go between lines, with none after the last. The flag, rather than a test for empty
  // output, keeps a leading empty line: {"", "a"} gives "\r\na", and an empty list gives "".
  std::string out;
  bool first = true;
  for (const std::string& l : lines) {
    if (!first) out += "\r\n";
    out += l;
    first = false;
  }
  return out;
}

Playthrough& GameFixture::start(PlaythroughOptions o) {
  if (o.dataDir.empty()) o.dataDir = DALANG_TEST_DATA;
  // The new game is built before the old one is destroyed. References to the old one are dead from
  // here on, and the one returned lasts until the next start or TearDown.
  game = std::make_unique<Playthrough>(o);
  return *game;
}

Playthrough& GameFixture::startWith(const Prefs& prefs, PlaythroughOptions o) {
  // Booting waits until the keys are written, whatever the caller asked for, so that the load
  // finds them.
  o.boot = false;
  Playthrough& g = start(o);
  for (auto& [key, value] : prefs) g.setPref(key, value);
  g.boot();
  return g;
}

std::map<std::string, std::int32_t> heldFields(App& app) {
  std::map<std::string, std::int32_t> held;
  for (const SavedField& f : savedFields()) {
    const std::int32_t* at = f.field(app.state);
    // A single field keeps its bare key and an array adds the index, so good_buy_num at i = 2 is
    // good_buy_num2. loadableFields must build its keys the same way, or fieldChanges reports them
    // as missing.
    for (std::size_t i = 0; i < f.count; ++i) held[f.count == 1 ? f.key : f.key + std::to_string(i)] = at[i];
  }
  return held;
}

std::vector<std::string> fieldChanges(const std::map<std::string, std::int32_t>& before,
                                      const std::map<std::string, std::int32_t>& after) {
  std::vector<std::string> changes;
  // Walks the keys of before, so a key found only in after is not listed. The readings compared
  // here both take their keys from savedFields().
  for (const auto& [key, value] : before) {
    const auto found = after.find(key);
    const std::string now = found == after.end() ? "nothing" : std::to_string(found->second);
    if (found == after.end() || found->second != value) {
      changes.push_back(key + ": " + std::to_string(value) + " before, " + now + " after");
    }
  }
  return changes;
}

std::map<std::string, std::int32_t> loadableFields(Playthrough& game) {
  std::map<std::string, std::int32_t> saved;
  for (const SavedField& f : savedFields()) {
    // One default serves all elements of an array field.
    const std::int32_t fallback = f.fallback(game.app());
    for (std::size_t i = 0; i < f.count; ++i) {
      const std::string key = f.count == 1 ? f.key : f.key + std::to_string(i);
      saved[key] = game.prefs->get(key, fallback);
    }
  }
  return saved;
}

std::vector<std::string> restartChanges(Playthrough& game) {
  // Copied out before the restart; afterwards the app is asked for again instead of reusing a
  // reference to it.
  const auto before = heldFields(game.app());
  game.restart();
  return fieldChanges(before, heldFields(game.app()));
}

std::vector<ShownItem> shownItems(Playthrough& game, const std::string& contentPath) {
  std::vector<ShownItem> out;
  for (auto& c : game.node(contentPath).children()) {
    // An item without a BtnWork is still listed, with -1 as its kind and index. The icon strip is
    // optional too, and its inactive icons are left out.
    const BtnWork* w = c->componentAs<BtnWork>();
    Node& txt1 = c->find("txt1");
    std::vector<std::string> icons;
    if (Node* strip = c->tryFind("ui_icons")) {
      for (auto& icon : strip->children()) {
        if (icon->active()) icons.push_back(icon->sprite());
      }
    }
    out.push_back({c->find("txt0").text(), txt1.text(), txt1.textColor(), w ? w->btn_type : -1, w ? w->btn_index : -1,
                   c->position().y, icons});
  }
  return out;
}

Playthrough& GameFixture::bootPlaying(const Prefs& prefs, const std::vector<CellEdit>& cells,
                                      const std::vector<std::pair<std::string, std::string>>& files) {
  PlaythroughOptions o;
  // The old game goes before the data folder it was started on is deleted.
  game.reset();
  data.reset();
  if (!cells.empty() || !files.empty()) {
    data = std::make_unique<DataCopy>();
    // Whole files first, then cells, so a cell edit lands in the replaced file and is not
    // overwritten by it.
    for (auto& [file, text] : files) data->write(file, text);
    for (const CellEdit& c : cells) data->setCell(c.file, c.column, c.row, c.value);
    o.dataDir = data->dir();
  }
  // The keys are set in order, so a first_game among the test's own prefs comes after this one and
  // wins.
  Prefs all = {{"first_game", 1}};
  all.insert(all.end(), prefs.begin(), prefs.end());
  return startWith(all, o);
}

void GameFixture::openFromMenu(const std::string& entry) {
  // The entry's prefix picks the menu: ui_computer/ is behind btn_main2, and anything else, such
  // as ui_live/btn_press2, is looked for behind btn_main1.
  game->press(entry.rfind("ui_computer/", 0) == 0 ? "btn_main2" : "btn_main1");
  game->press(entry);
}

Playthrough& GameFixture::openActivity(const std::string& entry, const Prefs& prefs, const std::vector<CellEdit>& cells,
                                       const std::vector<std::pair<std::string, std::string>>& files) {
  Playthrough& g = bootPlaying(prefs, cells, files);
  openFromMenu(entry);
  return g;
}

void GameFixture::TearDown() {
  // The comparison needs a game that has booted and loaded; the log below is checked for any game
  // that was made.
  if (game && game->booted() && game->loaded() && !saveMayDiffer) {
    for (const std::string& change : fieldChanges(heldFields(game->app()), loadableFields(*game))) {
      ADD_FAILURE() << "the game and what a restart would load differ (the game, then its save): " << change;
    }
  }
  if (game) {
    // An exact count: a test that expects an error fails as well when the error does not come.
    EXPECT_EQ(static_cast<int>(game->log.errors.size()), expectedErrors)
        << "unexpected error lines in the log, first: "
        << (game->log.errors.empty() ? std::string() : game->log.errors.front());
  }
  // Members are destroyed in reverse order, which would delete data's folder first; the reset ends
  // the game while the folder is still there.
  game.reset();
}

}  // namespace dl::test
