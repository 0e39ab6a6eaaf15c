// The game window as the game sees it: the story area, the picture, the
// fixed buttons, the pool of action buttons, and the dispatch of presses.
// Everything on screen goes through the Platform.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "ui/platform.h"

namespace mordavel {

class Game;

// What an action button does, its category: 1 to 6 move through the
// room's exit that way (the directions' own numbers), the rest act on the
// button's target.
namespace action {
constexpr std::uint16_t Examine = 7;
constexpr std::uint16_t Ask = 8;
constexpr std::uint16_t Fight = 9;
constexpr std::uint16_t Take = 10;
constexpr std::uint16_t Use = 11;
constexpr std::uint16_t Trigger = 12;  // the target is a trigger's number
}  // namespace action

// One action button: what a press does (category) and to what (target).
struct TActionData {
  std::uint16_t category = 0;
  std::int32_t target = 0;
  WidgetId btnGadgetID = widget::None;  // None while the record is free
  // What its button shows, so a kept game can show it again.
  std::uint8_t row = 0;
  std::string label;
};

// The fixed buttons, VisitURLBtn to RestartGameBtn.
inline constexpr WidgetId kFixedButtons[] = {widget::VisitURLBtn, widget::InstructionBtn,
                                             widget::ConsumeBtn,  widget::StatsBtn,
                                             widget::InventoryBtn, widget::RestartGameBtn};
// Whether each of them is shown, in that order.
using FixedButtonsShown = std::array<bool, std::size(kFixedButtons)>;

class TWindowMgr {
 public:
  explicit TWindowMgr(Game& game);

  int Open_Window_Main_Choose();
  int SetStoryArea(const std::string& text);
  int AppendStoryArea(const std::string& text);
  int ChangeStoryImage(const std::string& path);
  int Hide(WidgetId w);
  int Show(WidgetId w);

  // Action buttons. Returns the row of the new button, or 255 when none
  // was made.
  std::uint8_t Window_Main_Create_Choice_Btn(std::uint16_t category, std::int32_t target,
                                             const std::string& label);
  int Window_Main_Clear_Choice_Btns();
  int UpdateHints();

  int CheckBtnClick(WidgetId source);

  // The commands behind the fixed buttons and the action categories 7..12.
  void ShowInventoryCommand();
  void ConsumeCommand();
  void ShowStatsCommand();
  void ExamineAction(std::int32_t target);
  void AskAction(std::int32_t target);
  void FightAction(std::int32_t target);
  void TakeAction(std::int32_t target);
  void UseAction(std::int32_t target);
  void TriggerAction(std::int32_t target);

  const std::vector<TActionData>& actionRecords() const { return ActionData_; }
  WidgetId nextButtonId() const { return nextButtonId_; }
  // Whether a fixed button is shown, as the game last asked.
  bool isShown(WidgetId fixedButton) const;
  // Every picture path asked for, the latest ask last; the panel shows the
  // last of them that loaded.
  const std::vector<std::string>& picturesAsked() const { return picturesAsked_; }

  // Puts back a kept window: the records, and on screen the action buttons,
  // the fixed buttons and the pictures. The records must be the pool's.
  void restore(const std::vector<TActionData>& records, std::uint8_t choiceBtnNum,
               WidgetId nextButtonId, const FixedButtonsShown& fixedShown,
               const std::vector<std::string>& picturesAsked);

  std::uint8_t ChoiceBtnNum = 0;
  const std::uint8_t ChoiceBtnMAX = 8;

 private:
  Game& game_;
  std::vector<TActionData> ActionData_;  // the pool of nine, for the whole run
  WidgetId nextButtonId_ = widget::FirstActionBtn;
  FixedButtonsShown fixedShown_{};
  std::vector<std::string> picturesAsked_;
};

}  // namespace mordavel
