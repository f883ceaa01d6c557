// Disk files by URL and fixed-step tweens.
#include "platform/common_services.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

namespace dl {

FileReply DiskFiles::readUrl(const std::string& url) {
  static const std::string scheme = "file://";
  FileReply r;
  if (url.compare(0, scheme.size(), scheme) != 0) {
    r.error = "only file:// addresses can be read here";
    return r;
  }
  auto text = readDataFile(url.substr(scheme.size()));
  if (!text) {
    r.error = std::strerror(errno);
    return r;
  }
  r.text = *text;
  r.ok = true;
  return r;
}

bool readWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  text = ss.str();
  return true;
}

namespace {

namespace fs = std::filesystem;

// What a file's stat says about its contents without reading them.
struct Stamp {
  std::uintmax_t size = 0;
  fs::file_time_type written{};
  bool operator==(const Stamp& o) const { return size == o.size && written == o.written; }
};

bool stampOf(const std::string& path, Stamp& stamp) {
  std::error_code ec;
  stamp.written = fs::last_write_time(path, ec);
  if (ec) return false;
  stamp.size = fs::file_size(path, ec);
  return !ec;
}

// A file written within this long of its reading may be edited again within the clock's
// resolution keeping its size and time; its stamp is not trusted until it is older.
constexpr auto kSettled = std::chrono::seconds(2);

bool settled(const Stamp& stamp) {
  return fs::file_time_type::clock::now() - stamp.written > kSettled;
}

class KeptFiles {
 public:
  std::shared_ptr<const std::string> read(const std::string& path) {
    Stamp stamp;
    if (!stampOf(path, stamp)) return reread(path, nullptr);
    {
      std::lock_guard<std::mutex> l(lock_);
      auto it = files_.find(path);
      if (it != files_.end() && it->second.stamp == stamp && it->second.settled) return it->second.text;
    }
    return reread(path, &stamp);
  }

 private:
  struct Kept {
    Stamp stamp;
    bool settled = false;
    std::shared_ptr<const std::string> text;
  };

  // Reads the file; a text equal to the one kept stays the same pointer.
  std::shared_ptr<const std::string> reread(const std::string& path, const Stamp* stamp) {
    std::string text;
    if (!readWholeFile(path, text)) {
      const int why = errno;
      forget(path);
      errno = why;
      return nullptr;
    }
    std::lock_guard<std::mutex> l(lock_);
    if (!stamp) {
      files_.erase(path);
      return std::make_shared<const std::string>(std::move(text));
    }
    if (files_.size() >= 4096) files_.clear();  // the folders of many tests: start again
    Kept& k = files_[path];
    if (!k.text || *k.text != text) k.text = std::make_shared<const std::string>(std::move(text));
    k.stamp = *stamp;
    k.settled = settled(*stamp);
    return k.text;
  }

  void forget(const std::string& path) {
    std::lock_guard<std::mutex> l(lock_);
    files_.erase(path);
  }

  std::mutex lock_;
  std::unordered_map<std::string, Kept> files_;
};

}  // namespace

std::shared_ptr<const std::string> readDataFile(const std::string& path) {
  static KeptFiles kept;
  return kept.read(path);
}

bool spriteFileExists(const std::string& dataDir, const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(dataDir) / "sprites" / (name + ".svg"), ec);
}

void DiskFiles::fetch(const std::string& url, std::function<void(const FileReply&)> done) {
  queue_.emplace_back(url, std::move(done));
}

void DiskFiles::pump() {
  // Only the requests made before this pump; a reply that asks for another waits a frame.
  std::size_t n = queue_.size();
  for (std::size_t i = 0; i < n && !queue_.empty(); ++i) {
    auto [url, done] = std::move(queue_.front());
    queue_.pop_front();
    done(readUrl(url));
  }
}

void StepTween::moveTo(Node& node, Vec2 to, float seconds, std::function<void()> done) {
  cancel(node);
  moves_.push_back({&node, node.position(), to, seconds, 0.0f, std::move(done)});
}

void StepTween::cancel(Node& node) {
  for (auto it = moves_.begin(); it != moves_.end();) {
    it = it->node == &node ? moves_.erase(it) : it + 1;
  }
}

void StepTween::step(float dt) {
  std::vector<std::function<void()>> finished;
  for (auto it = moves_.begin(); it != moves_.end();) {
    it->elapsed += dt;
    float t = it->seconds > 0 ? it->elapsed / it->seconds : 1.0f;
    if (t > 1) t = 1;
    it->node->setPosition({it->from.x + (it->to.x - it->from.x) * t, it->from.y + (it->to.y - it->from.y) * t});
    if (t >= 1) {
      finished.push_back(std::move(it->done));
      it = moves_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& f : finished) {
    if (f) f();
  }
}

}  // namespace dl
