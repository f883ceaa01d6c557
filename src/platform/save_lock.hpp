// One game per save folder: the window, the headless runner and the import each hold this lock
// while they may write the save, so a second copy cannot mix its keys into the first's game.
#pragma once

#include <string>

namespace dl {

class SaveFolderLock {
 public:
  // Takes the lock on folder (made when missing); held() is false when another copy holds it
  // or the folder cannot be reached, and why() says which.
  explicit SaveFolderLock(const std::string& folder);
  ~SaveFolderLock();
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Another copy of the game has the folder open (as opposed to a folder that cannot be reached).
  bool busy() const { return busy_; }
  const std::string& why() const { return why_; }

  static constexpr const char* kFile = "save.lock";

 private:
  int fd_ = -1;
  bool busy_ = false;
  std::string why_;
};

// What the player is told when the save folder is already in use, in the game's language.
std::string alreadyOpenMessage(const std::string& folder);

}  // namespace dl
