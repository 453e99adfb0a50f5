#pragma once

// Shows the notices of the Qt-free helpers as message boxes: a warning box
// with OK for warnings, a plain message box for messages. The program installs
// it for the whole run.

#include "common/notices.h"

namespace norvik {

class TNoticeBoxes {
 public:
  TNoticeBoxes();
  TNoticeBoxes(const TNoticeBoxes&) = delete;
  TNoticeBoxes& operator=(const TNoticeBoxes&) = delete;

 private:
  TNoticeSinkScope scope_;
};

}  // namespace norvik
