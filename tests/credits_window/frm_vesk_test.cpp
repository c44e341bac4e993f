#include "credits_window/frm_vesk.h"

#include <gtest/gtest.h>

#include "platform/offscreen_driver.h"
#include "support.h"

namespace {

using namespace std::chrono_literals;

struct Credits {
  explicit Credits(const std::string& bytes) { folder.WriteCredits(bytes); }
  testing_support::ScratchFolder folder;
  platform::OffscreenDriver driver;
  frmVesk* form = nullptr;
  platform::EventLoop loop{driver, [this] {
                             auto made = std::make_unique<frmVesk>(folder.Path());
                             form = made.get();
                             return made;
                           }};
};

TEST(frmVesk, OpensAtItsFixedSizeWithTheCanvasHidden) {
  Credits run("3\nAda\nBen\nCy\n");
  ASSERT_TRUE(run.loop.Start());
  EXPECT_EQ(run.driver.FrameWidth(), 452);
  EXPECT_EQ(run.driver.FrameHeight(), 276);
  EXPECT_FALSE(run.form->P1.Visible());
  EXPECT_EQ(run.form->PicTop, 270);
  EXPECT_EQ(run.form->PicLeft, 0);
  EXPECT_EQ(run.form->PicWidth, 433);
  EXPECT_TRUE(run.form->Timer1.Enabled());
  EXPECT_EQ(run.form->Timer1.Interval(), 10);
}

}  // namespace
