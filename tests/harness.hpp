// Test harness: the real game on headless services, a temporary save, and data folders a
// test may change; a test fails on a logged error it did not say it expects.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scenario/engine.hpp"

namespace dl::test {

// A copy of the shipped data folder in a temporary place, for tests that break or tune a file.
class DataCopy {
 public:
  DataCopy();
  ~DataCopy();
  DataCopy(const DataCopy&) = delete;
  DataCopy& operator=(const DataCopy&) = delete;
  const std::string& dir() const { return dir_; }
  void write(const std::string& file, const std::string& text);
  std::string read(const std::string& file) const;
  void remove(const std::string& file);
  // Rewrites one cell (column c, data row r) of a table.
  void setCell(const std::string& file, int c, int r, const std::string& value);

 private:
  std::string dir_;
};

// Lines joined with "\r\n", as the data files are written.
std::string crlf(std::initializer_list<std::string> lines);

struct GameFixture : ::testing::Test {
  // Boots on the shipped data unless a test calls boot() with its own options first.
  std::unique_ptr<Game> game;
  int expectedErrors = 0;

  Game& start(GameOptions o = {});
  // Starts over a save that already holds these keys (as a player's earlier days left them).
  Game& startWith(std::initializer_list<std::pair<const char*, std::int32_t>> prefs, GameOptions o = {});
  Game& g() { return *game; }
  void TearDown() override;
};

}  // namespace dl::test
