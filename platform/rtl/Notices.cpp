#include "platform/rtl/Notices.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace kalvo {

namespace {
std::mutex GNoticeLock;
TNoticeHandler GNoticeHandler;
}  // namespace

void PostNotice(const std::string& Line) {
  TNoticeHandler handler;
  {
    std::lock_guard<std::mutex> guard(GNoticeLock);
    handler = GNoticeHandler;
  }
  // Called outside the lock, so that a handler may post or swap handlers itself.
  if (handler) {
    handler(Line);
  } else {
    std::fprintf(stderr, "%s\n", Line.c_str());
  }
}

TNoticeHandler SetNoticeHandler(TNoticeHandler Handler) {
  std::lock_guard<std::mutex> guard(GNoticeLock);
  return std::exchange(GNoticeHandler, std::move(Handler));
}

}  // namespace kalvo
