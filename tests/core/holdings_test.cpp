// What every entity holds, and the score it is worth at the end.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "support/recording_platform.h"

namespace mordavel {
namespace {

using testing::TestGame;

// (holder, type, quantity) of every line, in registry order.
std::vector<std::tuple<int, int, int>> linesOf(const TInventoryMgr& inventory) {
  std::vector<std::tuple<int, int, int>> out;
  for (const t_inventory& line : inventory.lines())
    out.emplace_back(line.EntityID, line.itemID, line.qty);
  return out;
}

int linesFor(const TInventoryMgr& inventory, int holder, int type) {
  int n = 0;
  for (const t_inventory& line : inventory.lines())
    if (line.EntityID == holder && line.itemID == type) ++n;
  return n;
}

// --- inventory ----------------------------------------------------------

TEST(Inventory, PlayerSetsOutWithTenFood) {
  // TestGame starts the first game, so holder 1 already holds 10 of type 8 before any test code
  // runs.
  TestGame t;
  auto& inv = t.g().inventory;
  EXPECT_EQ(inv.GetQtyByEntityIDAndItemID(1, 8), 10);
  // Draining the story first leaves the next takeNewStory holding only the listing.
  t.platform.takeNewStory();
  inv.ShowInventory(1);
  EXPECT_EQ(t.platform.takeNewStory(), "Items in Inventory for Player:\n  10 Food\n\n");
}

TEST(Inventory, ListingShowsNoNumberForOneOrNone) {
  TestGame t;
  auto& inv = t.g().inventory;
  inv.addInventory(1, 9, 1);   // Sword
  inv.addInventory(1, 10, 0);  // Axe, none of it
  inv.addInventory(1, 7, 120);
  inv.addInventory(1, 11, -2);  // Fur cloak, less than none
  // Quantities of one, zero and below zero are listed by name alone; only the 10 food and 120
  // treasure get a number in front.
  t.platform.takeNewStory();
  // Counting appends before the listing shows that the whole listing, heading and blank line
  // included, arrives in a single append.
  const int appends = t.platform.appendCalls;
  inv.ShowInventory(1);
  EXPECT_EQ(t.platform.takeNewStory(),
            "Items in Inventory for Player:\n"
            "  10 Food\n"
            "  Sword\n"
            "  Axe\n"
            "  120 Treasure\n"
            "  Fur cloak\n"
            "\n");
  EXPECT_EQ(t.platform.appendCalls, appends + 1);  // one text, one append
}

TEST(Inventory, ListingOfAHolderWithNothing) {
  TestGame t;
  t.platform.takeNewStory();
  // Holder 2 holds nothing at the start, so the listing gives one "Inventory is empty." line in
  // place of items.
  t.g().inventory.ShowInventory(2);
  EXPECT_EQ(t.platform.takeNewStory(),
            "Items in Inventory for Earth Dragon:\n  Inventory is empty.\n\n");
}

TEST(Inventory, ListingNamesAnUnknownTypeNone) {
  TestGame t;
  // Type 99 has no name, so the listing prints "none" after its quantity.
  t.g().inventory.addInventory(3, 99, 2);
  t.platform.takeNewStory();
  t.g().inventory.ShowInventory(3);
  EXPECT_EQ(t.platform.takeNewStory(), "Items in Inventory for small bottle:\n  2 none\n\n");
}

TEST(Inventory, AddingMergesIntoTheHoldersLine) {
  TestGame t;
  auto& inv = t.g().inventory;
  // NumInvItems counts the lines numbered so far; merging 5 into the existing food line must leave
  // it unchanged and the food line single.
  const int numbered = inv.NumInvItems;
  inv.addInventory(1, 8, 5);
  EXPECT_EQ(inv.GetQtyByEntityIDAndItemID(1, 8), 15);
  EXPECT_EQ(linesFor(inv, 1, 8), 1);
  EXPECT_EQ(inv.NumInvItems, numbered);

  // Another holder of the same type gets a line of its own, numbered next.
  inv.addInventory(2, 8, 3);
  EXPECT_EQ(inv.GetQtyByEntityIDAndItemID(2, 8), 3);
  EXPECT_EQ(inv.GetQtyByEntityIDAndItemID(1, 8), 15);
  EXPECT_EQ(inv.NumInvItems, numbered + 1);
  // The new line takes the incremented count as its id, so ids follow NumInvItems.
  EXPECT_EQ(inv.lines().back().id, numbered + 1);

  // Negative amounts are added like any other.
  inv.addInventory(1, 8, -4);
  // 15 plus -4 leaves 11 in the same line.
  EXPECT_EQ(inv.GetQtyByEntityIDAndItemID(1, 8), 11);
}

TEST(Inventory, ConsumingTheLastUnitRemovesTheLine) {
  TestGame t;
  auto& inv = t.g().inventory;
  inv.addInventory(1, 9, 2);
  // Consuming returns 1 when a unit was taken; from 2 the line stays, holding 1.
  EXPECT_EQ(inv.ConsumeItmByEntityIDandItemID(1, 9), 1);
  EXPECT_EQ(inv.GetQtyByEntityIDAndItemID(1, 9), 1);
  EXPECT_EQ(linesFor(inv, 1, 9), 1);
  EXPECT_EQ(inv.ConsumeItmByEntityIDandItemID(1, 9), 1);
  // Taking the last unit deletes the line rather than leaving it at zero, so the later listing
  // shows only the food.
  EXPECT_EQ(linesFor(inv, 1, 9), 0);
  EXPECT_EQ(inv.GetQtyByEntityIDAndItemID(1, 9), 0);
  // With no line left there is nothing to take, and the call returns 0.
  EXPECT_EQ(inv.ConsumeItmByEntityIDandItemID(1, 9), 0);
  t.platform.takeNewStory();
  inv.ShowInventory(1);
  EXPECT_EQ(t.platform.takeNewStory(), "Items in Inventory for Player:\n  10 Food\n\n");
}

TEST(Inventory, ConsumingFromAnEmptyLineLeavesIt) {
  TestGame t;
  auto& inv = t.g().inventory;
  inv.addInventory(1, 10, 0);
  inv.addInventory(2, 10, -1);
  // The snapshot covers every line, so any change, even to a line not consumed from, fails the
  // comparison.
  const auto before = linesOf(inv);
  // Lines at zero or below give 0 and stay in place, unlike a line whose last unit is consumed.
  EXPECT_EQ(inv.ConsumeItmByEntityIDandItemID(1, 10), 0);
  EXPECT_EQ(inv.ConsumeItmByEntityIDandItemID(2, 10), 0);
  EXPECT_EQ(inv.ConsumeItmByEntityIDandItemID(1, 7), 0);  // no line at all
  EXPECT_EQ(linesOf(inv), before);
}

TEST(Inventory, ResetLeavesOnlyThePlayersFood) {
  TestGame t;
  auto& inv = t.g().inventory;
  inv.addInventory(1, 9, 1);
  inv.addInventory(1, 8, 7);
  inv.addInventory(5, 7, 40);
  // Reset drops every line, including the player's added food, and recreates only the opening 10
  // food as line id 1 with the count back at 1.
  inv.Reset();
  const std::vector<std::tuple<int, int, int>> onlyFood = {{1, 8, 10}};
  EXPECT_EQ(linesOf(inv), onlyFood);
  EXPECT_EQ(inv.NumInvItems, 1);
  EXPECT_EQ(inv.lines().front().id, 1);
}

// --- score --------------------------------------------------------------

TEST(Score, EachKindOfThingCountsOnceWhateverTheQuantity) {
  TestGame t;
  auto& inv = t.g().inventory;
  // Sword, axe and cloak (9, 10, 11) score 65, 95 and 85 whatever the quantity, even zero;
  // treasure (7) scores 2 a unit and food (8) 1 a unit, so 120 treasure gives 240; type 6 and the
  // unnamed 99 score nothing.
  const struct {
    int type, qty, points;
  } cases[] = {
      {9, 1, 65},   {9, 3, 65},   {9, 0, 65},   {10, 1, 95},  {11, 1, 85},
      {6, 1, 0},    {7, 120, 240}, {7, 1, 2},   {8, 10, 10},  {8, 1, 1},
      {99, 1, 0},
  };
  // Each case gets a new holder from 50 up, so no earlier case's line adds to its score.
  int holder = 50;  // a fresh holder for every case
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " x" + std::to_string(c.qty));
    inv.addInventory(holder, c.type, c.qty);
    EXPECT_EQ(inv.CalcScorePoints(holder), c.points);
    ++holder;
  }
}

