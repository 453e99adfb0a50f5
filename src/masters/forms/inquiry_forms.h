#pragma once

// The inquiry lists a card's figure drills down into: TfrmInqumst shows the
// request's customer, vendor or item above a read-only list, moves through
// it and opens the selected document's form (Details, or a double click) the
// way the menu opens it. The five forms differ in the list they ask the rules
// for: month to date (with its date range), year to date by month (Details
// opens the month), open orders, outstanding documents (with the unapplied
// payments), aging buckets and unapplied payments. Each is a single child
// window of the main window that takes a request once (gDrillDownNo).

#include <string>
#include <vector>

#include "masters/inquiry_lists.h"
#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TPanel;
class TStringGrid;
class TControl;
struct TShellServices;

class TfrmInqumst : public TForm {
 public:
  TfrmInqumst(TComponent* AOwner, TInquiryKind Kind, const std::string& Name, const std::string& Caption);

  void FormShow(TComponent* Sender);
  void FormActivate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void btnNextClick(TComponent* Sender);
  void btnPriorClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  virtual void btnDetailClick(TComponent* Sender);
  // Takes a request addressed to this form, if any, and lists it; true when
  // one was taken.
  bool upReadRequest();

  const TInquiryRequest& Request() const { return request_; }
  // The rows listed (the grid's rows below its titles).
  int ListCount() const;

  TPanel* pnlHeader;
  TLabel* lblNameLabel;
  TLabel* lblNoLabel;
  TEdit* uedtNameDisplay;
  TEdit* uedtNoDisplay;
  TStringGrid* grdInquiry;
  TPanel* pnlButtons;
  TButton* btnNext;
  TButton* btnPrior;
  TButton* btnDetail;
  TButton* btnHelp;
  TButton* btnClose;

 protected:
  // Lists the request (after it was taken, and when its range changes).
  virtual void upShowRequest() = 0;
  void upShowList(const TInquiryList& List);
  // The grid with these titles and rows; the stretch column takes the spare width.
  void upFillGrid(const std::vector<TInquiryColumn>& Columns, const std::vector<std::vector<std::string>>& Cells,
                  const std::string& StretchField);
  // The header's captions by caller; for items the name is hidden unless
  // NameCaption is given.
  void upCallerLabels(const std::string& ItemNameCaption = {});
  // The selected list row (0-based), or -1.
  int SelectedRow() const;
  void upEnableButtons();
  // A box of the header: a caption and a read-only edit or a list.
  TLabel* HeaderLabel(const std::string& Name, const std::string& Caption, int Left, int Top, int Width);
  TComboBox* DateRangeBox(const std::string& RscName, const std::vector<std::string>& Defaults);

  TInquiryKind kind_;
  TInquiryRequest request_;
  TInquiryList list_;
  std::vector<TInquiryColumn> columns_;
  std::string stretch_;
  int rows_ = 0;
};

class TfrmInquMTD : public TfrmInqumst {
 public:
  explicit TfrmInquMTD(TComponent* AOwner);
  void cboDateRangeChange(TComponent* Sender);
  TLabel* lblDateRange;
  TComboBox* cboDateRange;

 protected:
  void upShowRequest() override;
};

class TfrmInquYTD : public TfrmInqumst {
 public:
  explicit TfrmInquYTD(TComponent* AOwner);
  void cboDateRangeChange(TComponent* Sender);
  // Opens the month-to-date list of the selected month.
  void btnDetailClick(TComponent* Sender) override;
  TLabel* lblDateRange;
  TComboBox* cboDateRange;
  const std::vector<TYearMonthRow>& Months() const { return months_; }

 protected:
  void upShowRequest() override;

 private:
  std::vector<TYearMonthRow> months_;
};

class TfrmInquOrd : public TfrmInqumst {
 public:
  explicit TfrmInquOrd(TComponent* AOwner);

 protected:
  void upShowRequest() override;
};

class TfrmInquBal : public TfrmInqumst {
 public:
  explicit TfrmInquBal(TComponent* AOwner);
  TLabel* lblUnappliedPayment;
  TEdit* uedtUnappliedPayment;

 protected:
  void upShowRequest() override;
};

class TfrmInquAge : public TfrmInqumst {
 public:
  explicit TfrmInquAge(TComponent* AOwner);

 protected:
  void upShowRequest() override;
};

// Opens (or re-shows) the list of Kind for Request through the main window,
// under the right of the card that asks (RightsItem, "mnuCustomer"); the
// list, or nullptr when the command was refused.
TfrmInqumst* upShowInquiry(TInquiryKind Kind, const TInquiryRequest& Request, const std::string& RightsItem);

// Opens the document of an inquiry row in its entry form, as the menu opens
// that form (its own right is asked for); a form this program does not have
// yet is named in a message.
void upOpenInquiryTarget(const TInquiryTarget& Target);

// Double clicks on the customer or vendor card's History and Aging figures
// open the lists behind them.
class TfrmCustVentMaster;
void upAttachPartyInquiries(TfrmCustVentMaster& Card);

void upRegisterInquiryForms(TShellServices& Services);

}  // namespace norvik
