#pragma once

// Records the notices the helpers show, for the lifetime of the object.

#include <string>
#include <vector>

#include "common/notices.h"

namespace norvik::test {

class NoticeRecorder {
 public:
  NoticeRecorder()
      : scope_([this](TNoticeKind kind, const std::string& text) {
          kinds.push_back(kind);
          texts.push_back(text);
        }) {}

  std::vector<TNoticeKind> kinds;
  std::vector<std::string> texts;

 private:
  TNoticeSinkScope scope_;
};

}  // namespace norvik::test
