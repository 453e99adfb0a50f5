// The document form's state without widgets: the side buttons by header
// state and page, refused page changes, the auto-save rule, drill-down
// requests, the bar-code move, print codes and rights names.

#include "documents/trans_presenter.h"

#include <gtest/gtest.h>

#include "common/program_settings.h"

namespace norvik::test {
namespace {

// Builds the whole button state from flags given by position, in the order of the parameter list,
// so that one comparison covers all nine. Swapping two arguments still compiles, so keep the calls
// in this order.
TTransButtons Buttons(bool New, bool Save, bool Cancel, bool Delete, bool Find, bool Prior, bool Next, bool Print,
                      bool Party) {
  TTransButtons b;
  b.New = New, b.Save = Save, b.Cancel = Cancel, b.Delete = Delete, b.Find = Find, b.Prior = Prior, b.Next = Next,
  b.Print = Print, b.Party = Party;
  return b;
}

TEST(TransPresenterTest, ButtonsFollowTheHeaderStateTheGridAndNavigation) {
  TTransPresenter p("frmInvoice");
  // A new document: the customer may be chosen, Save and Cancel are on.
  p.HeaderStateChanged(TTransState::Insert);
  // Follows the change to Insert, as in the other test of a new document. Only Next is off
  // afterwards.
  p.NewDone();
  EXPECT_EQ(p.Buttons(), Buttons(true, true, true, true, true, true, false, true, true));
  // Into the grid and out again: Next stays off while inserting.
  p.GridEnter();
  EXPECT_EQ(p.Active(), TTransSource::Lines);
  // Called without an argument, this acts as if the party were already chosen and locks it.
  p.LinePosted();
  EXPECT_FALSE(p.Buttons().Party) << "a line fixes the customer";
  p.GridExit();
  EXPECT_EQ(p.Active(), TTransSource::Header);
  EXPECT_FALSE(p.Buttons().Next);
  // Saved: browse, Save and Cancel off, the customer fixed.
  p.HeaderStateChanged(TTransState::Browse);
  // Saving does not bring Next back by itself; it is still off in the comparison below.
  p.Saved();
  EXPECT_EQ(p.Buttons(), Buttons(true, false, false, true, true, true, false, true, false));
  // The same call left Next off while inserting. In Browse it turns Next on, so the result depends
  // on the header state at the time of leaving the grid.
  p.GridExit();
  EXPECT_TRUE(p.Buttons().Next);
  // Editing a stored one: Save and Cancel, no customer change.
  p.HeaderStateChanged(TTransState::Edit);
  EXPECT_EQ(p.Buttons(), Buttons(true, true, true, true, true, true, true, true, false));

  struct Step {
    // AtEnd is the end in the direction of the move and AtOtherEnd the opposite one. With AtEnd
    // set, a forward move turns Next off and a backward move turns Prior off.
    bool Forward, AtEnd, AtOtherEnd;
    bool Prior, Next;
  } steps[] = {
      {true, true, false, true, false},   // Next reached the last: Next off, Prior on
      {false, false, false, true, true},  // Prior in the middle: both on
      {false, true, false, false, true},  // Prior reached the first
      {true, true, true, false, false},   // the only document: both off
  };
  for (const Step& s : steps) {
    p.NavigationDone(s.Forward, s.AtEnd, s.AtOtherEnd);
    EXPECT_EQ(p.Buttons().Prior, s.Prior);
    EXPECT_EQ(p.Buttons().Next, s.Next);
  }
}

TEST(TransPresenterTest, NewNeedsTheAddRightAndOtherPagesAddOnlyToANewDocument) {
  TTransPresenter p("frmInvoice");
  EXPECT_FALSE(p.NewRefusal(true));
  EXPECT_EQ(p.NewRefusal(false), "You do not have the access right to add.");
  // Away from the first page, adding needs a document that is still being inserted. The right
  // alone is not enough, and the refusal text is the same as for a missing right.
  p.PageShown(TTransPage::Payment);
  EXPECT_EQ(p.NewRefusal(true), "You do not have the access right to add.") << "a stored document";
  p.HeaderStateChanged(TTransState::Insert);
  EXPECT_FALSE(p.NewRefusal(true));
}

TEST(TransPresenterTest, PageChangesAutoSaveAndCancelWithoutACurrentRecord) {
  TTransPresenter p("frmInvoice");
  std::string message;
  // The first flag reports an empty name, the second a missing warehouse. Only the second fills in
  // the message, so a caller must go by the result and not by the text.
  EXPECT_TRUE(p.PageChangeRefused(true, false, message));
  EXPECT_EQ(message, "") << "an empty name is refused silently";
  EXPECT_TRUE(p.PageChangeRefused(false, true, message));
  EXPECT_EQ(message, "Please select a Warehouse for this item.");
  EXPECT_FALSE(p.PageChangeRefused(false, false, message));

  struct Case {
    TTransState State;
    bool Modified, NameEmpty;
    // With a name given, unsaved work is saved in both situations. With an empty name,
    // deactivating does nothing, since the user may come back, while leaving cancels the entry. An
    // unmodified document in Browse needs neither.
    TPendingAction Deactivate, Leave;
  } cases[] = {
      {TTransState::Browse, false, false, TPendingAction::None, TPendingAction::None},
      {TTransState::Insert, false, false, TPendingAction::Save, TPendingAction::Save},
      {TTransState::Insert, false, true, TPendingAction::None, TPendingAction::Cancel},
      {TTransState::Edit, false, true, TPendingAction::None, TPendingAction::Cancel},
      {TTransState::Browse, true, false, TPendingAction::Save, TPendingAction::Save},
      {TTransState::Browse, true, true, TPendingAction::None, TPendingAction::Cancel},
  };
  for (const Case& c : cases) {
    // A fresh presenter for each case keeps the state and the modified flag of one from reaching
    // the next.
    TTransPresenter q("frmInvoice");
    q.HeaderStateChanged(c.State);
    q.DocumentModified = c.Modified;
    EXPECT_EQ(q.AutoSaveAction(c.NameEmpty), c.Deactivate) << static_cast<int>(c.State) << c.Modified << c.NameEmpty;
    EXPECT_EQ(q.LeaveAction(c.NameEmpty), c.Leave) << static_cast<int>(c.State) << c.Modified << c.NameEmpty;
  }

  // A cancel from code that left no current record makes the next step go
  // to the last document, once.
  p.Cancelled(true, false);
  EXPECT_TRUE(p.TakeGoLast());
  EXPECT_FALSE(p.TakeGoLast());
  p.Cancelled(false, false);
  EXPECT_FALSE(p.TakeGoLast());
}

TEST(TransPresenterTest, DrillDownBarCodePrintCodesAndRightsNames) {
  TTransPresenter p("frmInvoice");
  // A request is the document number, the separator 0x02 and the form name. The separator is added
  // as its own character because in one literal the "f" of the form name would be read as another
  // hex digit of the escape.
  std::string other = std::string("000123") + '\x02' + "frmSO";
  EXPECT_FALSE(p.TakeDrillDown(other));
  EXPECT_FALSE(other.empty()) << "another form's request stays";
  std::string mine = std::string("000123 ") + '\x02' + "frmInvoice";
  // The number comes back trimmed, and the request is emptied so that it cannot be taken twice.
  EXPECT_EQ(p.TakeDrillDown(mine), "000123");
  EXPECT_TRUE(mine.empty());

  // The settings are shared by the whole program, so a copy is kept and put back below; otherwise
  // the switch would stay on for later tests.
  const TProgramSettings saved = ProgramSettings();
  ProgramSettings().gBarCodeInvoice = true;
  // The move needs the switch, a newly inserted line and a part number that is not blank.
  EXPECT_TRUE(p.BarCodeMove(true, "WIDGET"));
  EXPECT_FALSE(p.BarCodeMove(false, "WIDGET")) << "an edited line stays";
  EXPECT_FALSE(p.BarCodeMove(true, " "));
  EXPECT_TRUE(TTransPresenter("frmCrMemo").BarCodeMove(true, "W")) << "credit memos share the switch";
  EXPECT_FALSE(TTransPresenter("frmSO").BarCodeMove(true, "W"));
  ProgramSettings() = saved;

  struct Code {
    const char* Form;
    char Code;
    const char* Key;
    // The four lending and borrowing forms share one rights name but keep print codes of their
    // own, so neither value can be derived from the other.
    const char* Rights;
  } codes[] = {{"frmInvoice", 'I', "INVOHD_ID", "mnuInvoice"}, {"frmPQ", 'Q', "SOHD_ID", "mnuPQ"},
               {"frmSO", 'O', "SOHD_ID", "mnuSOrder"},        {"frmCrMemo", 'C', "INVOHD_ID", "mnuCrMemo"},
               {"frmReceive", 'R', "RECEHD_ID", "mnuReceive"}, {"frmPO", 'P', "POHD_ID", "mnuPOrder"},
               {"frmDbMemo", 'D', "RECEHD_ID", "mnuDbMemo"},   {"frmLend", 'L', "SOHD_ID", "mnuBLR"},
               {"frmRLend", 'X', "INVOHD_ID", "mnuBLR"},       {"frmBorrow", 'F', "POHD_ID", "mnuBLR"},
               {"frmRBorrow", 'Y', "RECEHD_ID", "mnuBLR"}};
  for (const Code& c : codes) {
    EXPECT_EQ(TTransPresenter::ufPrintCode(c.Form).Code, c.Code) << c.Form;
    // The key field is a C string, so its text is compared and not its address.
    EXPECT_STREQ(TTransPresenter::ufPrintCode(c.Form).KeyField, c.Key) << c.Form;
    EXPECT_EQ(TTransPresenter::ufRightsMenuName(c.Form), c.Rights);
  }

  TTransPresenter q("frmInvoice");
  // The wording follows where the user is: the header asks about the transaction, the grid about
  // an item, and the payment page about the named entry, trimmed, or "entry" when no name is
  // given.
  EXPECT_EQ(q.DeleteQuestion(""), "Do you want to delete this transaction?");
  q.GridEnter();
  EXPECT_EQ(q.DeleteQuestion(""), "Do you want to delete this item?");
  q.PageShown(TTransPage::Payment);
  EXPECT_EQ(q.DeleteQuestion(" Cash Receipt "), "Do you want to delete this Cash Receipt?");
  EXPECT_EQ(q.DeleteQuestion(""), "Do you want to delete this entry?");
}

}  // namespace
}  // namespace norvik::test
