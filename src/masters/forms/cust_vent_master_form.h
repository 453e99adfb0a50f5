#pragma once

// TfrmCustVentMaster: the frame the customer and vendor cards share over the
// master-file form: the name and number above the pages, the History and
// Aging pages with their figures, the GL Account page with its two account
// lookups over the detail accounts, the currency list, the record buttons
// each page allows, and the Delete button acting by page (the Memo page
// empties the note; elsewhere the party's delete with all its guards and its
// question), and the Beginning Balance page of a party without balance or
// documents, whose rows are saved with the party. The rules are the party
// service's and the beginning balances'.

#include <memory>
#include <string>
#include <vector>

#include "common/forms/address_form.h"
#include "common/forms/name_form.h"
#include "masters/forms/master_file_form.h"
#include "masters/party_beginning.h"
#include "masters/party_service.h"

namespace norvik {

class TStringGrid;

class TfrmCustVentMaster : public TfrmMasterFile {
  Q_OBJECT
 public:
  // The captions that differ between customers and vendors.
  struct TCaptions {
    std::string Name;         // "Customer Name"
    std::string No;           // "Customer  No"
    std::string Since;        // "Customer  Since"
    std::string LastDoc;      // "Last Invoice"
    std::string Sales;        // "Sales"
  };
  TfrmCustVentMaster(TComponent* AOwner, const std::string& Name, const std::string& Caption,
                     std::unique_ptr<TPartyService> Service, const TCaptions& Captions);
  ~TfrmCustVentMaster() override;

  TPartyService& Party() { return *party_; }

  void dbedtIDChange() override;
  void pctCustChange(TComponent* Sender);
  // By page: the Memo page empties the note, the others delete the party.
  void btnDeleteClick(TComponent* Sender);
  // Leaving a typed number tests that no other party has it, unless Cancel
  // or Delete follows.
  void dbedtCustVendNoExit(TComponent* Sender);
  void upShowHistory() override;
  void upShowAging();
  // A cell of the beginning-balance grid typed: the rows, the SubTotal box
  // and the party's BEG_BAL and CURR_BAL follow.
  void upSetBegBalCell(int Col, int Row, const std::string& Text);
  TPartyBeginning& Beginning() { return *begBal_; }

  // Header.
  TPanel* pnlCustVendHeader;
  TDBEdit* dbedtCustVendorName;
  TNameButton* nbtnCustVendorName;
  TDBEdit* dbedtCustVendNo;
  TDBCheckBox* dbchkInactive;
  // Pages the frame adds.
  TTabSheet* tshAging;
  TTabSheet* tshCustVendorBegBal;
  TTabSheet* tshCustGlAcct;
  TDataSource* srcGlChart;
  TDBLookupComboBox* cboPlusAccounts;
  TDBLookupComboBox* cboPlusNotes;
  TDataSource* srcCur;
  // History figures.
  TEdit* edtHistSince;
  TEdit* edtHistStatDate;
  TEdit* edtHistLastDocNo;
  TEdit* edtHistLastDocAmount;
  TEdit* edtHistLastDocDate;
  TEdit* edtHistLastPayNo;
  TEdit* edtHistLastPayAmount;
  TEdit* edtHistLastPayDate;
  TEdit* edtHistSalesMTD;
  TEdit* edtHistSalesYTD;
  TEdit* edtHistOrdersMTD;
  TEdit* edtHistOrdersYTD;
  TEdit* edtHistOrdersOpen;
  TEdit* edtHistBalance;
  TEdit* edtHistCreditLimit;
  TEdit* edtHistCreditAvailable;
  // Beginning balances.
  TStringGrid* grdCVBegBal;
  TEdit* edtBegBalSubTotal;
  // Aging figures.
  TEdit* edtAgeCurrent;
  TEdit* edtAge1To30;
  TEdit* edtAge31To60;
  TEdit* edtAge61To90;
  TEdit* edtAge91Plus;
  TEdit* edtAgeUnapplied;

  // Money as the figures show it.
  static std::string MoneyText(Currency Value);
  static std::string DateText(TDateTime Value);

