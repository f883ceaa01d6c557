// Services both frontends share: files from disk by URL, and tweens on fixed steps.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace dl {

// The whole of a file, as bytes; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& text);

// A data file's whole text, kept for the process: read again only when its size or modification
// time has changed, or when it was written so lately that an edit could still share that time.
// The same text gives the same pointer, so a reader may compare pointers first. Null when the
// file cannot be opened or read (errno tells why).
std::shared_ptr<const std::string> readDataFile(const std::string& path);

// Whether dataDir/sprites/name.svg is a file.
bool spriteFileExists(const std::string& dataDir, const std::string& name);

// A platform whose data is a folder of files (the desktop's, the page's bundled copy, a
// test's); it reports itself as a desktop and keeps the frame rate the rules ask for.
class FolderPlatform : public Platform {
 public:
  explicit FolderPlatform(std::string dataPath, int fps = 60) : frameRate(fps), data_(std::move(dataPath)) {}
  PlatformKind kind() const override { return PlatformKind::Desktop; }
  std::string dataPath() const override { return data_; }
  void setFrameRate(int fps) override { frameRate = fps; }
  bool hasSprite(const std::string& name) const override { return spriteFileExists(data_, name); }
  int frameRate;

 private:
  std::string data_;
};

// Serves "file://" URLs; a request made in one frame is answered in the next pump.
class DiskFiles : public Files {
 public:
  void fetch(const std::string& url, std::function<void(const FileReply&)> done) override;
  void pump() override;
  bool busy() const override { return !queue_.empty(); }
  void cancelAll() { queue_.clear(); }  // the asker is going away

  static FileReply readUrl(const std::string& url);

 private:
  std::deque<std::pair<std::string, std::function<void(const FileReply&)>>> queue_;
};

class StepTween : public Tween {
 public:
  void moveTo(Node& node, Vec2 to, float seconds, std::function<void()> done) override;
  void cancel(Node& node) override;
  void step(float dt) override;
  bool running() const override { return !moves_.empty(); }

 private:
  struct Move {
    Node* node;
    Vec2 from, to;
    float seconds, elapsed;
    std::function<void()> done;
  };
  std::vector<Move> moves_;
};

}  // namespace dl
