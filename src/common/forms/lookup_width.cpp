/*
 * Sizes the drop-down of a lookup combo box by adding up one share per field in its LookupDisplay
 * list. One routine only measures, with the form's font and the display widths the fields already
 * have. The other first stores new display widths in the fields, opening the dataset if it is
 * closed, and adds room for a scroll bar. It also gives memo and blob fields a handler that cuts
 * their text to one line and stays on the field after the call.
 */
#include "common/forms/lookup_width.h"

#include <QFontMetrics>
#include <QStyle>

#include "common/forms/lookup_combo.h"
#include "platform/core/conversions.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/canvas.h"
#include "platform/ui/form.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

// One display field's share of the drop-down width.
template <class TextWidth>
int FieldWidth(TField* field, int charWidth, TextWidth textWidth) {
  // With "0" 7 pixels wide, a display width of 10 and a label of 90 pixels, the share is max(70,
  // 90) + 4 = 94.
  return std::max(field->DisplayWidth() * charWidth, textWidth(field->DisplayLabel())) + 4;
}

TDataSet* LookupDataSet(TDBLookupComboPlus* combo) {
  TDataSource* source = combo->LookupSource();
  return source != nullptr ? source->DataSet() : nullptr;
}

}  // namespace

void upSetLookupDropDownWidth(TForm* Form, TDBLookupComboPlus* LookupCombo) {
  TDataSet* dataSet = LookupDataSet(LookupCombo);
  if (dataSet == nullptr) return;
  const QFontMetrics metrics(Form->font());
  auto textWidth = [&](const std::string& text) { return metrics.horizontalAdvance(ToQString(text)); };
  const int charWidth = textWidth("0");
  int total = 0;
  for (const std::string& name : LookupFieldNames(LookupCombo->LookupDisplay())) {
    // A name the dataset doesn't know adds nothing and raises no message.
    if (TField* field = dataSet->FindField(name)) total += FieldWidth(field, charWidth, textWidth);
  }
  LookupCombo->DropDownWidth = total;
}

void upSetLkupCombo(TDBLookupComboPlus* LookupCombo, const std::string& Widths, TCanvas* Canvas) {
  if (Canvas == nullptr || LookupCombo == nullptr || LookupDataSet(LookupCombo) == nullptr) {
    ShowMessage("For developer only: upSetLkupCombo Parameters error!");
    return;
  }
  TDataSet* dataSet = LookupDataSet(LookupCombo);
  if (!dataSet->Active()) dataSet->Open();
  int total = 0;
  const std::vector<std::string> names = LookupFieldNames(LookupCombo->LookupDisplay());
  std::vector<std::string> widths;
  // The test is <= so that an empty last item still counts: "20;8" gives two items, "20;8;" gives
  // three, which must match the number of names.
  for (std::size_t start = 0; start <= Widths.size();) {
    std::size_t end = Widths.find(';', start);
    if (end == std::string::npos) end = Widths.size();
    widths.push_back(Trim(std::string_view(Widths).substr(start, end - start)));
    start = end + 1;
  }
  if (LookupCombo->LookupDisplay().empty() || Widths.empty()) {
    ShowMessage("For Developer only: upSetLkupCombo Fields and Width parameters error!");
  } else if (names.size() != widths.size()) {
    ShowMessage("For Developer only: upSetLkupCombo Lists parameters error!");
  } else {
    auto textWidth = [&](const std::string& text) { return Canvas->TextWidth(text); };
    const int charWidth = textWidth("0");
    for (std::size_t i = 0; i < names.size(); ++i) {
      TField* field = dataSet->FindField(names[i]);
      if (field == nullptr) field = dataSet->FindField(UpperCase(names[i]));
      if (field == nullptr) {
        ShowMessage("For Developer only: Field not found " + names[i]);
        continue;
      }
      int width = 15;
      // Sets 15 again, so the result doesn't depend on what a failed conversion leaves in width.
      if (!TryStrToInt(widths[i], width)) width = 15;
      field->SetDisplayWidth(width);
      total += FieldWidth(field, charWidth, textWidth);
      const TFieldType type = field->DataType();
      if (type == ftMemo || type == ftBlob || type == ftTypedBinary) {
        field->OnGetText = [](TField* Sender, std::string& Text, bool) {
          upMemoFieldGetText(Sender, Text);
        };
      }
    }
  }
  // After a rejected parameter list total is still 0, and the combo box keeps its previous width.
  if (total >= 5) {
    LookupCombo->DropDownWidth =
        total + LookupCombo->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  }
}

void upMemoFieldGetText(TField* Field, std::string& Text) {
  const std::string text = Field->AsString();
  // A leading break is taken as two characters: "\r\nAB\r\nCD" gives "AB". The size test keeps
  // substr(2) from throwing on a lone "\r".
  if (!text.empty() && text[0] == '\r') {
    const std::string rest = text.size() > 2 ? text.substr(2) : std::string();
    Text = rest.substr(0, rest.find('\r'));
  } else {
    Text = text.substr(0, text.find('\r'));
  }
}

}  // namespace norvik
