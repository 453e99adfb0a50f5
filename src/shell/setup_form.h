#pragma once

// TfrmSetup: the company setup dialog. Its pages fall into three groups that
// the menu commands "mnuGeneralSetup", "mnuFormSetup" and "mnuCOASetup" open;
// OK checks every input first and then writes all settings rows in one
// transaction of the company database, so a bad entry never leaves half a
// configuration behind. Next document numbers are written back only where the
// user changed them, and only when no other workstation moved them meanwhile.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/containers.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "shell/setup_rules.h"

namespace norvik {

// Opens the layout editor of a document kind ("IV", "PQ", "SO", "PO") from the
// "Customize..." buttons; the library of the layouts registers it at start-up.
using TFormCustomizeHook = std::function<void(const std::string& Kind)>;
void upSetFormCustomizeHook(TFormCustomizeHook Hook);

class TCTable;
class TDataSet;
class TDataSource;
class TDBGridCell;
class TDBLookupComboPlus;
class TGridLookupCombo;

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
  ~TfrmSetup() override;

  static constexpr int kPageCount = 21;
  // The page control's height with one row of tabs, and the buttons' top.
  static constexpr int kPagesHeight = 400;
  static constexpr int kButtonTop = 410;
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
  TComboBox* DateFormat;
  TEdit* edtDecimalUP;
  TEdit* edtDecimal;
  TComboBox* cboCostingMethod;
  TCheckBox* chkMultiplePriceLevel;
  TGroupBox* grbPrice_Level;
  std::array<TEdit*, 5> edtPrice{};
  // Loaded and written back as they are; never shown.
  TCheckBox* chkMultipleCurrency;
  TCheckBox* chkMultipleWarehouse;
  TGroupBox* grbDefaultWarehouse;
  TDBLookupComboPlus* cboDefaultWarehouse;  // lists WH_NO; the setting holds WHHD_ID
  TCTable* tblWhhdLookup;
  TDataSource* srcWHHD;
  // Tax rates and miscellaneous charges of the invoice and receive tabs.
  TEdit* SaleTax;
  TEdit* RetentionTax;
  TEdit* PurchaseTax;
  TEdit* InvoiceMiscCharge;
  TEdit* ReceiveMiscCharge;
  std::array<TEdit*, 3> DORemark{};

  // The printing controls of one document; absent ones are null.
  struct TPrintControls {
    TComboBox* Printer = nullptr;
    TRadioGroup* Paper = nullptr;
    TRadioGroup* PageSize = nullptr;
    TEdit* Copies = nullptr;
    std::array<TEdit*, 3> Remarks{};
    TEdit* LetterHeadHeight = nullptr;
    TComboBox* LetterHeadHeightUnit = nullptr;
    TButton* Customize = nullptr;
    TCheckBox* BarCode = nullptr;
  };
  std::vector<TPrintControls> PrintControls;  // parallel to PrintDocuments()

  // Default posting accounts, parallel to AccountSettings().
  std::vector<TDBLookupComboPlus*> AccountCombos;
  TDBLookupComboPlus* AccountCombo(std::string_view Key) const;
  // The account number the setting's combo holds, trimmed.
  std::string ufAccountValue(std::string_view Key) const;
  // Their groups on the Chart of Accounts page: Sales, Purchase, Inventory, Equity.
  std::array<TGroupBox*, 4> AccountGroups{};
  TRadioGroup* InventoryMethod;
  TPanel* pnlPhysical;
  std::array<TMemo*, 5> AccountMemos{};  // mmoChartOfAccounts .. mmoInventoryCategory
  TCTable* tblGLChart;
  TDataSource* srcGLChart;
  // Inventory categories, with cached updates that OK keeps and Cancel undoes.
  TCTable* tblGlCat;
  TDataSource* srcGlCat;
  TDBGridCell* dbgrdGlCat;
  TPanel* pnlRight;
  TButton* btnNew;
  TButton* btnDelete;
  // The account combo floated over the category cell being edited; bound to
  // the column's field when that column is entered.
  TDBLookupComboPlus* dbcboPlusACCT_NO() const;
  // Password tab.
  TRadioGroup* PasswordRequired;
  TGroupBox* grbPassword;
  TEdit* Password1;
  TEdit* Password2;

  std::vector<TRadioGroup*> NumberingGroups;  // parallel to NumberingRows()
  std::vector<TGroupBox*> NextGroups;
  std::vector<TEdit*> NextEdits;              // one per counter, see NextKeys
  std::vector<std::string> NextKeys;

  TCTable* tblRsc;
  TCTable* tblID;
  TCTable* tblUsers;
  TCTable* tblJourHd;
  TCTable* tblJourDt;
  TCTable* tblAdjust;
  TCTable* tblInvoHd;
  TCTable* tblInventory;
  TCTable* tblCompany;

