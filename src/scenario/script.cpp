// The scenario commands and their checks.
#include "scenario/script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <ostream>
#include <sstream>

#include "platform/rich_text.hpp"

namespace dl {

// Plays a scenario's text as calls on a Playthrough. runScript reads it line by line, tokenize
// cuts each line into words, and runCommand looks the first word up in a table of small functions
// that check their arguments and then act on the game or compare its state. A failure travels as
// an exception from wherever it is found up to runScript, which writes the line number and stops.
// The game's state is carried from line to line in the one Playthrough, so the order of the lines
// matters.
std::vector<std::string> tokenize(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // getline leaves the \r of a Windows line ending in the line, so it counts as a blank here and
    // below.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      // A # is looked for only where a word would begin. In a#b it belongs to the word, and a
      // colour written with its # has to stand in quotes to reach a command.
      break;
    } else if (c == '"') {
      std::string w;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        // The backslash takes the next character with it, so \" does not close the text. Only n
        // changes its meaning; any other character stands for itself. A backslash that ends the
        // line is kept as it is, and the text then fails as not closed.
        if (d == '\\' && i < line.size()) {
          char e = line[i++];
          w += e == 'n' ? '\n' : e;
        } else {
          w += d;
        }
      }
      if (!closed) throw ScenarioError("a quoted text is not closed");
      // The word is kept even when it is empty, so "" is a real argument and expect-text can ask
      // for an empty label. Characters right after the closing quote begin a new word: "a"b gives
      // two.
      words.push_back(w);
    } else {
      // The character at i is not a blank, so end lies beyond i and the loop moves on. A quote
      // inside such a word is an ordinary character.
      std::size_t end = line.find_first_of(" \t\r", i);
      if (end == std::string::npos) end = line.size();
      std::string w = line.substr(i, end - i);
      words.push_back(w);
      i = end;
    }
  }
  return words;
}

namespace {

// Writes a line break as \n, the way a script spells it, so a failure message stays on one line.
std::string shown(const std::string& s) {
  std::string out = "\"";
  for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out + "\"";
}

// Expects channels from 0 to 255, since each is split into two digits by 16: 200 gives 12 and 8,
// so C8. Alpha is added only when it is not 255, which keeps a plain colour in the form a script
// uses.
std::string colorHex(Color c) {
  static const char* d = "0123456789ABCDEF";
  std::string s = "#";
  for (int v : {c.r, c.g, c.b}) {
    s += d[v / 16];
    s += d[v % 16];
  }
  if (c.a != 255) {
    s += d[c.a / 16];
    s += d[c.a % 16];
  }
  return s;
}

// n counts the command's own name too, so a command with one argument asks for 2.
void need(const std::vector<std::string>& w, std::size_t n, const char* usage) {
  if (w.size() != n) throw ScenarioError(std::string("usage: ") + usage);
}

std::int32_t integer(const std::string& word) {
  auto v = parseInt(word);
  if (!v) throw ScenarioError("\"" + word + "\" is not a whole number");
  return *v;
}

// A canvas coordinate or offset as the recorder writes it: any finite number.
float number(const std::string& word) {
  float v = 0;
  const char* end = word.data() + word.size();
  // from_chars stops at the first character it can't use, so the end is checked as well: 12px is
  // refused although 12 was read. It also accepts inf and nan, which isfinite turns away.
  auto r = std::from_chars(word.data(), end, v);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) {
    throw ScenarioError("\"" + word + "\" is not a number");
  }
  return v;
}

// The placement a report names; without one, the rewarded video as before.
std::string placementOf(const std::vector<std::string>& w) {
  // The "ad" command has already checked that there are two or three words.
  return w.size() == 3 ? w[2] : std::string("Android_Rewarded");
}

// Steps and frames a command may ask for: far more than any script needs (a night is a few
// hundred), small enough that a mistyped number fails instead of running for hours.
constexpr std::int32_t kMostTicks = 100000;

// Both ends are allowed, so a count of 0 passes. The message repeats the word as typed, with the
// limit.
std::int32_t ticks(const std::string& word) {
  const std::int32_t n = integer(word);
  if (n < 0 || n > kMostTicks) {
    throw ScenarioError("\"" + word + "\": expected a count from 0 to " + std::to_string(kMostTicks));
  }
  return n;
}

// The list comes from take, which expect-silent calls as well, so the two kinds of check draw on
// the same list. The failure names everything that was in it.
void expectPlayed(Playthrough& g, const std::string& source) {
  std::vector<std::string> played = g.sound.take();
  if (std::find(played.begin(), played.end(), source) == played.end()) {
    std::string list;
    for (auto& p : played) list += (list.empty() ? "" : ", ") + p;
    throw ScenarioError("expected " + source + " to have played; played: " + (list.empty() ? "nothing" : list));
  }
}

// keyNamed fills in a key and a digit together; this keeps the key and digitOf the digit.
Key namedKey(const std::string& name) {
  Key k{};
  int digit = 0;
  if (!keyNamed(name, k, digit))
    throw ScenarioError("no key \"" + name + "\": tab, shift+tab, up, down, left, right, enter, space, esc or 1-9");
  return k;
}

