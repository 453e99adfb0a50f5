/*
 * Construction hands scope_ a callback that picks the box by kind; any kind but Warning gets
 * ShowMessage.
 */
#include "common/forms/notice_boxes.h"

#include "platform/ui/message_service.h"

namespace norvik {

TNoticeBoxes::TNoticeBoxes()
    : scope_([](TNoticeKind Kind, const std::string& Text) {
        if (Kind == TNoticeKind::Warning) {
          MessageDlg(Text, mtWarning, {mbOK}, 0);
        } else {
          ShowMessage(Text);
        }
      }) {}

}  // namespace norvik
