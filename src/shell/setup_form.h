#pragma once

// TfrmSetup: the company setup dialog. Its pages fall into three groups that
// the menu commands "mnuGeneralSetup", "mnuFormSetup" and "mnuCOASetup" open;
// OK checks every input first and then writes all settings rows in one
// transaction of the company database, so a bad entry never leaves half a
// configuration behind. Next document numbers are written back only where the
// user changed them, and only when no other workstation moved them meanwhile.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/containers.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "shell/setup_rules.h"

namespace norvik {

class TCTable;

// The page index a drill-down text asks for when it names FormName:
// "10" chr(2) "frmSetup" gives 10. Nothing when it does not name the form
// or gives no index.
std::optional<int> ufDrillDownPage(std::string_view DrillDown, std::string_view FormName);

// One numbering choice of a document tab and its Next No. edits.
struct TNumberingRow {
  std::string_view Page;   // "tsPQ"
  std::string_view Group;  // radio group and settings key, "PQNo"
  std::string_view Caption;
  std::string_view NextGroup;  // "grbNext_PQ_NO"
  std::vector<std::string_view> Counters;
};
const std::vector<TNumberingRow>& NumberingRows();

class TfrmSetup : public TForm {
  Q_OBJECT
 public:
  explicit TfrmSetup(TComponent* AOwner);

  static constexpr int kPageCount = 21;
  TPageControl* PageControlSetup;
  std::array<TTabSheet*, kPageCount> Pages{};
  TTabSheet* tsGeneral;
  TTabSheet* tsPassword;
  TTabSheet* tsGLAcct;
  TTabSheet* tsPaymentAdjust;
  TTabSheet* tsVoucher;
  TButton* btnOK;
  TButton* btnCancel;
  TButton* btnHelp;

  // General options.
  TEdit* edtFOB;
  TEdit* FiscalYearStartingMonth;
  std::array<TEdit*, 5> edtPrice{};
  // Tax rates of the invoice and receive tabs.
  TEdit* SaleTax;
  TEdit* RetentionTax;
  TEdit* PurchaseTax;
  // Password tab.
  TRadioGroup* PasswordRequired;
  TEdit* Password1;
  TEdit* Password2;

  std::vector<TRadioGroup*> NumberingGroups;  // parallel to NumberingRows()
  std::vector<TGroupBox*> NextGroups;
  std::vector<TEdit*> NextEdits;              // one per counter, see NextKeys
  std::vector<std::string> NextKeys;

  TCTable* tblRsc;
  TCTable* tblID;
  TCTable* tblUsers;

  bool FCanClose = false;

  // Captions the dialog for the menu command, hides the other groups and
  // selects the group's first page; upShowSetup then shows it modally.
  void upPrepareSetup(const std::string& MenuName);
  void upShowSetup(const std::string& MenuName);

  void FormCreate(TComponent* Sender);
  void FormActivate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void btnOKClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void PageControlSetupChanging(TComponent* Sender, bool& AllowChange);
  void NumberingClick(int Row);

 protected:
  TTabSheet* Page(std::string_view Name) const;
  // Lets the dialog close and closes it.
  void upFinish(TModalResult Result);
  // The settings rows the dialog writes, as the controls hold them.
  std::vector<TSettingRow> upCollectRows() const;

 private:
  std::vector<TNextNumber> loadedNumbers_;
};

}  // namespace norvik
