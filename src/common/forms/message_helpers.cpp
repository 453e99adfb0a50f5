/*
 * Small helpers that forms call for message boxes, key handling, combo completion and help. The
 * key handlers take the key by reference and set it to 0 once they have used or refused it; a key
 * left unchanged goes on to the control. Which controls keep Enter or the arrows is decided by
 * their run-time type.
 */
#include "common/forms/message_helpers.h"

#include <QFileInfo>

#include "common/forms/dictionary.h"
#include "common/forms/system_helpers.h"
#include "platform/data/data_link.h"
#include "platform/data/dataset.h"
#include "platform/ui/application.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/std_controls.h"

namespace norvik {

namespace {

// Controls that use Enter themselves.
bool KeepsEnter(const TControl* control) {
  return dynamic_cast<const TDBGrid*>(control) != nullptr ||
         dynamic_cast<const TDBMemo*>(control) != nullptr;
}

// Controls that use the arrow keys themselves.
bool KeepsArrows(const TControl* control) {
  // Whatever keeps Enter keeps the arrows too, so a type added to KeepsEnter also changes
  // upArrowAsTab.
  return KeepsEnter(control) || dynamic_cast<const TDBComboBox*>(control) != nullptr ||
         dynamic_cast<const TDBLookupComboBox*>(control) != nullptr;
}

}  // namespace

bool ufConfirm(const std::string& Message) {
  return MessageDlg(Message, mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
}

TModalResult ufInform(const std::string& Message) {
  return MessageDlg(Message, mtInformation, {mbOK}, 0);
}

// Needs a source with a dataset attached, since both are used without a test.
bool ufNoData(TDataSource* DataSource) {
  if (DataSource->DataSet()->RecordCount() > 0) return false;
  ufInform(ufTranslateText("There is no data  to display"));
  return true;
}

void upEnterAsTab(TForm* Form, char& Key) {
  if (Key != '\r') return;
  TControl* active = Form->ActiveControl();
  if (KeepsEnter(active)) return;
  Key = 0;
  Form->SelectNext(active, true, true);
}

void upArrowAsTab(TForm* Form, Word& Key) {
  if (Key != VK_UP && Key != VK_DOWN) return;
  TControl* active = Form->ActiveControl();
  if (KeepsArrows(active)) return;
  // Key must still hold its value here, as it gives the direction; it is cleared only afterwards.
  Form->SelectNext(active, Key == VK_DOWN, true);
  Key = 0;
}

void upNumericKeyPress(char& Key) {
  // Where char is signed, bytes above 127 are negative and would pass as control characters
  // without this cast.
  const auto code = static_cast<unsigned char>(Key);
  if (code < ' ' || (Key >= '0' && Key <= '9') || Key == '+' || Key == '-' || Key == '.') return;
  upBeep();
  Key = 0;
}

void upComboAutoComplete(TComboBox* Combo) {
  // Caret positions count Qt characters, so the texts are compared as Qt text.
  const int typedLength = Combo->SelStart();
  // With the caret at 0 the prefix would be empty and match the first item.
  if (typedLength <= 0) return;
  const QString typed = ToQString(Combo->Caption()).left(typedLength);
  TItemList& items = Combo->Items();
  for (int i = 0; i < items.Count(); ++i) {
    const std::string item = items.Strings(i);
    const QString itemText = ToQString(item);
    if (!itemText.startsWith(typed, Qt::CaseInsensitive)) continue;
    Combo->SetCaption(item);
    Combo->SetSelStart(typedLength);
    // With "nor" typed and the item "Norway", the caption becomes "Norway" and the last 6 - 3 = 3
    // characters are selected, so the next key typed replaces them.
    Combo->SetSelLength(static_cast<int>(itemText.size()) - typedLength);
    return;
  }
}

void upShowHelp(const std::string& FileName, int Context) {
  const std::string path = ufDataRootFile(FileName);
  if (!QFileInfo(ToQString(path)).isFile()) return;
  Application->SetHelpFile(path);
  Application->HelpContext(Context);
}

}  // namespace norvik
