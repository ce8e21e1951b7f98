#include "compose/attribute_menu.h"
#include "core/header.h"

#include <gtest/gtest.h>

namespace kavel {
namespace {

TEST(AttributeMenu, RowsKeysAndWhereEachIsOffered) {
  ASSERT_EQ(kAttributeMenu.size(), 11u);
  for (const auto& e : kAttributeMenu) EXPECT_EQ(e.label.size(), 15u) << e.label;
  EXPECT_EQ(kAttributeMenu[0].label, "Private      F1");
  EXPECT_EQ(kAttributeMenu[0].key, 187);
  EXPECT_EQ(kAttributeMenu[9].label, "Update Req. F10");
  EXPECT_EQ(kAttributeMenu[9].bit, 0x8000);
  EXPECT_EQ(kAttributeMenu[9].key, 196);
  EXPECT_EQ(kAttributeMenu[10].label, "      Ok       ");
  EXPECT_EQ(kAttributeMenu[10].key, 13);
  EXPECT_TRUE(attributeOffered(kAttributeMenu[0], kAreaLocal));
  EXPECT_FALSE(attributeOffered(kAttributeMenu[0], kAreaEcho));
  EXPECT_TRUE(attributeOffered(kAttributeMenu[2], kAreaEcho));
  EXPECT_TRUE(attributeOffered(kAttributeMenu[3], kAreaEcho));
  EXPECT_FALSE(attributeOffered(kAttributeMenu[3], kAreaLocal));
  EXPECT_FALSE(attributeOffered(kAttributeMenu[1], kAreaLocal));
  EXPECT_TRUE(attributeOffered(kAttributeMenu[10], kAreaEcho));
}

}  // namespace
}  // namespace kavel
