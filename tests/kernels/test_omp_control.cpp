/*
 * Checks that okmp_set_blocktime stores its argument as milliseconds in KMP_BLOCKTIME and that a
 * later call replaces it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernels/OmpControl.h"

TEST(OmpControl, BlockTimeReachesTheEnvironment) {
  okmp_set_blocktime(0);
  ASSERT_NE(std::getenv("KMP_BLOCKTIME"), nullptr);
  EXPECT_EQ(std::string(std::getenv("KMP_BLOCKTIME")), "0ms");
  okmp_set_blocktime(1);
  EXPECT_EQ(std::string(std::getenv("KMP_BLOCKTIME")), "1ms");
}
