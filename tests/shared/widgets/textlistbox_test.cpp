#include "shared/widgets/textlistbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace widgets;

namespace {

using Lines = std::vector<std::string>;

TEST(TextListBoxTest, EntriesKeepTheBytesTheyWereAddedWith) {
  // Names that are not valid UTF-8 show as replacement characters, but come back whole.
  const std::string latin1 = "/home/u/caf\xE9";
  const std::string other = "/home/u/caf\xE8";
  TextListBox box;
  box.setSorted(true);
  box.setLines({"/home/u/Zebra", latin1, other, "/home/u/apfel"});
  ASSERT_EQ(box.count(), 4);
  EXPECT_EQ(box.item(2)->text(), QStringLiteral("/home/u/caf\uFFFD"));
  Lines lines = box.lines();
  EXPECT_EQ(lines, (Lines{"/home/u/apfel", latin1, other, "/home/u/Zebra"}));
  box.setSorted(false);
  box.setSorted(true);  // sorts again from the lines
  EXPECT_EQ(box.lines(), lines);
  EXPECT_EQ(box.lineAt(1), latin1);
  EXPECT_EQ(box.lineAt(7), "");
}

}  // namespace
