// dalang-killloop: plays a long scripted game in a child process, kills it with SIGKILL at
// random moments and checks every save it leaves against a run that was never killed.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "core/App.hpp"
#include "play.hpp"

namespace fs = std::filesystem;
using namespace dl;
using namespace dl::killloop;

namespace {

struct Options {
  int kills = 30;
  int jobs = 4;
  unsigned seed = 0;  // of the kill moments; 0: from the clock
  std::string dir;
  bool keep = false;
  bool list = false;
  PlayOptions play;
};

// One scripted run the loop kills: the folder its children start from and what they play.
struct Run {
  // Also names the reference folder, and oneKill recognises a first start by the name "first".
  std::string name;
  std::string templ;  // an empty folder: the very first start, the save made anew
  // The plans are filled in for the reference run; a child passes null.
  std::function<void(ReportingGame&, std::map<int, NightPlan>*)> script;
  // Filled in before the workers fork, so each of them has its own copy to check against.
  Reference ref;
};

// Workers hand this over as text, so a new counter has to go into add, tallyText and readTally as
// well, and into clean if it stands for a failure.
struct Tally {
  int kills = 0;
  int firstStarts = 0;  // kills of a first start over an empty folder
  int finished = 0;     // children that ended the script before their kill came
  int integrity = 0;
  int boot = 0;
  int breaks = 0;
  int lost = 0;
  int nondeterministic = 0;
  // The save matches the last step whose report arrived whole.
  int atReported = 0;
  // The save is one step further: the kill came after the commit but before its whole line reached
  // the parent.
  int oneAhead = 0;
  int nightsResumed = 0;
  int positionsResumed = 0;
  int cutInACopy = 0;
  int backups = 0;
  std::vector<std::string> faults;

  void add(const Tally& t) {
    kills += t.kills;
    firstStarts += t.firstStarts;
    finished += t.finished;
    integrity += t.integrity;
    boot += t.boot;
    breaks += t.breaks;
    lost += t.lost;
    nondeterministic += t.nondeterministic;
    atReported += t.atReported;
    oneAhead += t.oneAhead;
    nightsResumed += t.nightsResumed;
    positionsResumed += t.positionsResumed;
    cutInACopy += t.cutInACopy;
    backups += t.backups;
    faults.insert(faults.end(), t.faults.begin(), t.faults.end());
  }
  // These five counters alone decide the result. The lines in faults are for the reader, and the
  // remaining counters show what the kills happened to hit.
  bool clean() const { return integrity == 0 && boot == 0 && breaks == 0 && lost == 0 && nondeterministic == 0; }
};

// Seconds on a clock that is not moved by changes of the system time; useful for differences only.
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void copySave(const std::string& from, const std::string& to) {
  std::error_code ec;
  // The target is emptied first, so no journal or other file from the last kill mixes with the new
  // save. Only the top level is copied, and an empty source gives an empty folder.
  fs::remove_all(to, ec);
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from)) fs::copy_file(e.path(), fs::path(to) / e.path().filename());
}

// The save every run starts from: the holdings written once, before any boot.
Snapshot makeTemplate(const std::string& folder) {
  PlaythroughOptions o;
  o.saveDir = folder;
  // Without a boot the save holds just what is set here, and the snapshot taken from it becomes
  // step 0 of the reference.
  o.boot = false;
  Playthrough g(o);
  for (const auto& [k, v] : startingHoldings()) g.setPref(k, v);
  Snapshot s = snapshotOf(*g.prefs);
  g.shutdown();
  return s;
}

Reference makeReference(const std::string& base, const Run& run, const Snapshot& start) {
  Reference ref;
  // Step 0 is the state before the start, so the first commit has index 1, the number a child
  // gives its first report.
  ref.commits.push_back({start, "before the start", {}});
  copySave(run.templ, base + "/reference-" + run.name);
  PlaythroughOptions o;
  o.saveDir = base + "/reference-" + run.name;
  const double t0 = now();
  {
    const std::string journal = o.saveDir + "/save.db-wal";
    ReportingGame g(o, [&](const Commit& c) {
      ref.commits.push_back(c);
      std::error_code ec;
      // Measured at every commit to keep the largest size; a journal that does not exist at that
      // moment is skipped through ec.
      const std::uintmax_t size = std::filesystem::file_size(journal, ec);
      if (!ec) ref.largestJournal = std::max(ref.largestJournal, size);
    });
    g.boot();
    run.script(g, &ref.plans);
    // A reference that logged an error is no measure for the kills, so the whole loop stops here.
    if (!g.log.errors.empty()) throw std::runtime_error("the reference run logged: " + g.log.errors.front());
  }
  ref.seconds = now() - t0;
  // lines[i] is commits[i] in the form a child sends it, so a report can be checked by comparing
  // strings.
  for (const Commit& c : ref.commits) ref.lines.push_back(serialize(c.keys));
  return ref;
}

void writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // A pipe may take only part of a long line, so the rest is sent in further writes. A pipe that
    // fails ends the child with status 3, which oneKill counts as a break.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) _exit(3);
    done += static_cast<std::size_t>(n);
  }
}

// The child: plays the script over the folder, reporting each committed step on fd.
[[noreturn]] void child(const std::string& folder, const Run& run, int fd) {
  try {
    PlaythroughOptions o;
    o.saveDir = folder;
    int index = 0;
    // Numbering starts at 1 for the first commit, to line up with the reference. The newline
    // closes the report; without it the parent treats the line as cut.
    ReportingGame g(o,
                    [&](const Commit& c) { writeAll(fd, std::to_string(++index) + " " + serialize(c.keys) + "\n"); });
    g.boot();
    run.script(g, nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "child: %s\n", e.what());
    _exit(2);
  }
  // Reached after g has been destroyed at the end of the try block. _exit then skips the exit
  // handlers and buffers inherited from the worker.
  _exit(0);
}

// One kill: a child from the start of the script, killed after delay seconds, then the checks.
double oneKill(const std::string& folder, const Run& run, double delay, Tally& t, int number, bool keep) {
  const Reference& ref = run.ref;
  // Each kill starts from the untouched template, so nothing of the save left by the kill before
  // it remains.
  copySave(run.templ, folder);
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  // Pending output is written out now, so the child does not inherit a second copy of it.
  std::fflush(nullptr);
  const double born = now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    close(fds[0]);
    child(folder, run, fds[1]);
  }
  // With the parent's copy closed, the pipe ends when the child does, and that end is what stops
  // the loop below.
  close(fds[1]);
  std::string got;
  char buf[65536];
  const double deadline = now() + delay;
  bool killed = false, open = true;
  // Runs until the pipe ends, not until the kill: reports sent before the kill may still be in the
  // pipe and have to count. Reading all along also keeps the child from blocking on a full pipe.
  while (open) {
    int wait = -1;
    if (!killed) {
      const double left = deadline - now();
      if (left <= 0) {
        kill(pid, SIGKILL);
        killed = true;
      } else {
        // Rounded up, so the last fraction of a millisecond does not become a busy loop of zero
        // waits: 0.0004 s left gives 0 + 1 = 1 ms. The 1e6 s of a whole run gives about
        // 1,000,000,000 ms, which still fits a 32-bit int.
        wait = static_cast<int>(left * 1000) + 1;
      }
    }
    pollfd p{fds[0], POLLIN, 0};
    const int r = poll(&p, 1, killed ? -1 : wait);
    if (r > 0) {
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) {
        open = false;
      } else {
        got.append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  close(fds[0]);
  // Taken at the end of the pipe; main uses it as the length of a whole run when the child was
  // left to finish.
  const double lived = now() - born;
  int status = 0;
  waitpid(pid, &status, 0);
  // Asks how the child really ended, not whether a kill was sent: a child that had already exited
  // when the signal came shows a normal exit and counts as finished.
  const bool signalled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (!signalled && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    t.faults.push_back("kill " + std::to_string(number) + ": the child failed on its own (status " +
                       std::to_string(status) + ")");
    ++t.breaks;
  }
  // Only whole lines count as reported; each must be the reference's step of that number.
  int reported = 0;
  std::istringstream lines(got);
  std::string line;
  std::size_t consumed = 0;
  while (std::getline(lines, line)) {
    // The + 1 stands for the newline. For "1 abc" with its newline and then a cut "2 ab", got
    // holds 10 characters: the first line brings consumed to 6 and the second to 11, past the end,
    // so it is dropped.
    consumed += line.size() + 1;
    if (consumed > got.size()) break;  // the last line was cut by the kill
    const std::size_t sp = line.find(' ');
    const int index = std::stoi(line.substr(0, sp));
    // A report must follow the last one directly, exist in the reference and carry the same keys.
    // The first that does not ends the check, and reported stays at the last step that agreed.
    if (index != reported + 1 || index >= static_cast<int>(ref.lines.size()) ||
        line.substr(sp + 1) != ref.lines[static_cast<std::size_t>(index)]) {
      ++t.nondeterministic;
      t.faults.push_back("kill " + std::to_string(number) + ": reported step " + std::to_string(index) +
                         " differs from the reference run");
      break;
    }
    reported = index;
  }
  ++(signalled ? t.kills : t.finished);
  if (signalled && run.name == "first") ++t.firstStarts;
  // Judges the save on disk against the reference, knowing the last step the child is sure to have
  // committed.
  Verdict v = verify(folder, ref, reported);
  const std::string at = run.name + " kill " + std::to_string(number) + " (" + std::to_string(delay) +
                         " s, reported step " + std::to_string(reported) + ", save at " + std::to_string(v.matched) +
                         "): ";
  if (v.integrityFailed) ++t.integrity;
  if (v.bootFailed) ++t.boot;
  if (v.lostCommitted) ++t.lost;
  if (!v.breaks.empty()) ++t.breaks;
  // matched is the reference step the save equals. With reported at 12, a save at 12 counts here
  // and one at 13 counts as one ahead.
  if (v.matched == reported) ++t.atReported;
  if (v.matched == reported + 1) ++t.oneAhead;
  if (v.nightResumed) ++t.nightsResumed;
  if (v.positionResumed) ++t.positionsResumed;
  if (v.cutInACopy) ++t.cutInACopy;
  t.backups += v.backups;
  bool bad = v.integrityFailed || v.bootFailed || v.lostCommitted || !v.breaks.empty();
  if (!v.detail.empty()) t.faults.push_back(at + v.detail);
  for (const std::string& b : v.breaks) t.faults.push_back(at + b);
  if (bad && keep) {
    // A copy under the kill's own number, because the next kill in this worker empties folder.
    const std::string kept = folder + "-kill" + std::to_string(number);
    copySave(folder, kept);
    t.faults.push_back(at + "save kept in " + kept);
  }
  return lived;
}

std::string tallyText(const Tally& t) {
  std::ostringstream out;
  // The order here is the file format: readTally reads the same sequence, with positionsResumed
  // last, after backups. Each fault then takes one line.
  out << t.kills << ' ' << t.firstStarts << ' ' << t.finished << ' ' << t.integrity << ' ' << t.boot << ' ' << t.breaks
      << ' ' << t.lost << ' ' << t.nondeterministic << ' ' << t.atReported << ' ' << t.oneAhead << ' '
      << t.nightsResumed << ' ' << t.cutInACopy << ' ' << t.backups << ' ' << t.positionsResumed << '\n';
  for (const std::string& f : t.faults) out << f << '\n';
  return out.str();
}

Tally readTally(const std::string& file) {
  Tally t;
  std::ifstream in(file);
  in >> t.kills >> t.firstStarts >> t.finished >> t.integrity >> t.boot >> t.breaks >> t.lost >> t.nondeterministic >>
      t.atReported >> t.oneAhead >> t.nightsResumed >> t.cutInACopy >> t.backups >> t.positionsResumed;
  // A missing or cut result counts as a break, so a worker that failed cannot leave the total
  // looking clean.
  if (!in) {
    t.faults.push_back(file + ": no result (the worker failed)");
    ++t.breaks;
    return t;
  }
  std::string line;
  // Takes the rest of the line of numbers; without it the first fault read would be an empty one.
  std::getline(in, line);
  while (std::getline(in, line)) t.faults.push_back(line);
  return t;
}

void printReference(const Reference& ref) {
  // Starts at 1 because each step is printed as its difference from the one before, and step 0 has
  // none.
  for (std::size_t i = 1; i < ref.commits.size(); ++i) {
    const Commit& c = ref.commits[i];
    std::cout << i << " " << c.action;
    for (int d : c.draws) std::cout << " #" << d;
    std::cout << ":";
    for (const auto& [k, v] : c.keys) {
      auto before = ref.commits[i - 1].keys.find(k);
      if (before == ref.commits[i - 1].keys.end() || before->second != v) std::cout << " " << k << "=" << v;
    }
    std::cout << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Kills a scripted game at random moments and checks the save it leaves."};
  Options o;
  cli.add_option("--kills", o.kills, "how many children are killed")->check(CLI::PositiveNumber);
  cli.add_option("--jobs", o.jobs, "kill loops run side by side")->check(CLI::Range(1, 64));
  cli.add_option("--nights", o.play.nights, "nights the script plays")->check(CLI::Range(1, 1000));
  cli.add_option("--seed", o.seed, "seed of the kill moments (0: from the clock)");
  cli.add_option("--dir", o.dir, "folder for the saves (default: a temporary one)");
  cli.add_flag("--keep", o.keep, "keep the saves of failed kills");
  cli.add_flag("--list", o.list, "print the reference run's committed steps and what each changed");
  CLI11_PARSE(cli, argc, argv);
  // The seed taken from the clock is printed with the reference, so it can be given again through
  // --seed.
  if (o.seed == 0) o.seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());

  std::string base = (fs::path(o.dir.empty() ? fs::temp_directory_path().string() : o.dir) / "dalang-kill-XXXXXX");
  // mkdtemp makes only the last folder of the path, so the one given with --dir has to exist
  // first.
  fs::create_directories(fs::path(base).parent_path());
  if (!mkdtemp(base.data())) {
    std::cerr << "cannot make " << base << "\n";
    // 2 means the loop could not do its work; 1, at the end, means it ran and a check failed or
    // kills were missing.
    return 2;
  }
  Tally total;
  try {
    // The long game over the holdings, and the first start of a game over an empty folder.
    Run game{"game",
             base + "/template",
             [&o](ReportingGame& g, std::map<int, NightPlan>* plans) { dl::killloop::play(g, o.play, plans); },
             {}};
    Run first{"first", base + "/empty", [](ReportingGame& g, std::map<int, NightPlan>*) { g.frames(10); }, {}};
    fs::create_directories(game.templ);
    // Must exist although it stays empty: copySave lists it for every first start.
    fs::create_directories(first.templ);
    // makeTemplate runs as an argument, so the template is written before makeReference copies it.
    game.ref = makeReference(base, game, makeTemplate(game.templ));
    first.ref = makeReference(base, first, {});
    const Reference& ref = game.ref;
    std::cout << "reference: " << o.play.nights << " nights, " << ref.commits.size() - 1 << " committed steps in "
              << ref.seconds << " s; a first start: " << first.ref.commits.size() - 1 << " committed steps; kill seed "
              << o.seed << "; the journal at most " << ref.largestJournal << " bytes\n";
    if (o.list) printReference(ref);
    // Commits from the press that goes to bed to the one that closes the night, each night.
    int least = 1 << 30, most = 0;
    // start is the index of the press that goes to bed, and 0 means no night is being counted;
    // step 0 is the state before the start, so it cannot be such a press. A press at step 5 and a
    // close at step 9 make 9 - 5 + 1 = 5 commits.
    for (std::size_t i = 1, start = 0; i < ref.commits.size(); ++i) {
      if (ref.commits[i].action == "press ui_sleep/btn_sleep1") start = i;
      if (start && ref.commits[i].keys.at("night_open") == 0 && ref.commits[i - 1].keys.at("night_open") == 1) {
        least = std::min(least, static_cast<int>(i - start + 1));
        most = std::max(most, static_cast<int>(i - start + 1));
        start = 0;
      }
    }
    std::cout << "a night commits " << least << " to " << most << " times\n";
    // The reference itself must keep the rules at every step, or the checks below mean nothing.
    {
      PlaythroughOptions go;
      go.saveDir = base + "/reference-game";
      // Opened on the reference's finished save for its data tables alone; the keys checked come
      // from the recorded steps.
      Playthrough g(go);
      App& app = g.app();
      for (std::size_t i = 0; i < ref.commits.size(); ++i) {
        const Snapshot& keys = ref.commits[i].keys;
        // An early step may not have the key yet, and then counts as level 0.
        const std::int32_t level = keys.count("power_level") ? keys.at("power_level") : 0;
        for (const std::string& b : invariantBreaks(ref, static_cast<int>(i), keys, app.power_data().cellInt(1, level),
                                                    [&app](int r) { return app.general(r); })) {
          total.faults.push_back("reference " + b);
          ++total.breaks;
        }
      }
    }
    std::vector<pid_t> workers;
    for (int w = 0; w < o.jobs; ++w) {
      // The remainder goes to the first workers: 30 kills over 4 jobs are 8, 8, 7 and 7. With more
      // jobs than kills some shares are 0, and those workers are not started.
      const int share = o.kills / o.jobs + (w < o.kills % o.jobs ? 1 : 0);
      if (share == 0) continue;
      std::fflush(nullptr);
      const pid_t pid = fork();
      if (pid == 0) {
        Tally t;
        try {
          // Each worker draws from a seed of its own; with a shared one they would all pick the
          // same sequence.
          std::mt19937 rng(o.seed + static_cast<unsigned>(w) * 7919u);
          const std::string folder = base + "/w" + std::to_string(w);
          // A child left to finish gives the length of a whole run here, side by side with
          // the other workers; its save is checked like the others.
          double whole[2];
          const Run* runs[2] = {&game, &first};
          // The numbers keep the workers apart in the fault lines: worker 2 counts its kills from
          // 200000 and gives its two whole runs 299990 and 299991.
          for (int r = 0; r < 2; ++r) whole[r] = oneKill(folder, *runs[r], 1e6, t, w * 100000 + 99990 + r, o.keep);
          // Kills fall anywhere in the run, the boot included; every tenth is of a first start.
          // A child that ends its script before its moment is checked too, but is no kill;
          // the shortest whole run is kept.
          for (int i = 0; t.kills < share && i < share * 4; ++i) {
            const int r = i % 10 == 9 ? 1 : 0;
            const int before = t.finished;
            const double lived = oneKill(folder, *runs[r], std::uniform_real_distribution<double>(0.0, whole[r])(rng),
                                         t, w * 100000 + i, o.keep);
            if (t.finished > before) whole[r] = std::min(whole[r], lived);
          }
        } catch (const std::exception& e) {
          t.faults.push_back(std::string("worker: ") + e.what());
          ++t.breaks;
        }
        // Workers are separate processes, so the tally goes back through a file. The temporary
        // stream is closed at the end of this statement, which matters because _exit below would
        // not flush it.
        std::ofstream(base + "/result" + std::to_string(w)) << tallyText(t);
        std::fflush(nullptr);
        _exit(0);
      }
      workers.push_back(pid);
    }
    for (std::size_t w = 0; w < workers.size(); ++w) {
      int status = 0;
      // Every worker must have ended before the results are read, or a file could still be half
      // written.
      waitpid(workers[w], &status, 0);
    }
    for (int w = 0; w < o.jobs; ++w) {
      // A worker that was not started has no file and is passed over.
      if (fs::exists(base + "/result" + std::to_string(w))) total.add(readTally(base + "/result" + std::to_string(w)));
    }
  } catch (const std::exception& e) {
    std::cerr << "dalang-killloop: " << e.what() << "\n";
    return 2;
  }
  std::cout << "kills: " << total.kills << ", " << total.firstStarts << " of them of a first start (and "
            << total.finished << " runs that ended before their kill)\n"
            << "integrity failures: " << total.integrity << "\n"
            << "failed starts: " << total.boot << "\n"
            << "invariant breaks: " << total.breaks << "\n"
            << "lost committed steps: " << total.lost << "\n"
            << "reports unlike the reference: " << total.nondeterministic << "\n"
            << "saves at the last reported step: " << total.atReported << ", one step past it: " << total.oneAhead
            << "\n"
            << "open nights reopened and finished: " << total.nightsResumed << "\n"
            << "open stock positions reopened and ended: " << total.positionsResumed << "\n"
            << "kills inside a copy or a new save being made: " << total.cutInACopy << "\n"
            << "backups checked: " << total.backups << "\n";
  // At most 40 faults are printed; the counters above cover them all.
  for (std::size_t i = 0; i < total.faults.size() && i < 40; ++i) std::cout << "  " << total.faults[i] << "\n";
  // The folder outlives the program only when --keep was given and something failed.
  const bool keepAll = o.keep && !total.clean();
  if (!keepAll) {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  // The number of kills counts too: a worker that left no result, or whose children mostly
  // finished first, brings the total below what was asked for and the exit code to 1.
  return total.clean() && total.kills >= o.kills ? 0 : 1;
}
