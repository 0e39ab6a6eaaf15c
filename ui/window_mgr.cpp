/*
 * TWindowMgr is the game's record of its window: it shows everything through game_.platform and
 * also keeps what it asked for (action records, fixed-button flags and picture paths) so that
 * restore can replay a kept window. Action buttons come from a fixed pool of records; a record is
 * free while its btnGadgetID is None, and each new button takes a fresh id from nextButtonId_.
 * CheckBtnClick sends a press either to the command behind a fixed button or to the action held by
 * the pressed button's record.
 */
#include "ui/window_mgr.h"

#include "app/game.h"

namespace mordavel {

TWindowMgr::TWindowMgr(Game& game) : game_(game) {
  // One record more than the most buttons at once.
  ActionData_.resize(static_cast<std::size_t>(ChoiceBtnMAX) + 1);
}

namespace {
// Where a fixed button's flag is kept; -1 for any other widget.
int fixedIndex(WidgetId w) {
  // A linear search of kFixedButtons; the index found addresses fixedShown_, so InventoryBtn, the
  // fifth entry, gives 4.
  for (std::size_t i = 0; i < std::size(kFixedButtons); ++i)
    if (kFixedButtons[i] == w) return static_cast<int>(i);
  return -1;
}
}  // namespace

int TWindowMgr::Open_Window_Main_Choose() {
  // The platform uses the visit label for any fixed button that has no built-in label.
  game_.platform.openWindow(kAppTitle, "Visit " + kMakerSiteName);
  // The window opens with every fixed button but "Restart Game".
  for (WidgetId w : kFixedButtons) fixedShown_[fixedIndex(w)] = w != widget::RestartGameBtn;
  return 0;
}

bool TWindowMgr::isShown(WidgetId fixedButton) const {
  const int i = fixedIndex(fixedButton);
  return i >= 0 && fixedShown_[i];
}

int TWindowMgr::SetStoryArea(const std::string& text) {
  game_.platform.setStory(text);
  return 0;
}

int TWindowMgr::AppendStoryArea(const std::string& text) {
  if (!text.empty()) game_.platform.appendStory(text);
  return 0;
}

int TWindowMgr::ChangeStoryImage(const std::string& path) {
  // Few paths, asked again and again: each is kept once, at its latest ask.
  for (auto it = picturesAsked_.begin(); it != picturesAsked_.end(); ++it)
    if (*it == path) {
      picturesAsked_.erase(it);
      break;
    }
  picturesAsked_.push_back(path);
  // The ask is recorded whether or not the picture loads; restore replays the list so the panel
  // ends on the last one that did. Asks for A, B, A leave the list as B, A.
  game_.platform.showPicture(path);
  return 0;
}

int TWindowMgr::Hide(WidgetId w) {
  if (w == widget::None) return 0;
  // Only fixed buttons have a local flag; an action button's id goes straight to the platform.
  if (const int i = fixedIndex(w); i >= 0) fixedShown_[i] = false;
  game_.platform.setVisible(w, false);
  return 0;
}

int TWindowMgr::Show(WidgetId w) {
  if (w == widget::None) return 0;
  if (const int i = fixedIndex(w); i >= 0) fixedShown_[i] = true;
  game_.platform.setVisible(w, true);
  return 0;
}

std::uint8_t TWindowMgr::Window_Main_Create_Choice_Btn(std::uint16_t category,
                                                       std::int32_t target,
                                                       const std::string& label) {
  // At most ChoiceBtnMAX (8) buttons at once; 255 means no button was made.
  if (ChoiceBtnNum >= ChoiceBtnMAX) return 255;
  for (TActionData& record : ActionData_) {
    if (record.btnGadgetID != widget::None) continue;
    // Ids are not reused after a clear, so a press on a button already removed matches no record
    // and is ignored.
    record.btnGadgetID = nextButtonId_++;
    record.category = category;
    record.target = target;
    // The row is the count before this button, so the third button gets row 2, which is also the
    // value returned.
    record.row = ChoiceBtnNum;
    record.label = label;
    game_.platform.addActionButton(record.btnGadgetID, ChoiceBtnNum, label);
    ++ChoiceBtnNum;
    return static_cast<std::uint8_t>(ChoiceBtnNum - 1);
  }
  return 255;
}

int TWindowMgr::Window_Main_Clear_Choice_Btns() {
  for (TActionData& record : ActionData_) {
    if (record.btnGadgetID == widget::None) continue;
    game_.platform.removeActionButton(record.btnGadgetID);
    record.btnGadgetID = widget::None;
  }
  ChoiceBtnNum = 0;
  return 0;
}

void TWindowMgr::restore(const std::vector<TActionData>& records, std::uint8_t choiceBtnNum,
                         WidgetId nextButtonId, const FixedButtonsShown& fixedShown,
                         const std::vector<std::string>& picturesAsked) {
  // Clearing first removes the current buttons from the platform before their records are
  // overwritten.
  Window_Main_Clear_Choice_Btns();
  ActionData_ = records;
  ChoiceBtnNum = choiceBtnNum;
  nextButtonId_ = nextButtonId;
  // Buttons are added in row order, one pass per row, whatever their order in the pool.
  for (std::uint8_t row = 0; row < ChoiceBtnNum; ++row)
    for (const TActionData& r : ActionData_)
      if (r.btnGadgetID != widget::None && r.row == row)
        game_.platform.addActionButton(r.btnGadgetID, row, r.label);
  fixedShown_ = fixedShown;
  for (WidgetId w : kFixedButtons) game_.platform.setVisible(w, isShown(w));
  picturesAsked_.clear();
  // Replaying each path rebuilds picturesAsked_ in its kept order and asks the platform for every
  // picture again.
  for (const std::string& path : picturesAsked) ChangeStoryImage(path);
}

int TWindowMgr::UpdateHints() {
  const std::uint16_t room = game_.app.currentRm;
  // The room's exits, its entities and the story each add their own buttons to a freshly cleared
  // pool.
  Window_Main_Clear_Choice_Btns();
  game_.rooms.GetHints(room);
  game_.entities.getHints(room);
  game_.story.GetChoices(room);
  return 0;
}

int TWindowMgr::CheckBtnClick(WidgetId source) {
  switch (source) {
    case widget::VisitURLBtn:
      game_.platform.openWebAddress(kMakerWebAddress);
      return 0;
    case widget::InstructionBtn:
      // The front end decides where the document is found.
      game_.platform.openDocument(kInstructionsDocument);
      return 0;
    case widget::InventoryBtn:
      ShowInventoryCommand();
      return 0;
    case widget::RestartGameBtn:
      game_.app.Restart();
      return 0;
    case widget::ConsumeBtn:
      ConsumeCommand();
      return 0;
    case widget::StatsBtn:
      ShowStatsCommand();
      return 0;
    default:
      break;
  }
  if (source == widget::None || ChoiceBtnNum == 0) return 0;

  // Find the pressed record first: the action may rebuild the buttons.
  const TActionData* pressed = nullptr;
  for (const TActionData& record : ActionData_)
    if (record.btnGadgetID == source) pressed = &record;
  if (pressed == nullptr) return 0;
  // Both values are copied before the action runs, since the action may clear the pool and
  // invalidate pressed.
  const std::uint16_t category = pressed->category;
  const std::int32_t target = pressed->target;

  switch (category) {
    case 1: case 2: case 3: case 4: case 5: case 6:
      // The direction is the category itself; a refused move keeps the buttons.
      if (game_.rooms.ChangeRoom(category) != 0) UpdateHints();
      break;
    case action::Examine: ExamineAction(target); break;
    case action::Ask: AskAction(target); break;
    case action::Fight: FightAction(target); break;
    case action::Take: TakeAction(target); break;
    case action::Use: UseAction(target); break;
    case action::Trigger: TriggerAction(target); break;
    // A category outside 1 to 12 does nothing.
    default: break;
  }
  return 0;
}

}  // namespace mordavel
