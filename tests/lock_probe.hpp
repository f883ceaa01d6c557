// Whether a process holds the flock on a file, read from /proc/locks without touching the lock
// (taking it, even shared, could keep the game that is starting from getting it).
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace dl::test {

inline bool flockHeld(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  std::ifstream locks("/proc/locks");
  const std::string inode = ":" + std::to_string(st.st_ino);
  for (std::string line; std::getline(locks, line);) {
    if (line.find("FLOCK") == std::string::npos) continue;
    if (line.find(inode + " ") != std::string::npos) return true;
  }
  return false;
}

// Waits up to a few seconds for the lock to be taken; false when it never was.
inline bool waitForFlock(const std::string& file) {
  for (int i = 0; i < 500; ++i) {
    if (flockHeld(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Starts a shell command as its own process (the shell execs the program, so the id is the
// program's); wait() gives its exit status.
struct Spawned {
  pid_t pid = -1;
  explicit Spawned(const std::string& command) {
    pid = ::fork();
    if (pid == 0) {
      ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  int wait() {
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~Spawned() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      wait();
    }
  }
};

}  // namespace dl::test
