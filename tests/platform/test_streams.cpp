#include <gtest/gtest.h>

#include "platform/rtl/Classes.h"

namespace kalvo {

TEST(MemoryStream, WriteSeekReadAndShortRead) {
  TMemoryStream s;
  const char text[] = "abcdef";
  s.WriteBuffer(text, 6);
  EXPECT_EQ(s.Size(), 6);
  s.SetPosition(2);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 4);  // only what is left
  EXPECT_STREQ(buf, "cdef");
  s.SetPosition(5);
  EXPECT_THROW(s.ReadBuffer(buf, 2), EReadError);
}

}  // namespace kalvo