TEST(Score, FoodGoldSwordAndCloakMakeFourHundred) {
  TestGame t;
  auto& inv = t.g().inventory;
  inv.addInventory(1, 7, 120);
  inv.addInventory(1, 9, 1);
  inv.addInventory(1, 11, 1);
  inv.addInventory(4, 7, 500);  // someone else's gold does not count
  // 10 food + 240 treasure + 65 sword + 85 cloak makes 400 for holder 1.
  EXPECT_EQ(inv.CalcScorePoints(1), 400);
  EXPECT_EQ(inv.CalcScorePoints(2), 0);
}

TEST(Score, TwoKillsFoodGoldSwordAndAxeMakeFourHundredSeventy) {
  TestGame t;
  auto& inv = t.g().inventory;
  auto& players = t.g().players;
  inv.addInventory(1, 7, 120);
  inv.addInventory(1, 9, 1);
  inv.addInventory(1, 10, 1);
  // AddFrag returns 1 when the id names a player record.
  EXPECT_EQ(players.AddFrag(1, 1), 1);
  EXPECT_EQ(players.AddFrag(1, 1), 1);
  // Kills and holdings count only once CalcScores runs.
  EXPECT_EQ(players.GetScore(1), 0);
  players.CalcScores();
  // Holdings give 10 + 240 + 65 + 95 = 410, and 30 for each of the two kills brings it to 470.
  EXPECT_EQ(players.GetScore(1), 470);
  EXPECT_EQ(players.GetScore(2), 0);  // the dragon holds nothing
}