  bool FCanClose = false;

  // Captions the dialog for the menu command, hides the other groups and
  // selects the group's first page; upShowSetup then shows it modally.
  void upPrepareSetup(const std::string& MenuName);
  void upShowSetup(const std::string& MenuName);

  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void FormActivate(TComponent* Sender);
  // Arrows move between controls; Enter moves to the next control, to the
  // next column in the category grid, and from the floating account combo
  // back into the grid; released keys go to the main window's coach.
  void FormKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  void FormKeyPress(TComponent* Sender, char& Key);
  void FormKeyUp(TComponent* Sender, Word& Key, TShiftState Shift);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void btnOKClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void PageControlSetupChanging(TComponent* Sender, bool& AllowChange);
  void NumberingClick(int Row);
  void InventoryMethodClick(TComponent* Sender);
  void chkMultiplePriceLevelClick(TComponent* Sender);
  void btnNewClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void tblGlCatNewRecord(TDataSet* DataSet);
  void PaperClick(int Document);
  void PageSizeClick(int Document);
  void CopiesChange(int Document);
  // The exit check of a Next No. edit: blanks go; a number other than the one
  // shown at load asks whether to change it, and No puts the loaded one back.
  void upCheckNextNo(int Edit);
  // The number in a Next No. edit, without the mask's blanks.
  std::string ufNextNoTyped(int Edit) const;
  // What OK writes for a Next No. edit: the loaded value when the edit still
  // shows what it showed at load, else the typed number.
  std::string ufNextNoToSave(int Edit) const;
  void SaleTaxExit(TComponent* Sender);
  void RetentionTaxExit(TComponent* Sender);
  // The click handler of PasswordRequired.
  void PasswordRequiredExit(TComponent* Sender);
  void Password2Exit(TComponent* Sender);
  // The floating account combo of the category grid.
  void dbgrdGlCatColEnter(TComponent* Sender);
  void dbgrdGlCatColExit(TComponent* Sender);
  void dbgrdGlCatKeyPress(TComponent* Sender, char& Key);
  void dbcboPlusACCT_NOEnter(TComponent* Sender);
  void dbcboPlusACCT_NOExit(TComponent* Sender);
  // Tab in the floating combo: the account is taken and the grid moves on.
  void dbcboPlusACCT_NOKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  void pnlRightEnter(TComponent* Sender);

  bool ufJournalsEmpty();
  bool ufCostingChangeable();

 protected:
  TTabSheet* Page(std::string_view Name) const;
  // Shows or hides a control and its caption label (by default "lbl" + its name).
  void upShowWithLabel(TControl* Control, bool Visible, std::string_view LabelName = {});
  // Undoes the category changes of this opening.
  void upCancelCategories();
  // Lets the dialog close and closes it.
  void upFinish(TModalResult Result);
  // The settings rows the dialog writes, as the controls hold them.
  std::vector<TSettingRow> upCollectRows() const;

 private:
  enum class TTypedNumber { Digits, Rate };
  // A typed text that is no number is answered "Please enter a number." and reset.
  void upCheckTypedNumber(TEdit* Edit, TTypedNumber Kind, const std::string& Reset);
  void BuildGeneralControls();
  void BuildPrintingControls();
  void BuildAccountControls();
  void upLoadGeneral();
  void upLoadPrinting();
  void upLoadAccounts();
  // Packs the shown default posting accounts into their four groups.
  void upLayOutAccountGroups();
  void upCollectPrintingRows(std::vector<TSettingRow>& Rows) const;
  void upCollectAccountRows(std::vector<TSettingRow>& Rows) const;
  void upFitTabRows();
  void upLoadDefaultWarehouse();
  // The WHHD_ID of the warehouse the default-warehouse combo shows; empty for none.
  std::string ufDefaultWarehouseId() const;
  void upHideAccountCombo();
  // Both tax rates are numbers and the retention rate, which is edited, is
  // above the sale tax.
  bool ufRetentionAboveSaleTax() const;
  // Focus back in the category grid, one column on (after the last, the first).
  void upNextGridColumn();
  // The physical-inventory accounts follow a changed count method, inside
  // OK's transaction; Rows are the settings being written.
  void upApplyInventoryMethod(const std::vector<TSettingRow>& Rows);

  std::vector<TNextNumber> loadedNumbers_;
  std::vector<std::string> shownNumbers_;  // each Next No. edit's number at load
  int loadedInventoryMethod_ = 0;
  std::unique_ptr<TGridLookupCombo> accountCombo_;
};

}  // namespace norvik