// Ignores whether the name is known and then returns what keyNamed left in digit. The "key"
// command relies on namedKey for the error: whichever argument is worked out first, its exception
// comes before g.key is called.
int digitOf(const std::string& name) {
  Key k{};
  int digit = 0;
  keyNamed(name, k, digit);
  return digit;
}

using Command = void (*)(Playthrough&, const std::vector<std::string>&, std::ostream&);

// Built once, on the first call. The functions capture nothing, which lets them convert to plain
// function pointers. In each, w[0] is the command's name and the arguments start at w[1]. A new
// command that must work before the game has booted also needs its name in runCommand's list.
const std::map<std::string, Command>& commands() {
  static const std::map<std::string, Command> table = {
      {"press",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 2, "press PATH");
         g.press(w[1]);
       }},
      {"press-hold",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 2, "press-hold PATH");
         g.press(w[1], true);
       }},
      {"key",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 2, "key NAME");
         g.key(namedKey(w[1]), true, digitOf(w[1]));
       }},
      {"key-up",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 2, "key-up NAME");
         g.key(namedKey(w[1]), false);
       }},
      {"expect-focus",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 2, "expect-focus PATH");
         Node& want = g.node(w[1]);
         // Compares the nodes themselves and not their paths. The focus may be on nothing, so the
         // message tests the pointer before asking for a path.
         const Node* at = g.keyboard()->focused(g.root());
         if (at != &want)
           throw ScenarioError("expected the focus on " + w[1] + ", it is on " + (at ? at->path() : std::string("nothing")));
       }},
      {"settle",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 1, "settle");
         g.settle();
       }},
      {"draw",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         if (w.size() < 2) throw ScenarioError("usage: draw N ...");
         std::vector<int> draws;
         // All the words are read before any is pushed, so a bad number adds no draws at all.
         for (std::size_t i = 1; i < w.size(); ++i) draws.push_back(integer(w[i]));
         g.random.push(draws);
       }},
      {"steps",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 2, "steps N");
         g.fixedSteps(ticks(w[1]));
       }},
      {"frames",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 2, "frames N");
         g.frames(ticks(w[1]));
       }},
      {"date",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 3, "date MONTH DAY");
         int m = integer(w[1]), d = integer(w[2]);
         // Month and day are each held to their own range, and the calendar is set only when both
         // pass.
         if (m < 1 || m > 12 || d < 1 || d > 31) throw ScenarioError("no such date: " + w[1] + " " + w[2]);
         g.calendar.date = {m, d};
         g.dateFromScript = true;
       }},
      {"pref",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 3, "pref KEY VALUE");
         g.setPref(w[1], integer(w[2]));
       }},
      {"restart",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 1, "restart");
         g.restart();
       }},
      {"expect-text",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 3, "expect-text PATH \"TEXT\"");
         std::string found = g.text(w[1]);
         if (found != w[2])
           throw ScenarioError("expected " + w[1] + " to read " + shown(w[2]) + ", found " + shown(found));
       }},
      {"expect-color",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 3, "expect-color PATH RRGGBB");
         // The # is optional: FF0000 and a quoted #FF0000 ask for the same colour. A word that
         // can't be read as a colour fails with its own message, apart from a mismatch.
         auto want = parseHexColor(w[2].empty() || w[2][0] != '#' ? "#" + w[2] : w[2]);
         if (!want) throw ScenarioError("\"" + w[2] + "\" is not a colour like FF0000");
         Color found = g.node(w[1]).textColor();
         if (!(found == *want)) throw ScenarioError("expected " + w[1] + " in " + w[2] + ", found " + colorHex(found));
       }},
      {"expect-shown",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 2, "expect-shown PATH");
         if (!g.shown(w[1])) throw ScenarioError("expected " + w[1] + " to be shown, it is hidden");
       }},
      {"expect-hidden",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 2, "expect-hidden PATH");
         if (g.shown(w[1])) throw ScenarioError("expected " + w[1] + " to be hidden, it is shown");
       }},
      {"expect-pref",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 3, "expect-pref KEY VALUE");
         // A missing key is its own failure, so whatever pref returns for one can't pass for a
         // saved value.
         if (!g.hasPref(w[1]))
           throw ScenarioError("expected key " + w[1] + " = " + w[2] + ", the save has no such key");
         std::int32_t found = g.pref(w[1]);
         if (found != integer(w[2])) {
           throw ScenarioError("expected key " + w[1] + " = " + w[2] + ", found " + std::to_string(found));
         }
       }},
      {"expect-played",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 2, "expect-played SOUND");
         expectPlayed(g, w[1]);
       }},
      {"expect-silent",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 2, "expect-silent SOUND");
         std::vector<std::string> played = g.sound.take();
         if (std::find(played.begin(), played.end(), w[1]) != played.end()) {
           throw ScenarioError("expected " + w[1] + " not to have played since the last sound check; it did");
         }
       }},
      {"expect-refused",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 2, "expect-refused PATH");
         // An empty reason means that the press would be accepted, which fails this check.
         const std::string why = g.refusal(w[1]);
         if (why.empty()) throw ScenarioError("expected a press on " + w[1] + " to be refused; a player could press it");
       }},
      {"drag",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 6, "drag X0 Y0 X1 Y1 STEPS");
         g.drag({static_cast<float>(integer(w[1])), static_cast<float>(integer(w[2]))},
                {static_cast<float>(integer(w[3])), static_cast<float>(integer(w[4]))}, integer(w[5]));
       }},
      {"expect-playing",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 2, "expect-playing SOUND");
         if (!g.sound.isPlaying(w[1])) throw ScenarioError("expected the music " + w[1] + " to be playing, it is not");
       }},
      {"ad",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         const char* usage = "usage: ad load|complete|skip|fail [PLACEMENT]";
         if (w.size() != 2 && w.size() != 3) throw ScenarioError(usage);
         // Without a placement, load reports both placements as loaded, while the other reports
         // fall back to the single one of placementOf.
         if (w[1] == "load" && w.size() == 2) {
           g.reportAd(AdReport::Loaded, "Android_Interstitial");
           g.reportAd(AdReport::Loaded, "Android_Rewarded");
         } else if (w[1] == "load") {
           g.reportAd(AdReport::Loaded, w[2]);
         } else if (w[1] == "complete") {
           g.reportAd(AdReport::Completed, placementOf(w));
         } else if (w[1] == "skip") {
           g.reportAd(AdReport::Skipped, placementOf(w));
         } else if (w[1] == "fail") {
           g.reportAd(AdReport::Failed, placementOf(w));
         } else {
           throw ScenarioError(usage);
         }
       }},
      {"host",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         if (w.size() == 2 && w[1] == "success") {
           g.hostReport(true);
         } else if (w.size() == 3 && w[1] == "warn") {
           g.hostReport(false, w[2]);
         } else {
           throw ScenarioError("usage: host success|warn CODE");
         }
       }},
      {"touch",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         const char* usage = "usage: touch down|move X Y, touch up|exit";
         // Down and move need a position, up and exit take none; the number of words is part of
         // the choice, so a missing coordinate ends in the usage message.
         if (w.size() == 4 && (w[1] == "down" || w[1] == "move")) {
           g.touch(w[1] == "down" ? TouchPhase::Down : TouchPhase::Move, {number(w[2]), number(w[3])});
         } else if (w.size() == 2 && (w[1] == "up" || w[1] == "exit")) {
           g.touch(w[1] == "up" ? TouchPhase::Up : TouchPhase::Exit);
         } else {
           throw ScenarioError(usage);
         }
       }},
      {"scroll",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 3, "scroll PATH OFFSET");
         g.scroll(w[1], number(w[2]));
       }},
      {"clear-save",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream&) {
         need(w, 1, "clear-save");
         g.clearSave();
       }},
      {"dump",
       [](Playthrough& g, const std::vector<std::string>& w, std::ostream& out) {
         if (w.size() > 2) throw ScenarioError("usage: dump [PATH]");
         // This is the one command that writes to out; the rest speak only through exceptions.
         out << g.dump(w.size() == 2 ? w[1] : "");
       }},
  };
  return table;
}

}  // namespace

