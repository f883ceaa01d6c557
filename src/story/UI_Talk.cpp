// The dialogue panel: portraits, speech and narration boxes, choices, and the task's end.
#include "story/UI_Talk.hpp"

#include "core/App.hpp"
#include "core/data_table.hpp"
#include "story/UI_Game.hpp"

namespace dl {

namespace {

// Plays a task's conversation from a table of rows, with talk_index as the current row. init picks
// the row and asks for the task's table; startTalk then takes the row count, so it must run once
// the table is loaded. refrushTalk draws the row as speech, narration or a choice, btnPress moves
// on and btnSelect jumps to a target row. Some task kinds tie extra actions to fixed rows, and the
// last row takes the task's price and completes it.
const std::string& cell(App& app, TalkColumn c, int r) {
  return app.talk_data().cell(c, r);
}

}  // namespace

UI_Talk::UI_Talk(App& app, Node& node)
    : Panel(app, node, "UI_Talk"),
      img_head0(node.find("img_head0")),
      img_head1(node.find("img_head1")),
      boxes(node),
      btn_press(node.find("btn_press")),
      select_layer(node.find("select_layer")) {
  txt_select[0] = &select_layer.find("btn_select0/txt");
  txt_select[1] = &select_layer.find("btn_select1/txt");
  bindings_.add("btnPress", [this](int i) { btnPress(i); });
  bindings_.add("btnSelect", [this](int i) { btnSelect(i); });
}

std::int32_t UI_Talk::taskKind() const {
  return app().task_data().cellInt(TaskColumn::kind, app().state.task_index);
}

void UI_Talk::init(int index) {
  talk_index = index;
  app().readCSV_talk_task(app().state.task_index, taskKind());
  app().loadingScreen().show();
}

void UI_Talk::startTalk() {
  talk_count = app().talk_data().rowCount();
  refrushTalk();
}

void UI_Talk::showLine(int row) {
  if (cell(app(), TalkColumn::box, row) == "x") {
    // In the box column "x" means narration, without a speaker.
    boxes.narrate(cell(app(), TalkColumn::line, row));
    return;
  }
  boxes.speak(cell(app(), TalkColumn::speaker, row), cell(app(), TalkColumn::line, row),
              cell(app(), TalkColumn::box, row));
}

void UI_Talk::showChoice(int row) {
  select_layer.setActive(true);
  // The line before the choice stays readable beside the buttons; a choice in row 0 has none
  // before it.
  if (row > 0) showLine(row - 1);
  std::vector<std::string> labels = splitOn(cell(app(), TalkColumn::line, row), "|");
  txt_select[0]->setText(labels[0]);
  // With a single label the second button's text is emptied, so an earlier choice's wording does
  // not linger.
  txt_select[1]->setText(labels.size() > 1 ? labels[1] : std::string());
}

void UI_Talk::refrushTalk() {
  const int t = talk_index;
  img_head0.setActive(false);
  img_head1.setActive(false);
  boxes.img_talk0.setActive(false);
  boxes.img_talk1.setActive(false);
  btn_press.setActive(false);
  select_layer.setActive(false);
  // On a choice row btn_press stays hidden, so the player can go on only by picking an option.
  if (cell(app(), TalkColumn::speaker, t) == "选项") {
    showChoice(t);
    return;
  }
  btn_press.setActive(true);
  const std::int32_t side = app().talk_data().cellInt(TalkColumn::side, t);
  // No portrait is shown for "x" or for a side other than 0 and 1.
  if (cell(app(), TalkColumn::portrait, t) != "x" && (side == 0 || side == 1)) {
    Node& head = side == 0 ? img_head0 : img_head1;
    head.setActive(true);
    head.setSprite(cell(app(), TalkColumn::portrait, t));
  }
  showLine(t);
}

void UI_Talk::btnSelect(int index) {
  app().clickSound();
  std::vector<std::string> targets = splitOn(cell(app(), TalkColumn::targets, talk_index), "|");
  // With targets "5|8", index 1 leads to row 8, and an index of 2 is ignored.
  if (index < 0 || index >= static_cast<int>(targets.size())) return;
  auto row = parseInt(targets[static_cast<std::size_t>(index)]);
  // The loader checked the targets; an unreadable one keeps the player on this choice.
  if (!row || *row < 0 || *row >= talk_count) return;
  goTo(*row);
}

void UI_Talk::goTo(int row) {
  talk_index = row;
  refrushTalk();
}

void UI_Talk::completeTask() {
  App& a = app();
  a.set(a.state.task_index, satAdd(a.state.task_index, 1));
  a.refrushTask();
}

void UI_Talk::hide() {
  node_.setActive(false);
}

void UI_Talk::btnPress(int) {
  app().clickSound();
  const int kind = taskKind();
  const int t = talk_index;
  // With 10 rows, row 9 ends the talk; the handlers below can therefore read row t + 1.
  if (t >= talk_count - 1) {
    finishConversation(kind);
    return;
  }
  switch (kind) {
    case 12:
      continueFinal(t);
      break;
    case 14:
      continueTask14(t);
      break;
    case 9:
      continueChase(t);
      break;
    default:
      goTo(t + 1);
      break;
  }
}

void UI_Talk::continueFinal(int t) {
  App& a = app();
  // After a win the talk stops at row 2 and completes the task there; the later rows are not
  // shown.
  if (a.state.game_is_win == 1 && t == 2) {
    completeTask();
    hide();
    if (a.state.total_loan_num == 0) a.dealEnd(1);
    return;
  }
  goTo(t + 1);
}

void UI_Talk::continueTask14(int t) {
  // The marker row is not drawn; it ends the task even if more rows follow.
  if (cell(app(), TalkColumn::speaker, t + 1) == "结束") {
    talk_index = t + 1;
    dealTask14_end();
    return;
  }
  goTo(t + 1);
}

void UI_Talk::continueChase(int t) {
  App& a = app();
  UI_Game& chase = a.panel<UI_Game>();
  // The row numbers are those of the chase's talk table, so adding or removing a row there means
  // changing them here.
  switch (t) {
    case 1:
      a.state.game_step_index = 0;
      chase.node().setActive(true);
      chase.init();
      goTo(2);
      break;
    case 6:
      // The row is moved on before the panel hides, so the talk continues from row 7. The chase
      // was set up at row 1 and needs no init here, unlike the two later starts.
      talk_index = 7;
      hide();
      chase.btnStart();
      break;
    case 10:
      talk_index = 11;
      hide();
      chase.init();
      chase.btnStart();
      break;
    case 13:
      talk_index = 14;
      hide();
      chase.init();
      chase.btnStart();
      break;
    case 16:
      chase.node().setActive(false);
      goTo(17);
      break;
    default:
      goTo(t + 1);
      break;
  }
}

void UI_Talk::finishConversation(int kind) {
  App& a = app();
  if (kind == 12) {
    completeTask();
    hide();
    if (a.state.total_loan_num == 0) a.dealEnd(1);
    return;
  }
  if (kind == 14) {
    dealTask14_end();
    return;
  }
  // The price must be taken first: completeTask raises task_index, and takePrice reads its amount
  // from that row.
  takePrice(kind);
  completeTask();
  hide();
}

void UI_Talk::takePrice(int kind) {
  App& a = app();
  GameState& s = a.state;
  // The amount is positive in the table and negated where it is taken. Kind 13 ignores it and
  // costs a fixed 60 power; kinds not listed cost nothing.
  const std::int32_t n = a.task_data().cellInt(TaskColumn::amount, s.task_index);
  switch (kind) {
    case 1:
      a.set(s.good_buy_num[2], satAdd(s.good_buy_num[2], satMul(n, -1)));
      break;
    case 2:
    case 6:
      a.dealMoney(satMul(n, -1));
      break;
    case 4:
      a.set(s.catch_num[3], satAdd(s.catch_num[3], satMul(n, -1)));
      break;
    case 8:
      a.set(s.cook_food_num[1], satAdd(s.cook_food_num[1], satMul(n, -1)));
      break;
    case 13:
      a.usePower(-60);
      break;
    default:
      break;
  }
}

void UI_Talk::dealTask14_end() {
  App& a = app();
  GameState& s = a.state;
  a.set(s.good_buy_num[3], satAdd(s.good_buy_num[3], 9));
  a.dealMoney(-5678);
  a.usePower(-200);
  // If the fixed cost empties the savings, the game ends and the task stays uncompleted.
  if (s.total_money <= 0) {
    hide();
    a.dealEnd(0);
    return;
  }
  completeTask();
  hide();
}

}  // namespace dl
