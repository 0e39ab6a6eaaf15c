// The castle's scripted events: the table, first-entry narrations, the
// chances that come back on every entry, the spider and the ghost, and
// activation by id.
#include <gtest/gtest.h>

#include "castle/trigger_mgr.h"
#include "support/play.h"

namespace mordavel::testing {
namespace {

// Scans the table in order and returns the first match. Ids repeat across categories (see the
// chain tests), so category narrows the search and 0 means any. A miss records a failure but
// returns nullptr, letting the caller go on.
const TTrigger* firstTrigger(TestGame& t, std::uint16_t id, std::uint16_t category = 0) {
  for (const TTrigger& tr : t.g().triggers.triggers())
    if (tr.id == id && (category == 0 || tr.category == category)) return &tr;
  ADD_FAILURE() << "no trigger " << id;
  return nullptr;
}

// A missing trigger yields an empty string, so the story comparison fails instead of crashing.
std::string storyTextOf(TestGame& t, std::uint16_t id) {
  const TTrigger* tr = firstTrigger(t, id);
  return tr ? tr->StoryText : std::string();
}

// A missing trigger counts as not enabled.
bool isEnabled(TestGame& t, std::uint16_t id, std::uint16_t category = 0) {
  const TTrigger* tr = firstTrigger(t, id, category);
  return tr != nullptr && tr->isEnabled == 1;
}

const std::string kSacks =
    "  There is a sack of flour here.   There is a sack of potatoes here. \n\n";
const std::string kBottle = "  There is a small bottle here. \n\n";
const std::string kDragonAttacksAndBothMiss =
    "  The Earth Dragon attacks you. *** FIGHTING ***\n\n"
    "The Earth Dragon missed.\n\nThe Player missed.\n\n";
// Dragon's attack roll, player's defence roll, player's attack roll,
// dragon's defence roll: both blows miss.
const std::vector<int> kBothMiss = {3, 18, 3, 18};

// Pins the whole built-in table: order, every field, and which rows carry narration text.
TEST(Triggers, TableHoldsTheSeventeenCastleTriggersInOrder) {
  struct Row {
    std::uint16_t id, room, category;
    std::int32_t target, value;
    std::uint8_t persistent, entry;
  };
  // Columns: id, room, category, target, value, persistent, entry. Trigger 3 sits in the dragon's
  // room with target 2, the dragon's entity id, and only trigger 4 fires on something other than
  // entering a room.
  const Row expected[] = {
      {1, 8, 1, 0, 0, 0, 1},      {2, 17, 1, 0, 0, 0, 1},     {3, 17, 11, 2, 1, 0, 1},
      {4, 14, 1, 0, 0, 0, 0},     {5, 4, 12, 4, 1, 1, 1},     {6, 4, 13, 8, 20, 1, 1},
      {7, 2, 12, 4, 1, 1, 1},     {8, 2, 13, 8, 50, 1, 1},    {9, 3, 13, 8, 50, 1, 1},
      {10, 12, 13, 8, 50, 1, 1},  {11, 15, 13, 8, 50, 1, 1},  {12, 14, 13, 8, 50, 1, 1},
      {13, 19, 14, 2, 0, 0, 1},   {14, 13, 14, 1, 0, 0, 1},   {15, 10, 13, 8, 100, 1, 1},
      {16, 8, 12, 4, 1, 1, 1},    {17, 7, 13, 8, 25, 1, 1},
  };
  TestGame t;
  const auto& table = t.g().triggers.triggers();
  ASSERT_EQ(table.size(), std::size(expected));
  for (std::size_t i = 0; i < table.size(); ++i) {
    const TTrigger& got = table[i];
    const Row& want = expected[i];
    SCOPED_TRACE("trigger " + std::to_string(want.id));
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.roomNum, want.room);
    EXPECT_EQ(got.category, want.category);
    EXPECT_EQ(got.target, want.target);
    EXPECT_EQ(got.targetValue, want.value);
    // Every row starts enabled; later tests show which rows get used up.
    EXPECT_EQ(got.isEnabled, 1);
    EXPECT_EQ(got.isPersistent, want.persistent);
    EXPECT_EQ(got.isEntryTrigger, want.entry);
    // Only trigger 4's text is pinned exactly. The two room narrations are checked only for shape:
    // a two-space indent, a non-blank third character, and a closing newline.
    if (want.id == 4) {
      EXPECT_EQ(got.StoryText, "  You take your chances and decide to drink the liquid. \n");
    } else if (want.id == 1 || want.id == 2) {
      // The two narrations are paragraphs of their own.
      ASSERT_GT(got.StoryText.size(), 3u);
      EXPECT_EQ(got.StoryText.substr(0, 2), "  ");
      EXPECT_NE(got.StoryText[2], ' ');
      EXPECT_EQ(got.StoryText.back(), '\n');
    } else {
      EXPECT_EQ(got.StoryText, "");
    }
  }
}

TEST(Triggers, DragonLeapsOutAndWakesOnlyOnTheFirstEntry) {
  TestGame t;
  placePlayer(t, 14);
  t.platform.takeNewStory();

  // Narration, then the alert, both before the room: the dragon is listed
  // alerted and attacks as the room is shown.
  play(t, "Go East", kBothMiss);
  // Order: echo, narration, room description, the dragon listed as alerted, then the fight driven
  // by kBothMiss.
  EXPECT_EQ(t.platform.takeNewStory(),
            "You decide to go east.\n\n" + storyTextOf(t, 2) + roomDesc(t, 17) +
                "  There is a Earth Dragon here. The Earth Dragon is alerted to your presence.\n\n" +
                kDragonAttacksAndBothMiss + kPrompt);
  EXPECT_EQ(t.g().entities.GetEntityPtr(2)->isAlerted, 1);
  // Triggers 2 and 3 are not persistent, so the first entry uses both up.
  EXPECT_FALSE(isEnabled(t, 2));
  EXPECT_FALSE(isEnabled(t, 3));

  // Calmed down, the dragon stays calm on the way back in: no narration,
  // no alert, no attack.
  t.g().entities.setAlertness(2, 0);
  // Room 14's trigger 12 fires below 50, so a draw of 50 misses.
  play(t, "Go West", {50});  // the Master Chamber's monster chance misses
  t.platform.takeNewStory();
  // No draws are scripted; room 17 has no chance triggers.
  play(t, "Go East");
  EXPECT_EQ(t.platform.takeNewStory(),
            "You decide to go east.\n\n" + roomDesc(t, 17) +
                "  There is a Earth Dragon here. The Earth Dragon is not alerted to your "
                "presence.\n\n" +
                kPrompt);
  EXPECT_EQ(t.g().entities.GetEntityPtr(2)->isAlerted, 0);
}

TEST(Triggers, BrokenLiftIsToldOnlyOnTheFirstEntryButTreasureMayComeEveryTime) {
  TestGame t;
  placePlayer(t, 9);
  t.platform.takeNewStory();

  // Room 8's treasure chance, trigger 16, fires only below 33, so a draw of 33 brings nothing.
  play(t, "Go Down", {33});  // 33 brings no treasure
  EXPECT_EQ(t.platform.takeNewStory(),
            "Going down.\n\n" + storyTextOf(t, 1) + roomDesc(t, 8) + kSacks + kPrompt);

  // The kitchen's trigger 17 fires below its value of 25.
  play(t, "Go North", {25});  // the kitchen's chance misses on 25
  EXPECT_EQ(t.platform.takeNewStory(), "You proceed north.\n\n" + roomDesc(t, 7) +
                                           "  There is a Food on the table. \n\n" + kPrompt);

  // Back from the kitchen: no narration, but 32 brings treasure (lowest
  // band, 3 x 10 gold pieces, the one treasure type).
  play(t, "Go South", {32, 1, 3, 1});
  // The treasure from the second visit stays in the room, listed after the sacks.
  const std::string withTreasure =
      "  There is a sack of flour here.   There is a sack of potatoes here.   There is a "
      "Treasure on the Floor. \n\n";
  // Draws 1, 3, 1 after the 32 give three lots of 10, so the treasure is worth 30.
  EXPECT_EQ(t.platform.takeNewStory(), "You go south.\n\nTreasure appears worth 30 gold pieces!\n\n" +
                                           roomDesc(t, 8) + withTreasure + kPrompt);

  play(t, "Go South", {100});  // no monster on 100 in the Rear Vestibule
  t.platform.takeNewStory();
  // Draw 33 brings no new treasure; the one listed is the treasure left from before, and trigger
  // 1's narration stays used up.
  play(t, "Go North", {33});
  EXPECT_EQ(t.platform.takeNewStory(),
            "You proceed north.\n\n" + roomDesc(t, 8) + withTreasure + kPrompt);
}

// Each case checks both sides of a cut. For the monster chances the cut equals the row's value (6
// fires at 19 but not at 20). For the treasure chances 5, 7 and 16 the cut is 33, even though
// their value is 1.
TEST(Triggers, ChancesFireOnlyBelowTheirThresholds) {
  struct Case {
    std::uint16_t id;
    int draw;
    bool fires;
  };
  const Case cases[] = {
      {6, 19, true},   {6, 20, false},  {17, 24, true},  {17, 25, false},
      {5, 32, true},   {5, 33, false},  {7, 32, true},   {7, 33, false},
      {16, 32, true},  {16, 33, false}, {8, 49, true},   {8, 50, false},
      {9, 49, true},   {9, 50, false},  {10, 49, true},  {10, 50, false},
      {11, 49, true},  {11, 50, false}, {12, 49, true},  {12, 50, false},
      {15, 99, true},  {15, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("trigger " + std::to_string(c.id) + " drawing " + std::to_string(c.draw));
    // A fresh game per case ensures that anything the chance creates takes id 10, the id checked
    // below.
    TestGame t;
    const TTrigger* tr = firstTrigger(t, c.id);
    ASSERT_NE(tr, nullptr);
    const bool treasure = tr->category == trigger::TreasureChance;
    placePlayer(t, tr->roomNum);
    t.platform.takeNewStory();

    t.chance.then({c.draw});
    std::string appears;
    if (c.fires && treasure) {
      t.chance.then({1, 1, 1});  // lowest band, 1 x 10 gold pieces
      appears = "Treasure appears worth 10 gold pieces!\n\n";
    } else if (c.fires) {
      // The 1 picks the werewolf; 3 and 18 are its roll to notice, which fails.
      t.chance.then({1, 3, 18});  // a werewolf that does not notice the player
      appears = "A Ferocious werewolf appears!\n\n";
    }
    t.g().triggers.Activate(c.id);
    // An empty script shows a miss draws exactly once, and a hit uses up its follow-up draws as
    // well.
    EXPECT_TRUE(t.chance.script.empty());
    EXPECT_EQ(t.platform.takeNewStory(), appears);
    EXPECT_EQ(t.g().entities.GetEntityPtr(10) != nullptr, c.fires);
    // These chances are persistent, so firing leaves them enabled.
    EXPECT_TRUE(isEnabled(t, c.id));
  }
}

// Room 4 holds treasure chance 5 and monster chance 6; they are drawn in table order.
TEST(Triggers, MeetingRoomChancesComeBackOnEveryEntryInTableOrder) {
  TestGame t;
  placePlayer(t, 5);
  // 33 misses the treasure chance and 20 misses the monster chance, whose cut is 20.
  play(t, "Go North", {33, 20});  // neither treasure nor monster
  // Room 5 has no chance triggers, so no draws are needed on the way back.
  play(t, "Go South");
  t.platform.takeNewStory();

  // Treasure (2 x 10) first, then a fleshgorger that does not notice the player.
  play(t, "Go North", {32, 1, 2, 1, 19, 2, 2, 18});
  // 32 hits the treasure chance and 1, 2, 1 make it 2 x 10 = 20; then 19 hits the monster chance
  // and 2, 2, 18 bring the fleshgorger.
  EXPECT_EQ(t.platform.takeNewStory(),
            "You proceed north.\n\nTreasure appears worth 20 gold pieces!\n\n"
            "A Fanatical fleshgorger appears!\n\n" +
                roomDesc(t, 4) +
                "  There is a Fur cloak on the ground.   There is a Treasure on the Floor. "
                "  There is a Fanatical fleshgorger here. The Fanatical fleshgorger is not "
                "alerted to your presence.\n\n" +
                kPrompt);
}

TEST(Triggers, SpiderAndGhostHurtOnceAndNameTheNewWoundLevel) {
  struct Case {
    const char* who;
    std::uint16_t from;
    const char* in;
    const char* out;
    std::uint16_t room;
    std::string echo;
    int hp;
    std::string level;
  };
  // The spider waits on the way from room 16 east into 19, the ghost on the way from 5 down into
  // 13. The named level is the one after the hit: 6 becomes 5, "stunned"; 4 becomes 3, "severely
  // wounded"; 5 becomes 4, "wounded".
  const Case cases[] = {
      {"spider", 16, "Go East", "Go West", 19, "You decide to go east.\n\n", 6, "stunned"},
      {"spider", 16, "Go East", "Go West", 19, "You decide to go east.\n\n", 4,
       "severely wounded"},
      {"ghost", 5, "Go Down", "Go Up", 13, "Going down.\n\n", 6, "stunned"},
      {"ghost", 5, "Go Down", "Go Up", 13, "Going down.\n\n", 5, "wounded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.who) + " at wound level " + std::to_string(c.hp));
    TestGame t;
    placePlayer(t, c.from);
    t.g().entities.GetEntityPtr(1)->hp = c.hp;
    t.platform.takeNewStory();

    play(t, c.in);
    const std::string story = t.platform.takeNewStory();
    const std::string after = roomDesc(t, c.room) + "\n" + kPrompt;
    // The message is cut out from between the move's echo and the room text, so it must be
    // strictly longer than both.
    ASSERT_GT(story.size(), c.echo.size() + after.size());
    EXPECT_EQ(story.substr(0, c.echo.size()), c.echo);
    EXPECT_EQ(story.substr(story.size() - after.size()), after);
    const std::string message =
        story.substr(c.echo.size(), story.size() - c.echo.size() - after.size());
    const std::string ending = "You are " + c.level + ".\n";
    if (std::string(c.who) == "spider") {
      EXPECT_EQ(message, " As you enter the room, you are bitten by a spider. " + ending);
    } else {
      // Only the ghost's first sentence and the closing wound level are fixed; whatever lies
      // between is left open.
      const std::string opening = " The ghost of the guard has awoken!";
      ASSERT_GT(message.size(), opening.size() + ending.size());
      EXPECT_EQ(message.substr(0, opening.size()), opening);
      EXPECT_EQ(message.substr(message.size() - ending.size()), ending);
    }
    // Each hit costs exactly one level.
    EXPECT_EQ(t.g().entities.GetHPByID(1), c.hp - 1);

    // Out and back in: nothing happens the second time.
    play(t, c.out);
    t.platform.takeNewStory();
    play(t, c.in);
    // Used up: the second entry shows just the echo and the room.
    EXPECT_EQ(t.platform.takeNewStory(), c.echo + after);
    EXPECT_EQ(t.g().entities.GetHPByID(1), c.hp - 1);
  }
}

TEST(Triggers, DisableUsesUpOnlyTriggersThatAreNotPersistent) {
  TestGame t;
  auto& triggers = t.g().triggers;
  // Trigger 6 is persistent, so Disable leaves it enabled; trigger 2 is not, so it is used up.
  // Trigger 3 is never touched.
  triggers.Disable(6);
  triggers.Disable(2);
  EXPECT_TRUE(isEnabled(t, 6));
  EXPECT_FALSE(isEnabled(t, 2));
  EXPECT_TRUE(isEnabled(t, 3));

  // The persistent chance still draws.
  t.chance.then({20});
  // Draw 20 misses trigger 6's cut of 20, so no monster appears, yet the draw is still taken.
  triggers.Activate(6);
  EXPECT_TRUE(t.chance.script.empty());

  // No dragon narration for the rest of the game; its alert still comes.
  placePlayer(t, 14);
  t.platform.takeNewStory();
  play(t, "Go East", kBothMiss);
  EXPECT_EQ(t.platform.takeNewStory(),
            "You decide to go east.\n\n" + roomDesc(t, 17) +
                "  There is a Earth Dragon here. The Earth Dragon is alerted to your presence.\n\n" +
                kDragonAttacksAndBothMiss + kPrompt);
}

TEST(Triggers, DrinkNarrationIsToldEachTimeItIsActivated) {
  TestGame t;
  t.platform.takeNewStory();
  // Activating this non-persistent narration by id twice tells it twice and leaves it enabled.
  t.g().triggers.Activate(4);
  t.g().triggers.Activate(4);
  EXPECT_EQ(t.platform.takeNewStory(),
            "  You take your chances and decide to drink the liquid. \n"
            "  You take your chances and decide to drink the liquid. \n");
  EXPECT_TRUE(isEnabled(t, 4));
}

TEST(Triggers, UnknownOrUsedUpTriggerAppendsNothing) {
  TestGame t;
  t.g().triggers.Disable(2);
  const std::string before = t.platform.story;
  const int appends = t.platform.appendCalls;
  // Ids 0 and 18 and up are not in the table, and trigger 2 was disabled above. None of them may
  // append text or draw.
  for (std::uint16_t id : {0, 18, 99, 65535, 2}) {
    SCOPED_TRACE("trigger " + std::to_string(id));
    t.g().triggers.Activate(id);
    EXPECT_EQ(t.platform.story, before);
    EXPECT_EQ(t.platform.appendCalls, appends);
    EXPECT_TRUE(t.chance.requests.empty());
  }
}

TEST(Triggers, RestartArmsTheSpiderAgain) {
  const std::string bite = " As you enter the room, you are bitten by a spider. You are stunned.\n";
  TestGame t;
  placePlayer(t, 16);
  t.platform.takeNewStory();
  play(t, "Go East");
  EXPECT_EQ(t.platform.takeNewStory(),
            "You decide to go east.\n\n" + bite + roomDesc(t, 19) + "\n" + kPrompt);
  EXPECT_FALSE(isEnabled(t, 13));

  // Restart re-enables trigger 13, which the first bite used up.
  t.g().app.Restart();
  EXPECT_TRUE(isEnabled(t, 13));
  placePlayer(t, 16);
  t.platform.takeNewStory();
  play(t, "Go East");
  EXPECT_EQ(t.platform.takeNewStory(),
            "You decide to go east.\n\n" + bite + roomDesc(t, 19) + "\n" + kPrompt);
}

TEST(Triggers, BiteAtTheLastWoundLevelKillsAtTheNextEvent) {
  TestGame t;
  placePlayer(t, 16);
  // At hp 1 the bite drops the player to 0, named "dead".
  t.g().entities.GetEntityPtr(1)->hp = 1;
  t.platform.takeNewStory();

  // Level 0: survival leaves it alone, and no draw is made.
  play(t, "Go East");
  EXPECT_EQ(t.platform.takeNewStory(),
            "You decide to go east.\n\n As you enter the room, you are bitten by a spider. You "
            "are dead.\n" +
                roomDesc(t, 19) + "\n" + kPrompt);
  // The bite only marks the player; the entity is still there until the next event.
  ASSERT_NE(t.g().entities.GetEntityPtr(1), nullptr);
  EXPECT_EQ(t.g().entities.GetEntityPtr(1)->hp, 0);
  EXPECT_EQ(t.g().entities.GetEntityPtr(1)->isDead, 1);

  // The tick removes the marked player and ends the game in the same event.
  t.platform.tick();
  EXPECT_EQ(t.platform.takeNewStory(), deathText(10));  // the ten units of food
  EXPECT_EQ(t.g().entities.GetEntityPtr(1), nullptr);
  EXPECT_TRUE(t.platform.labels().empty());
  EXPECT_TRUE(t.platform.isVisible(widget::RestartGameBtn));
}

TEST(Triggers, ChainThatLoopsBackStopsAndTellsEachNarrationOnce) {
  TestGame t;
  auto& triggers = t.g().triggers;
  // id, room, category, target, value, enabled, persistent, entry, narration.
  triggers.addTrigger(100, 0, trigger::Chain, 101, 0, 1, 1, 0, "");
  // Activating 100 follows its chain to 101. 101's chain back to 100 meets a persistent chain
  // already being walked and stops, so 101 goes on to 102, which tells the door; only then is
  // 100's own narration told. Activating 101 gives the mirror order.
  triggers.addTrigger(100, 0, trigger::Narration, 0, 0, 1, 0, 0, "  The corridor turns.\n");
  triggers.addTrigger(101, 0, trigger::Chain, 100, 0, 1, 1, 0, "");
  triggers.addTrigger(101, 0, trigger::Chain, 102, 0, 1, 1, 0, "");
  triggers.addTrigger(102, 0, trigger::Narration, 0, 0, 1, 0, 0, "  At last, a door.\n");
  t.platform.takeNewStory();

  triggers.Activate(100);
  EXPECT_EQ(t.platform.takeNewStory(), "  At last, a door.\n  The corridor turns.\n");
  triggers.Activate(101);
  EXPECT_EQ(t.platform.takeNewStory(), "  The corridor turns.\n  At last, a door.\n");
  // Persistent chains are never used up.
  triggers.Activate(100);
  EXPECT_EQ(t.platform.takeNewStory(), "  At last, a door.\n  The corridor turns.\n");
}

TEST(Triggers, ChainThatIsNotPersistentUsesItselfUp) {
  TestGame t;
  auto& triggers = t.g().triggers;
  // Neither chain is persistent, so each chain disables itself when it runs.
  triggers.addTrigger(110, 0, trigger::Chain, 111, 0, 1, 0, 0, "");
  triggers.addTrigger(111, 0, trigger::Chain, 110, 0, 1, 0, 0, "");
  triggers.addTrigger(111, 0, trigger::Narration, 0, 0, 1, 0, 0, "  Round and round.\n");
  t.platform.takeNewStory();

  // 110's chain uses itself up and leads to 111. 111's chain uses itself up and leads back to 110,
  // whose only trigger is now disabled. 111's narration is then told once.
  triggers.Activate(110);
  EXPECT_EQ(t.platform.takeNewStory(), "  Round and round.\n");
  EXPECT_FALSE(isEnabled(t, 110, trigger::Chain));
  EXPECT_FALSE(isEnabled(t, 111, trigger::Chain));
  // Narrations are not used up by being activated; only the chain rows are disabled.
  EXPECT_TRUE(isEnabled(t, 111, trigger::Narration));

  // Both chains are spent, so 110 now does nothing. Activating 111 directly still reaches its
  // enabled narration.
  triggers.Activate(110);
  EXPECT_EQ(t.platform.takeNewStory(), "");
  triggers.Activate(111);
  EXPECT_EQ(t.platform.takeNewStory(), "  Round and round.\n");
}

TEST(Triggers, LoopsOfChainsWalkAsTheirRulesSayAndStopOnlyAtAPersistentOne) {
  struct Made {
    std::uint16_t id, category;
    std::int32_t target;
    std::uint8_t persistent;
    const char* narration;
  };
  // told is the whole story produced by a single Activate on the first trigger's id.
  struct Case {
    const char* name;
    std::vector<Made> triggers;
    std::string told;  // by activating the first of them
  };
  const Case cases[] = {
      // Each chain uses itself up before following on, so the walk ends by
      // itself and reaches the narration twice: once inside, once after.
      {"two chains that are not persistent",
       {{120, trigger::Chain, 121, 0, ""},
        {120, trigger::Narration, 0, 0, "  Echo.\n"},
        {121, trigger::Chain, 120, 0, ""}},
       "  Echo.\n  Echo.\n"},
      {"a chain back to itself",
       {{130, trigger::Chain, 130, 0, ""}, {130, trigger::Narration, 0, 0, "  Again.\n"}},
       "  Again.\n  Again.\n"},
      // A persistent chain would lead back to itself for ever: it stops there.
      {"a loop through a persistent chain",
       {{140, trigger::Chain, 141, 1, ""},
        {140, trigger::Narration, 0, 0, "  Once.\n"},
        {141, trigger::Chain, 140, 0, ""}},
       "  Once.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame t;
    auto& triggers = t.g().triggers;
    for (const Made& m : c.triggers)
      triggers.addTrigger(m.id, 0, m.category, m.target, 0, 1, m.persistent, 0, m.narration);
    t.platform.takeNewStory();
    // Starting from the front trigger's id drives the walk each case's comment traces. In the
    // persistent loop, coming back to 140 through 141 tells nothing, so only the outer "Once."
    // appears.
    triggers.Activate(c.triggers.front().id);
    EXPECT_EQ(t.platform.takeNewStory(), c.told);
  }
}

}  // namespace
}  // namespace mordavel::testing
