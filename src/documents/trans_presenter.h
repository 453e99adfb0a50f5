#pragma once

// The state of a document form apart from its widgets: which side buttons
// are enabled in which state and on which page, whether the page may change,
// what happens to a pending document when the form loses focus or is asked
// to show another document (auto-save), the drill-down request, the bar-code
// cursor move, the print code and the rights name. The form (TfrmTrans)
// turns its events into these calls and copies Buttons() onto its buttons.
// Each form has its own presenter, so forms open side by side share nothing.

#include <optional>
#include <string>
#include <string_view>

namespace norvik {

enum class TTransState { Browse, Edit, Insert };
enum class TTransPage { Document, Payment, History, Memo };
// The data set the record buttons act on: the header or the lines.
enum class TTransSource { Header, Lines };

struct TTransButtons {
  bool New = true, Save = false, Cancel = false, Delete = true, Find = true, Prior = true, Next = true,
       Print = true;
  // The customer (vendor) combo and its lookup button.
  bool Party = false;
  bool operator==(const TTransButtons&) const = default;
};

// What a pending document becomes.
enum class TPendingAction { None, Save, Cancel };

struct TPrintCode {
  char Code = 0;       // 0: the form prints nothing
  const char* KeyField = "";
};

class TTransPresenter {
 public:
  explicit TTransPresenter(std::string FormName);

  const std::string& FormName() const { return formName_; }
  const TTransButtons& Buttons() const { return buttons_; }
  TTransState State() const { return state_; }
  TTransPage Page() const { return page_; }
  TTransSource Active() const { return active_; }

  // Form-level flags.
  bool DocumentModified = false;
  bool LinesChanged = false;
  bool GoLastOnNavigate = false;

  // The header's state changed: the party combo only while inserting; Save
  // and Cancel while editing or inserting.
  void HeaderStateChanged(TTransState State);
  // The line grid got the focus (the record buttons act on the lines) or
  // lost it (they act on the header again).
  void GridEnter();
  void GridExit();
  void PageShown(TTransPage Page);
  // A line was stored into the document: the party can no longer change
  // once it is chosen (PartyChosen); before that it stays open, or the
  // document could never get one.
  void LinePosted(bool PartyChosen = true);

  // New: refused without the add right (the message's English text). On
  // another page than the document, adding is allowed only while the
  // header is being inserted.
  std::optional<std::string> NewRefusal(bool AddRight) const;
  void NewDone();

  // Next or Prior pressed: whether to go to the last row instead of
  // stepping (after a cancel that left no current record); clears the flag.
  bool TakeGoLast();
  // After stepping: AtEnd when the step reached the end of its direction,
  // AtOtherEnd when the data set is also at the other end.
  void NavigationDone(bool Forward, bool AtEnd, bool AtOtherEnd);
  void FindDone();

  // Save and Cancel done: flags cleared, New on, Save and Cancel off.
  void Saved();
  // Cancel: FromCode (no sender) and no current record sets GoLastOnNavigate.
  void Cancelled(bool FromCode, bool HasCurrentRecord);

  // Whether the document has changes not saved yet.
  bool Pending() const;
  // Whether a page change is refused: while the customer's name is empty
  // (silently), and while a stocked line lacks its warehouse (Message: the
  // English text to show).
  bool PageChangeRefused(bool NameEmpty, bool LineWithoutWarehouse, std::string& Message) const;
  // Deactivation: a pending document is saved when its name is given; with
  // an empty name it stays pending.
  TPendingAction AutoSaveAction(bool NameEmpty) const;
  // Before another document is shown (drill-down): saved when its name is
  // given, cancelled otherwise.
  TPendingAction LeaveAction(bool NameEmpty) const;

  // The number a drill-down request (number, chr(2), form name) asks this
  // form to show; the request is cleared when it is this form's.
  std::optional<std::string> TakeDrillDown(std::string& Request) const;
  // Whether an item number entered into a line being inserted moves the
  // cursor to the first column of the next new line (the form's bar-code
  // switch is on).
  bool BarCodeMove(bool LineInserting, std::string_view PartNo) const;
  // The question before a delete.
  std::string DeleteQuestion(std::string_view TranTypeText) const;

  // The header field of the party's key that goes with its name field
  // ("CUST_NAME" -> "CUST_ID", "VEND_NAME" -> "VEND_ID").
  static std::string ufPartyIdField(std::string_view NameField);
  // Why a document may not be saved as to its party: none when both the
  // party's name and key are given, else the English text naming the
  // customer or the vendor (by NameField).
  static std::optional<std::string> ufPartyMissing(std::string_view NameField, std::string_view Name,
                                                   std::string_view Id);

  static TPrintCode ufPrintCode(std::string_view FormName);
  // "mnu" + the form name without "frm"; the order and lending forms share
  // names ("mnuSOrder", "mnuPOrder", "mnuBLR").
  static std::string ufRightsMenuName(std::string_view FormName);
  // The bar-code switch of a form (BarCodeInvoice for invoices and credit
  // memos, ...).
  static bool ufBarCodeSwitch(std::string_view FormName);

 private:
  std::string formName_;
  TTransButtons buttons_;
  TTransState state_ = TTransState::Browse;
  TTransPage page_ = TTransPage::Document;
  TTransSource active_ = TTransSource::Header;
};

}  // namespace norvik
