#pragma once

// Form preferences: TfrmPrefer chooses, per document kind, which prepared
// arrangement the document form uses (product, service or the custom layout)
// and stores the choice in the settings row of the kind. Its "Customize..."
// buttons ask the main window to open the layout editor for the document.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/query/dataset/program_table.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

namespace norvik {

// One document kind of the form.
struct TPreferenceRow {
  std::string_view Group;   // radio group name, "rgrInvoice"
  std::string_view Caption; // its caption
  std::string_view RscName; // the settings row, "InvoiceFormat"
  std::string_view LayoutForm;
  std::string_view LayoutCaption;
};
inline constexpr int kPreferenceRows = 12;
const std::array<TPreferenceRow, kPreferenceRows>& PreferenceRows();

// The radio item of a stored choice (trimmed): 0 "RscProduct", 1 "RscService",
// 2 "RscMemo"; anything else 0.
int ufPreferenceIndex(std::string_view Stored);
// The stored text of a radio item; "RscProduct" for none.
std::string_view ufPreferenceText(int ItemIndex);

class TfrmPrefer : public TForm {
  Q_OBJECT
 public:
  explicit TfrmPrefer(TComponent* AOwner);

  std::array<TRadioGroup*, kPreferenceRows> Groups{};
  std::array<TButton*, kPreferenceRows> CustomizeButtons{};
  TPanel* pnlBottom;
  TButton* btnOK;
  TButton* btnCancel;
  TButton* btnDefault;
  TCTable* tblRsc;

  // Opens the layout editor (the main window's upShowLayoutForm) for a
  // document form with its caption.
  std::function<void(std::string_view FormName, std::string_view Caption)> OnShowLayout;

  // Tells the main window that the child form closes (its upChildFormClose).
  std::function<void(const std::string& FormName)> OnChildFormClose;

  // Fills the groups from the field RscMemo (the choices) or RscData (the
  // delivered defaults) of the twelve rows.
  void upLoadPreferences(std::string_view FieldName);

  void FormCreate(TComponent* Sender);
  // Fills the main window's work area when there is one.
  void FormShow(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void btnOKClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnDefaultClick(TComponent* Sender);
  void rgrClick(int Row);
  void btnCustomizeClick(int Row);

 private:
  void StoreAndClose();
};

}  // namespace norvik
