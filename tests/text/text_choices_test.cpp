// The choices as the terminal lists them, from the buttons the game makes,
// read back from the pipe the terminal writes to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "ui/text/text_platform.h"

namespace mordavel {
namespace {

// A terminal front end writing into a pipe, opened as the game opens its
// window.
class Listed : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(fds_, O_NONBLOCK), 0);
    platform_ = std::make_unique<TextPlatform>(fds_[1]);
    platform_->openWindow("Mordavel, v1.0", "Visit mordavel.example.org");
  }
  void TearDown() override {
    platform_.reset();
    close(fds_[0]);
    close(fds_[1]);
  }
  std::string written() {
    std::string out;
    char chunk[4096];
    for (ssize_t n; (n = read(fds_[0], chunk, sizeof chunk)) > 0;) out.append(chunk, n);
    return out;
  }

  TextPlatform& platform() { return *platform_; }

 private:
  int fds_[2] = {-1, -1};
  std::unique_ptr<TextPlatform> platform_;
};

TEST_F(Listed, TwoWerewolvesButtonsAreToldApartInTheListOnly) {
  // Rows as the game fills them: the ways out, then each creature's buttons.
  platform().addActionButton(101, 0, "Go North");
  platform().addActionButton(102, 1, "Examine Werewolf");
  platform().addActionButton(103, 2, "Fight the Werewolf");
  platform().addActionButton(104, 3, "Examine Werewolf");
  platform().addActionButton(105, 4, "Fight the Werewolf");
  platform().listChoices();
  EXPECT_EQ(written(),
            "Choices:\n"
            "1: Go North\n"
            "2: Examine Werewolf (1)\n"
            "3: Fight the Werewolf (1)\n"
            "4: Examine Werewolf (2)\n"
            "5: Fight the Werewolf (2)\n"
            "i inventory, c consume, s stats, h instructions, v web site, m map, q quit\n");

  // Once the first is dead, the second needs no number.
  platform().removeActionButton(102);
  platform().removeActionButton(103);
  platform().listChoices();
  EXPECT_EQ(written(),
            "Choices:\n"
            "1: Go North\n"
            "2: Examine Werewolf\n"
            "3: Fight the Werewolf\n"
            "i inventory, c consume, s stats, h instructions, v web site, m map, q quit\n");
}

TEST_F(Listed, ChoicesAreListedWhenTheyChangeAndAllOfThemOnRequest) {
  platform().addActionButton(101, 0, "Go East");
  platform().listChoices();
  EXPECT_EQ(written(), "Choices:\n1: Go East\ni inventory, c consume, s stats, h instructions, v web site, m map, q quit\n");
  platform().listChoices();
  EXPECT_EQ(written(), "") << "nothing changed";

  // A game over: the play buttons go, Restart Game comes.
  platform().removeActionButton(101);
  for (WidgetId gone : {widget::InventoryBtn, widget::ConsumeBtn, widget::StatsBtn})
    platform().setVisible(gone, false);
  platform().setVisible(widget::RestartGameBtn, true);
  platform().listChoices();
  EXPECT_EQ(written(), "Choices:\nr restart, h instructions, v web site, m map, q quit\n");
  platform().listAllChoices();
  EXPECT_EQ(written(),
            "Choices:\n"
            "r: Restart Game\n"
            "h: Get Instructions\n"
            "v: Visit mordavel.example.org\n");
}

}  // namespace
}  // namespace mordavel
