// Disk files by URL and fixed-step tweens.
#include "platform/common_services.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace dl {

FileReply DiskFiles::readUrl(const std::string& url) {
  static const std::string scheme = "file://";
  FileReply r;
  if (url.compare(0, scheme.size(), scheme) != 0) {
    r.error = "only file:// addresses can be read here";
    return r;
  }
  if (!readWholeFile(url.substr(scheme.size()), r.text)) {
    r.error = std::strerror(errno);
    return r;
  }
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
