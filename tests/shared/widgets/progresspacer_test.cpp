#include "shared/widgets/progresspacer.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace widgets;

namespace {

// A window with a panel at (10, 20) and in it a label at (5, 7) of 100 x 30.
class AreaInTest : public ::testing::Test {
 protected:
  AreaInTest() {
    panel->setGeometry(10, 20, 200, 100);
    label->setGeometry(5, 7, 100, 30);
  }
  QWidget window;
  QWidget* panel = new QWidget(&window);
  QWidget* label = new QWidget(panel);
};

TEST_F(AreaInTest, AWidgetsAreaLiesAtItsPlaceInTheWindow) {
  EXPECT_EQ(AreaIn(&window, label), QRect(15, 27, 100, 30));
  EXPECT_EQ(AreaIn(&window, panel), QRect(10, 20, 200, 100));
  EXPECT_EQ(AreaIn(panel, label), QRect(5, 7, 100, 30));
}

TEST_F(AreaInTest, APartIsTakenWithinTheWidgetOnly) {
  EXPECT_EQ(AreaIn(&window, label, QRect(50, 10, 20, 5)), QRect(65, 37, 20, 5));
  // A part reaching beyond the widget is cut at its edges.
  EXPECT_EQ(AreaIn(&window, label, QRect(90, 20, 40, 40)), QRect(105, 47, 10, 10));
}

}  // namespace
