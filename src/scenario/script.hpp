// Scenario files: one command a line, played on a Playthrough; the first failure stops the play.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "game/Playthrough.hpp"

namespace dl {

// Splits a line into words and double-quoted strings ("\n", "\"" and "\\" escapes); "#" outside
// quotes starts a comment. Throws ScenarioError for an unclosed quote.
std::vector<std::string> tokenize(const std::string& line);

// Plays a whole script; returns 0 when every expectation held, else 1 after writing the line
// number, what was expected and what was found to err.
int runScript(Playthrough& game, const std::string& script, std::ostream& out, std::ostream& err);

// Carries out one command (already split); throws ScenarioError when it fails.
void runCommand(Playthrough& game, const std::vector<std::string>& words, std::ostream& out);

}  // namespace dl