 protected:
  // A caption and a control in the frame's rows of two columns, narrow
  // enough for two columns beside the navigator on a 1024-wide screen.
  template <class T>
  T* PartyField(TControl* Page, const std::string& Name, const std::string& Caption, int Row, int Col,
                const std::string& Field = {}, int Width = 0);
  // A composer button right of its box.
  template <class T>
  T* Composer(const std::string& Name, TControl* Box);
  // Hides the rows [FirstRow, FirstRow + Count) of the page and moves the
  // rows below them up.
  void upCloseRows(TControl* Page, int FirstRow, int Count);
  // The composer buttons are shown, with their button rows, by country.
  void upShowComposers(const std::vector<TAddressButton*>& Addresses, const std::vector<TNameButton*>& Names,
                       bool AddressShown, bool NamesShown, int ButtonRows);
  // Fills each combo from its settings list; leaving one whose text is not
  // in its list offers to add the text to the list.
  void upLoadListCombos(const std::vector<std::pair<TDBComboBox*, std::string>>& Lists);
  // A double click on the e-mail edit writes a mail to its address.
  void upBindMail(TDBEdit* Edit);
  // A person-name composer right of its box.
  TNameButton* PersonComposer(const std::string& Name, TControl* Box);
  // The currency lookup over CUR.DB storing CUR_ID.
  TDBLookupComboBox* CurrencyLookup(TControl* Page, const std::string& Name, int Row, int Col);
  // Shows or hides a control with its caption.
  void upShowField(TControl* Control, bool Shown);
  // The help context of each page; the form's own for the others.
  std::vector<std::pair<const TTabSheet*, int>> PageHelp;
  int PageHelpContext() const override;
  // The record buttons the active page allows (after the frame's enabling).
  virtual void upEnablePageButtons();
  // A read-only edit with its caption.
  TEdit* Figure(TControl* Page, const std::string& Name, const std::string& Caption, int Row, int Col);
  // Runs the frame's creation: the lookups' tables, the figures' pages.
  void FormCreateParty(TComponent* Sender);

  static constexpr int kPartyCaptionWidth = 128;
  static constexpr int kPartyControlWidth = 176;
  static constexpr int kPartyColumnWidth = kPartyCaptionWidth + kPartyControlWidth + 14;

 private:
  struct TPlaced {
    TControl* Page;
    TControl* Control;
    int Row;
  };
  void Place(TControl* Page, TControl* Control, int Row) { placed_.push_back({Page, Control, Row}); }
  // The rows shown again; a record change drops them and offers the page
  // only to a party without balance or documents.
  void upShowBegBalRows();
  void upResetBegBal();
  TPartyService* party_;
  std::unique_ptr<TPartyBeginning> begBal_;
  bool showingBegBal_ = false;
  TCTable* tblGlChart_;
  TCTable* tblCur_;
  std::vector<TPlaced> placed_;
};

template <class T>
T* TfrmCustVentMaster::PartyField(TControl* Page, const std::string& Name, const std::string& Caption, int Row,
                                  int Col, const std::string& Field, int Width) {
  T* control = AddField<T>(Page, Name, Caption, Row, 0, Field, Width > 0 ? Width : kPartyControlWidth);
  const int left = 8 + Col * kPartyColumnWidth;
  control->SetLeft(left + kPartyCaptionWidth);
  Place(Page, control, Row);
  const std::size_t upper = Name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  if (auto* label = dynamic_cast<TControl*>(FindComponent("lbl" + Name.substr(upper == std::string::npos ? 0 : upper)))) {
    label->SetBounds(left, label->Top(), kPartyCaptionWidth - 4, label->Height());
    Place(Page, label, Row);
  }
  return control;
}

template <class T>
T* TfrmCustVentMaster::Composer(const std::string& Name, TControl* Box) {
  auto* button = new T(this);
  button->SetName(Name);
  button->SetParent(Box->Parent());
  button->SetBounds(Box->Left() + Box->Width() + 2, Box->Top(), 22, 22);
  button->SetCaption("...");
  button->rEditBox = Box;
  for (const TPlaced& placed : placed_) {
    if (placed.Control == Box) {
      Place(placed.Page, button, placed.Row);
      break;
    }
  }
  return button;
}

}  // namespace norvik