TEST(Score, ComputerScoresThirtyPerKillAndNothingForHoldings) {
  TestGame t;
  auto& players = t.g().players;
  EXPECT_EQ(players.AddFrag(2, 1), 1);
  players.CalcScores();
  EXPECT_EQ(players.GetScore(2), 30);
  // CalcScores scores every player, so the player gets its food's 10 though it killed nothing.
  EXPECT_EQ(players.GetScore(1), 10);  // the player's ten food
}

TEST(Score, CalculatingTwiceAddsAgain) {
  TestGame t;
  auto& inv = t.g().inventory;
  auto& players = t.g().players;
  inv.addInventory(1, 7, 120);
  inv.addInventory(1, 9, 1);
  inv.addInventory(1, 10, 1);
  players.AddFrag(1, 2);
  players.CalcScores();
  players.CalcScores();
  // CalcScores adds to the stored score instead of replacing it, so two runs give 2 × 470.
  EXPECT_EQ(players.GetScore(1), 940);
}

TEST(Players, UnknownIdsMatchNothing) {
  TestGame t;
  auto& players = t.g().players;
  // Before CalcScores every score is 0, and id 3 matches no record.
  EXPECT_EQ(players.GetScore(1), 0);
  EXPECT_EQ(players.GetScore(2), 0);
  EXPECT_EQ(players.GetScore(3), 0);
  // AddFrag and AddScore return 0 for an id with no record (3 or 0) and change no record, as the
  // loop below checks.
  EXPECT_EQ(players.AddFrag(3, 1), 0);
  EXPECT_EQ(players.AddFrag(0, 1), 0);
  EXPECT_EQ(players.AddScore(3, 5), 0);
  for (const TPlayer& p : players.players()) {
    EXPECT_EQ(p.nFrags, 0);
    EXPECT_EQ(p.score, 0);
  }
  // AddScore adds straight into the score, with no CalcScores needed to see it.
  EXPECT_EQ(players.AddScore(1, 5), 1);
  EXPECT_EQ(players.GetScore(1), 5);
}

TEST(Players, ResetLeavesTheTwoRecordsAfresh) {
  TestGame t;
  auto& players = t.g().players;
  players.AddFrag(1, 3);
  players.AddFrag(2, 1);
  // A third record is added so that Reset is seen to drop records, not only to zero them.
  players.AddPlayer(0, "Stranger", 3);
  players.CalcScores();
  // Reset rebuilds exactly the two default records with kills and scores at zero and NumPlayers at
  // 2, whatever was added or scored before.
  players.Reset();
  ASSERT_EQ(players.players().size(), 2u);
  const struct {
    int id;
    const char* name;
    int team;
  } want[] = {{1, "Player", 1}, {2, "Computer", 2}};
  for (std::size_t i = 0; i < 2; ++i) {
    const TPlayer& p = players.players()[i];
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(p.id, want[i].id);
    EXPECT_EQ(p.name, want[i].name);
    EXPECT_EQ(p.teamID, want[i].team);
    EXPECT_EQ(p.nFrags, 0);
    EXPECT_EQ(p.score, 0);
  }
  EXPECT_EQ(players.NumPlayers, 2);
}

}  // namespace
}  // namespace mordavel
