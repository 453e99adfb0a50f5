#pragma once

// TfrmJournal: hand journals of the general ledger. The form shows one
// journal (header fields, its lines in a grid, the totals) and turns clicks
// into calls of the journal entry rules; journals the posting wrote and
// confirmed journals are shown read-only. Templates are stored and copied
// through the two template dialogs.

#include <functional>
#include <string>
#include <vector>

#include "ledger/journal_entry.h"
#include "ledger/journal_templates.h"
#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TcDateEdit;
class TComboBox;
class TEdit;
class TLabel;
class TPanel;
class TStringGrid;

class TfrmJournal : public TForm {
 public:
  explicit TfrmJournal(TComponent* AOwner);

  // Grid columns.
  enum TColumn { colAcctNo, colAcctName, colJourDesc, colDebit, colCredit, colJobNo };

  void FormActivate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void btnNewClick(TComponent* Sender);
  void btnSaveClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void btnDeleteLineClick(TComponent* Sender);
  void btnNextClick(TComponent* Sender);
  void btnPriorClick(TComponent* Sender);
  void btnFindClick(TComponent* Sender);
  void btnPrintClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void btnConfirmClick(TComponent* Sender);
  void btnSaveAsTemplateClick(TComponent* Sender);
  void btnCopyFromTemplateClick(TComponent* Sender);
  void dbcboJour_Type_DescChange(TComponent* Sender);

  // The auto-save rule: a changed journal is saved when its type is chosen,
  // dropped otherwise. False when a save was refused.
  bool upSaveOrCancelPending();
  void upShowEditState();
  // Shows the journal a drill-down request names.
  void upHandleDrillDown();

  // The journal being edited, as the controls hold it.
  const TJournalEntry& Entry();
  // Sets a grid cell as typing it does (the account's name follows, the
  // other side empties, the totals follow).
  void upSetCell(int Col, int Row, const std::string& Text);

  // The template name asked for (empty: cancelled) and the template picked
  // (empty key: cancelled); the dialogs by default.
  std::function<std::string()> OnAskTemplateName;
  std::function<std::string()> OnPickTemplate;

  TPanel* pnlHeader;
  TComboBox* dbcboJour_Type_Desc;
  TEdit* dbedtJour_No;
  TcDateEdit* dbedtJour_Date;
  TEdit* dbedbNote;
  TLabel* lblMessage;
  TStringGrid* ItemsGrid;
  TPanel* pnlFooter;
  TEdit* dbedtTotal_Debit_Amt;
  TEdit* dbedtTotal_Credit_Amt;
  TLabel* lblEntryBy;
  TLabel* lblConfirmBy;
  TLabel* lblConfirmName;
  TButton* btnConfirm;
  TPanel* pnlButtons;
  TButton* btnNew;
  TButton* btnSave;
  TButton* btnCancel;
  TButton* btnDelete;
  TButton* btnDeleteLine;
  TButton* btnFind;
  TButton* btnPrior;
  TButton* btnNext;
  TButton* btnPrint;
  TButton* btnSaveAsTemplate;
  TButton* btnCopyFromTemplate;
  TButton* btnHelp;
  TButton* btnClose;

 private:
  void upShowEntry();
  // Reads the controls into the entry; false (message shown) for an amount
  // that is not a number.
  bool ufReadControls();
  void upShowTotals();
  void upStartNew();
  void upShowJournal(const std::string& JourHdId);
  void upSetPending();
  void upEnsureBlankRow();
  std::vector<std::string> TypeCodes() const;

  TJournalEntryService service_;
  TJournalTemplates templates_;
  TJournalEntry entry_;
  bool pending_ = false;
  bool showing_ = false;
  struct TAccountName {
    std::string GlChartId, Name;
  };
  std::vector<std::pair<std::string, TAccountName>> accounts_;
};

}  // namespace norvik