// Needs at least one word, because words[0] is read at once; runScript skips lines that have none.
void runCommand(Playthrough& game, const std::vector<std::string>& words, std::ostream& out) {
  auto it = commands().find(words[0]);
  if (it == commands().end()) throw ScenarioError("unknown command \"" + words[0] + "\"");
  // These five may run without a booted game, so a script can prepare the save, the date and the
  // draws before a restart. Any other command would act on a game that is not there.
  if (words[0] != "restart" && words[0] != "pref" && words[0] != "draw" && words[0] != "date" &&
      words[0] != "clear-save" && !game.booted()) {
    throw ScenarioError("the game is not running");
  }
  // An expectation is about what the player sees once a running feedback is over.
  if (words[0].rfind("expect-", 0) == 0 && game.booted()) game.settle();
  it->second(game, words, out);
  // Looked at after the command, so one that leaves the game with a load error fails on its own
  // line and not on the next.
  if (game.booted() && !game.app().loadError().empty()) throw ScenarioError(game.app().loadError());
  if (!game.random.problems.empty()) {
    // The text is copied before the list is cleared, since clearing destroys the original. The
    // clearing matters to a caller that goes on after the exception: it won't meet the same
    // problem again.
    std::string p = game.random.problems.front();
    game.random.problems.clear();
    throw ScenarioError(p);
  }
}

int runScript(Playthrough& game, const std::string& script, std::ostream& out, std::ostream& err) {
  std::istringstream in(script);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before the line is split, so blank and comment lines count too and the number
    // matches the one in an editor.
    ++number;
    try {
      std::vector<std::string> words = tokenize(line);
      if (words.empty()) continue;
      runCommand(game, words, out);
    } catch (const std::exception& e) {
      err << "line " << number << ": " << e.what() << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace dl
