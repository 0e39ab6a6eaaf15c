// Story sections and room choices: this game adds none, but a choice added
// to a room becomes a button and a section's paths can be followed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_platform.h"

namespace mordavel {
namespace {

using testing::TestGame;

// Every text written in reply to an action ends with this prompt.
const std::string kPrompt = "WHAT DO YOU WANT TO DO? ";

TEST(Story, GameAddsNoSectionsAndNoChoices) {
  TestGame t;
  EXPECT_TRUE(t.g().story.sections().empty());
  EXPECT_TRUE(t.g().story.choices().empty());
  const int added = t.platform.buttonsAdded;
  t.platform.takeNewStory();
  // GetChoices runs for every room from 0 to 20; with no choices added it makes no button and
  // writes nothing.
  for (std::uint16_t room = 0; room <= 20; ++room) t.g().story.GetChoices(room);
  EXPECT_EQ(t.platform.buttonsAdded, added);
  EXPECT_EQ(t.platform.takeNewStory(), "");
}

TEST(Story, ActiveChoiceComesAfterMovementAndEntityButtonsAndFiresItsTrigger) {
  TestGame t;
  // A last argument of 1 makes the choice active, and room 3 is where it is offered.
  t.g().story.addChoice(1, "Drink from the fountain", 3, 12, 4, 1);
  // A Sword in room 3 puts entity buttons between the moves and the choice.
  t.g().entities.CreateEntityByObjectType(9, 3, "floor", 0, 0, 0);
  t.g().app.currentRm = 3;
  t.g().window.UpdateHints();
  // The order is moves, then entity buttons, then room choices.
  EXPECT_EQ(t.platform.labels(),
            (std::vector<std::string>{"Go North", "Go East", "Go West", "Examine Sword",
                                      "Take Sword", "Drink from the fountain"}));
  t.platform.takeNewStory();
  t.platform.press("Drink from the fountain");
  EXPECT_EQ(t.platform.takeNewStory(),
            "  You take your chances and decide to drink the liquid. \n" + kPrompt);
  // Elsewhere the choice is not offered.
  t.g().app.currentRm = 2;
  t.g().window.UpdateHints();
  // In room 2 only the moves show, so the choice belongs to room 3 alone.
  EXPECT_EQ(t.platform.labels(), (std::vector<std::string>{"Go North", "Go South", "Go East"}));
}

TEST(Story, InactiveChoiceIsNotOffered) {
  TestGame t;
  // With a last argument of 0 the choice exists but no button is made.
  t.g().story.addChoice(1, "Drink from the fountain", 3, 12, 4, 0);
  t.g().app.currentRm = 3;
  t.g().window.UpdateHints();
  EXPECT_EQ(t.platform.labels(), (std::vector<std::string>{"Go North", "Go East", "Go West"}));
}

TEST(Story, ChangeSectionFollowsOnlyTheFirstFourPaths) {
  TestGame t;
  auto& story = t.g().story;
  auto& app = t.g().app;
  app.currentSection = 1;
  // Path 2 leads nowhere; path 5 does, but cannot be chosen.
  story.addSection(1, "At the crossroads. ",
                   {{{2, "take the left road"}, {0, "stay"}, {3, "take the right road"},
                     {4, "turn back"}, {5, "fly away"}, {0, ""}}});
  story.addSection(2, "The left road winds into the hills. ", {});
  story.addSection(3, "The right road ends at a river. ", {});
  story.addSection(4, "You are home again. ", {});
  story.addSection(5, "You soar. ", {});
  t.platform.takeNewStory();

  // 16 would pick path 5, 13 picks path 2 whose target is 0, and 11 and 0 lie below the range;
  // each returns 0, writes nothing and keeps section 1.
  for (std::uint16_t code : {16, 11, 0, 13}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(story.ChangeSection(code, 0), 0);
    EXPECT_EQ(t.platform.takeNewStory(), "");
    EXPECT_EQ(app.currentSection, 1);
  }

  // Codes 12 to 15 pick paths 1 to 4, so 12 takes path 1 to section 2; the text is "\n\nYou decide
  // to ", the path's label and a full stop, the new section's text and the prompt.
  const struct {
    std::uint16_t code, to;
    const char* text;
  } paths[] = {
      {12, 2, "\n\nYou decide to take the left road. The left road winds into the hills. "},
      {14, 3, "\n\nYou decide to take the right road. The right road ends at a river. "},
      {15, 4, "\n\nYou decide to turn back. You are home again. "},
  };
  for (const auto& p : paths) {
    SCOPED_TRACE(p.code);
    app.currentSection = 1;
    // A return of 1 means the section changed.
    EXPECT_EQ(story.ChangeSection(p.code, 0), 1);
    EXPECT_EQ(t.platform.takeNewStory(), p.text + kPrompt);
    EXPECT_EQ(app.currentSection, p.to);
  }
}

TEST(Story, ChangeSectionWithoutTheCurrentSectionDoesNothing) {
  TestGame t;
  t.g().story.addSection(1, "At the crossroads. ", {{{2, "go on"}}});
  // Section 7 was never added, so there are no paths to follow from it.
  t.g().app.currentSection = 7;
  t.platform.takeNewStory();
  EXPECT_EQ(t.g().story.ChangeSection(12, 0), 0);
  EXPECT_EQ(t.platform.takeNewStory(), "");
  EXPECT_EQ(t.g().app.currentSection, 7);
}

TEST(Story, DisplaySectionShowsEverySectionOfThatId) {
  TestGame t;
  t.g().story.addSection(2, "First telling. ", {});
  t.g().story.addSection(2, "Second telling. ", {});
  t.platform.takeNewStory();
  t.g().story.DisplaySection(2);
  // Both sections with id 2 are shown in the order added, each followed by the prompt; id 9 has
  // none, so nothing is written.
  EXPECT_EQ(t.platform.takeNewStory(), "First telling. " + kPrompt + "Second telling. " + kPrompt);
  t.g().story.DisplaySection(9);
  EXPECT_EQ(t.platform.takeNewStory(), "");
}

}  // namespace
}  // namespace mordavel
