// The figures the story writes (banners and conversations) agree with the tasks they belong to:
// a re-tuned cell of task_data cannot leave a line behind that names the old amount.
#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "core/data_table.hpp"
#include "harness.hpp"

namespace dl {
namespace {

namespace fs = std::filesystem;

enum class Unit { Money, Insects, Portions, Other };

// A number as the text writes it (digits, 万, or Chinese numerals) and what it counts.
struct Mention {
  long long value = 0;
  Unit unit = Unit::Other;
  std::string written;
};

std::u32string decode(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t v = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n && i + static_cast<std::size_t>(k) < s.size(); ++k) {
      v = (v << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    out.push_back(v);
    i += static_cast<std::size_t>(n);
  }
  return out;
}

std::string encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

int chineseDigit(char32_t c) {
  static const std::u32string digits = U"零一二三四五六七八九";
  if (c == U'〇') return 0;
  if (c == U'两') return 2;
  const auto at = digits.find(c);
  return at == std::u32string::npos ? -1 : static_cast<int>(at);
}
int chinesePlace(char32_t c) {
  return c == U'十' ? 10 : c == U'百' ? 100 : c == U'千' ? 1000 : c == U'万' ? 10000 : 0;
}

long long chineseValue(const std::u32string& run) {
  long long total = 0, section = 0, digit = 0;
  for (char32_t c : run) {
    const int d = chineseDigit(c);
    const int place = chinesePlace(c);
    if (d >= 0) {
      digit = d;
    } else if (place == 10000) {
      total += (section + digit) * 10000;
      section = digit = 0;
    } else {
      section += (digit == 0 && place == 10 ? 1 : digit) * place;
      digit = 0;
    }
  }
  return total + section + digit;
}

bool ideograph(char32_t c) {
  return c >= 0x4E00 && c <= 0x9FFF;
}

// What the number counts, from what follows it (and what comes before: 体力-60 is power).
Unit unitOf(const std::u32string& text, std::size_t start, std::size_t end, bool tenThousands, long long value) {
  std::size_t before = start;
  while (before > 0 && (text[before - 1] == U'-' || text[before - 1] == U'+')) --before;
  if (before >= 2 && text.compare(before - 2, 2, U"体力") == 0) return Unit::Other;
  const char32_t next = end < text.size() ? text[end] : U'\0';
  if (next == U'只') return Unit::Insects;
  if (next == U'份') return Unit::Portions;
  if (next == U'元' || next == U'块' || tenThousands) return Unit::Money;
  if (ideograph(next)) return Unit::Other;  // 天, 分, 岁, 趟, ...: not money
  return value >= 100 ? Unit::Money : Unit::Other;
}

// Single Chinese digits (一只, 两天, 一分一分) are words more often than amounts and are left
// out; a numeral with a place (十只, 五万, 六千六百六十六) or any digits count.
std::vector<Mention> mentionsIn(const std::string& utf8) {
  const std::u32string t = decode(utf8);
  std::vector<Mention> out;
  for (std::size_t i = 0; i < t.size();) {
    std::size_t j = i;
    long long value = 0;
    bool tenThousands = false;
    if (t[i] >= U'0' && t[i] <= U'9') {
      while (j < t.size() && t[j] >= U'0' && t[j] <= U'9') value = value * 10 + (t[j++] - U'0');
      if (j < t.size() && t[j] == U'万') {
        value *= 10000;
        tenThousands = true;
        ++j;
      }
    } else if (chineseDigit(t[i]) >= 0 || t[i] == U'十') {
      while (j < t.size() && (chineseDigit(t[j]) >= 0 || chinesePlace(t[j]) > 0)) ++j;
      const std::u32string run = t.substr(i, j - i);
      if (std::none_of(run.begin(), run.end(), [](char32_t c) { return chinesePlace(c) > 0; })) {
        i = j;
        continue;
      }
      value = chineseValue(run);
      tenThousands = run.find(U'万') != std::u32string::npos;
    } else {
      ++i;
      continue;
    }
    out.push_back({value, unitOf(t, i, j, tenThousands, value), encode(t.substr(i, j - i))});
    i = j;
  }
  return out;
}

// The task's own amount counts in this unit.
Unit unitOfKind(int kind) {
  switch (kind) {
    case 2:
    case 6:
    case 12:
      return Unit::Money;
    case 4:
      return Unit::Insects;
    case 8:
      return Unit::Portions;
    default:
      return Unit::Other;
  }
}

// Money a task's rules name besides its amount: the savings the wedding asks before the gift
// (tasks.cpp), what the seminar takes and the savings its banner advises (UI_Talk.cpp).
std::set<long long> ruleFigures(int kind) {
  switch (kind) {
    case 2:
      return {20000};
    case 14:
      return {5678, 10000};
    default:
      return {};
  }
}

struct TaskRow {
  int kind = 0;
  long long amount = 0;
};

// One written text and where it stands, for the message.
struct Text {
  std::string where;
  std::string text;
  int task;
};

struct Report {
  std::vector<std::string> problems;
  std::map<int, int> checked;  // mentions checked by task
};

std::vector<std::string> dialogueLines(const std::string& file) {
  DataTable t;
  t.parse(test::readText(file));
  std::vector<std::string> out;
  for (int r = 0; r < t.rowCount(); ++r) out.push_back(t.cell(1, r));
  return out;
}

// Every banner of task_data and every line of the conversations the tasks play: a task's own
// file (talk_task<row>.csv), else its kind's (talk_data<kind>.csv).
Report checkAmounts(const std::string& dir) {
  Report report;
  DataTable tasks;
  tasks.parse(test::readText(dir + "/task_data.csv"));
  std::vector<TaskRow> rows;
  std::vector<Text> texts;
  for (int r = 0; r < tasks.rowCount(); ++r) {
    rows.push_back({tasks.cellInt(0, r), tasks.cellInt(2, r)});
    texts.push_back({"task_data.csv, row " + std::to_string(r) + " (the banner)", tasks.cell(1, r), r});
  }
  std::set<int> ownFile;
  std::map<int, std::string> byKind;
  static const std::regex own("talk_task([0-9]+)\\.csv"), kind("talk_data([0-9]+)\\.csv");
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    std::smatch m;
    if (std::regex_match(name, m, own)) {
      const int row = std::stoi(m[1]);
      if (row >= static_cast<int>(rows.size())) {
        report.problems.push_back(name + ": there is no task " + std::to_string(row));
        continue;
      }
      ownFile.insert(row);
      for (const std::string& line : dialogueLines(e.path().string())) texts.push_back({name, line, row});
    } else if (std::regex_match(name, m, kind)) {
      byKind[std::stoi(m[1])] = e.path().string();
    }
  }
  for (const auto& [k, path] : byKind) {
    const std::string name = fs::path(path).filename().string();
    bool played = false;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      if (rows[static_cast<std::size_t>(r)].kind != k || ownFile.count(r)) continue;
      played = true;
      for (const std::string& line : dialogueLines(path)) texts.push_back({name, line, r});
    }
    if (!played) report.problems.push_back(name + ": no task plays it");
  }
  for (const Text& t : texts) {
    const TaskRow& task = rows[static_cast<std::size_t>(t.task)];
    const Unit own = unitOfKind(task.kind);
    for (const Mention& m : mentionsIn(t.text)) {
      if (m.unit == Unit::Other || (m.unit != own && m.unit != Unit::Money)) continue;
      std::set<long long> allowed = ruleFigures(task.kind);
      if (m.unit == own) allowed.insert(task.amount);
      ++report.checked[t.task];
      if (allowed.count(m.value)) continue;
      report.problems.push_back(t.where + ": \"" + m.written + "\" (" + std::to_string(m.value) +
                                ") disagrees with task " + std::to_string(t.task) + " (kind " +
                                std::to_string(task.kind) + ", amount " + std::to_string(task.amount) + "): \"" +
                                t.text + "\"");
    }
  }
  return report;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(StoryAmounts, TheNumbersAreReadAsTheTextWritesThem) {
  struct Case {
    const char* text;
    std::vector<std::pair<long long, Unit>> found;
  };
  const Case cases[] = {
      {"存款余额——三百万，只多不少", {{3000000, Unit::Money}}},
      {"攒够50万，圆他最后的心愿", {{500000, Unit::Money}}},
      {"存款攒够2万元去随份子6666元", {{20000, Unit::Money}, {6666, Unit::Money}}},
      {"六千六百六十六，六六大顺", {{6666, Unit::Money}}},
      {"手术费十万，你都凑齐了？", {{100000, Unit::Money}}},
      {"再捉10只哄哄他，这十只是爸刚捉的", {{10, Unit::Insects}, {10, Unit::Insects}}},
      {"五十份，我从天不亮一直炒到现在", {{50, Unit::Portions}}},
      {"一只、两只、三只……足足照了十分钟，五十八分，四十五岁",
       {{10, Unit::Other}, {58, Unit::Other}, {45, Unit::Other}}},
      {"快去帮忙（体力-60），只剩60天", {{60, Unit::Other}, {60, Unit::Other}}},
      {"千万别去，万一呢", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<long long, Unit>> found;
    for (const Mention& m : mentionsIn(c.text)) found.push_back({m.value, m.unit});
    EXPECT_EQ(found, c.found) << c.text;
  }
}

TEST(StoryAmounts, EveryBannerAndLineOfTheShippedStoryAgreesWithItsTask) {
  const Report r = checkAmounts(DALANG_TEST_DATA);
  EXPECT_TRUE(r.problems.empty()) << joined(r.problems);
  // The final target is named by its banner and by both endings of its conversation.
  EXPECT_GE(r.checked.count(13) ? r.checked.at(13) : 0, 3);
  for (int task : {2, 5, 10, 12}) EXPECT_GE(r.checked.count(task) ? r.checked.at(task) : 0, 1) << task;
}

// One cell changed, as a re-tuning would change it; the check names the texts left behind.
TEST(StoryAmounts, AChangedCellOfTheFinalTaskIsCaught) {
  struct Case {
    int column;
    const char* value;
    std::vector<std::string> named;  // each must appear in some problem
  };
  const Case cases[] = {
      {2, "600000", {"task_data.csv, row 13", "talk_data12.csv"}},
      {2, "3000000", {"task_data.csv, row 13", "talk_data12.csv"}},
      {2, "499999", {"task_data.csv, row 13", "talk_data12.csv"}},
      {1, "医生说父亲只剩60天…在这之前攒够60万，圆他最后的心愿", {"task_data.csv, row 13"}},
      {0, "6", {"talk_data12.csv: no task plays it"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + " = " + c.value);
    test::DataCopy data;
    data.setCell("task_data.csv", c.column, 13, c.value);
    const Report r = checkAmounts(data.dir());
    const std::string all = joined(r.problems);
    ASSERT_FALSE(r.problems.empty());
    for (const std::string& n : c.named) EXPECT_NE(all.find(n), std::string::npos) << n << " in\n" << all;
  }
  // The same for a line: the old climax figure put back into the won ending.
  test::DataCopy data;
  std::string talk = data.read("talk_data12.csv");
  const std::string now = "八十二万";
  ASSERT_NE(talk.find(now), std::string::npos);
  talk.replace(talk.find(now), now.size(), "三百万");
  data.write("talk_data12.csv", talk);
  const std::string all = joined(checkAmounts(data.dir()).problems);
  EXPECT_NE(all.find("talk_data12.csv: \"三百万\" (3000000) disagrees with task 13"), std::string::npos) << all;
}

}  // namespace
}  // namespace dl
