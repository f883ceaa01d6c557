// The save folder's lock: flock on "save.lock" beside the save (on the folder itself where no
// file can be made there), released by the kernel when the process ends, however it ends.
#include "platform/save_lock.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace dl {

SaveFolderLock::SaveFolderLock(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string file = folder + "/" + kFile;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // A folder that cannot be written still gets one lock per folder: on the file if it is
  // there, else on the folder.
  if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    why_ = "the save folder " + folder + " cannot be opened: " + std::strerror(errno);
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    busy_ = err == EWOULDBLOCK;
    why_ = busy_ ? "the save folder " + folder + " is in use by another copy of the game"
                 : "the save folder " + folder + " cannot be locked: " + std::strerror(err);
    return;
  }
  fd_ = fd;
}

SaveFolderLock::~SaveFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string alreadyOpenMessage(const std::string& folder) {
  return "大朗的日子已经打开了：另一个窗口正在使用这个存档。\n请回到已经打开的游戏；这一个不会写入存档，现在退出。\n(" +
         folder + ")";
}

}  // namespace dl
