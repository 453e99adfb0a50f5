// The lookup window on its own: the date box of a date order, the memo
// column and its viewer, typed key searches in single- and double-byte
// languages, and the minimum window size.

#include "common/forms/lookup_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/db_memo_edit.h"
#include "lookup_fixture.h"
#include "modal_script.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"

namespace norvik::test {
namespace {

TDateTime InvoiceDate(int n) { return EncodeDate(2026, 1, 3 * n); }

// INVOICE: INV_NO I001.., INV_DATE every third day of January 2026, NOTES
// two lines ("Note n" / "line two n"; row 4 starts with a line break), RATE
// a float; the window browses it with every field and five orders.
class LookupFormTest : public LookupTest {
 protected:
  LookupFormTest() : table(NewTable("INVOICE")) {
    table.FieldDefs().Add("INV_NO", ftString, 10);
    table.FieldDefs().Add("INV_DATE", ftDate);
    table.FieldDefs().Add("NOTES", ftMemo, 10);
    table.FieldDefs().Add("RATE", ftFloat);
    table.IndexDefs().Add("", "INV_NO", {ixPrimary, ixUnique});
    table.IndexDefs().Add("byDate", "INV_DATE");
    table.IndexDefs().Add("byNo", "INV_NO");
    table.CreateTable();
    table.Open();
    for (int n = 1; n <= 9; ++n) {
      table.Append();
      table.FieldByName("INV_NO")->SetAsString("I00" + IntToStr(n));
      table.FieldByName("INV_DATE")->SetAsDateTime(InvoiceDate(n));
      table.FieldByName("NOTES")->SetAsString(n == 4 ? "\r\nhidden first " + IntToStr(n)
                                                     : "Note " + IntToStr(n) + "\r\nline two " + IntToStr(n));
      table.FieldByName("RATE")->SetAsFloat(n * 1.5);
      table.Post();
    }
    table.First();
    lookup = new TfrmLookup(nullptr);
    lookup->srcMain->SetDataSet(&table);
    lookup->edtDateSearch->SetrDateFormat(dfAmerican);
    for (const char* field : {"INV_NO", "INV_DATE", "NOTES", "RATE"}) {
      lookup->FieldList.Add(field);
      lookup->FieldLabelList.Add(field);
      lookup->FieldWidthList.Add("12");
    }
    for (auto [order, label] : {std::pair{"byDate", "Date"}, {"NOTES", "Notes"}, {"RATE", "Rate"},
                                {"byNo", "Number"}, {"INV_NO", "Number text"}}) {
      lookup->OrderList.Add(order);
      lookup->OrderLabelList.Add(label);
    }
  }
  ~LookupFormTest() override { lookup->Free(); }

  void ChooseOrder(const std::string& label) {
    lookup->cbxOrders->SetItemIndex(lookup->cbxOrders->Items().IndexOf(label));
    lookup->cbxOrdersChange(lookup->cbxOrders);
  }
  std::string Current() { return table.FieldByName("INV_NO")->AsString(); }

  TCountingTable& table;
  TfrmLookup* lookup = nullptr;
};

TEST_F(LookupFormTest, ADateOrderSearchesThroughTheDateBox) {
  lookup->upPrepareForm();
  EXPECT_EQ(lookup->SearchKind, skDate);
  EXPECT_TRUE(lookup->Indexed);
  EXPECT_EQ(lookup->FieldList[0], "INV_DATE");
  EXPECT_TRUE(lookup->edtDateSearch->Visible());
  EXPECT_FALSE(lookup->edtSearch->Visible());
  EXPECT_EQ(lookup->edtSearch->Width(), lookup->edtDateSearch->Width());

  // Entering the box shows the current record's date.
  lookup->edtDateSearchEnter(lookup->edtDateSearch);
  EXPECT_EQ(lookup->edtDateSearch->Caption(), ufDateToText(dfAmerican, InvoiceDate(1)));
  // Enter searches the nearest date on the index: the 14th finds the 15th.
  lookup->edtDateSearch->SetCaption(ufDateToText(dfAmerican, EncodeDate(2026, 1, 14)));
  Word key = VK_RETURN;
  lookup->edtDateSearchKeyUp(lookup->edtDateSearch, key, {});
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Current(), "I005");
  // Other keys release as they are.
  key = 'A';
  lookup->edtDateSearchKeyUp(lookup->edtDateSearch, key, {});
  EXPECT_EQ(key, 'A');
  // A text that is no date shows the current record's date instead.
  lookup->edtDateSearch->SetCaption("45/99/2026");
  lookup->edtDateSearchExit(lookup->edtDateSearch);
  EXPECT_EQ(lookup->edtDateSearch->Caption(), ufDateToText(dfAmerican, InvoiceDate(5)));
  EXPECT_EQ(Current(), "I005");
  // A typed key in a date order is the date box's business.
  char typed = '1';
  lookup->edtSearchKeyPress(typed);
  EXPECT_EQ(typed, '1');
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(LookupFormTest, AMemoOrderShowsOneLineAndOpensTheViewerInsteadOfClosing) {
  lookup->upPrepareForm();
  ChooseOrder("Notes");
  EXPECT_FALSE(lookup->Indexed);
  EXPECT_EQ(lookup->SearchKind, skMemo);
  EXPECT_EQ(lookup->FieldList[0], "NOTES");
  EXPECT_TRUE(lookup->btnShowMemo->Visible());
  EXPECT_TRUE(lookup->spbGoSearch->Visible());
  EXPECT_FALSE(lookup->edtDateSearch->Visible());
  EXPECT_EQ(lookup->spbGoSearch->Left(), lookup->edtSearch->Left() + lookup->edtSearch->Width() + 2);
  // The grid's text of a memo is one line of it.
  EXPECT_EQ(table.FieldByName("NOTES")->DisplayText(), "Note 1");
  table.MoveBy(3);
  EXPECT_EQ(table.FieldByName("NOTES")->DisplayText(), "hidden first 4");

  // The search button looks for the text anywhere in the memo, from the top.
  lookup->edtSearch->SetCaption("LINE TWO 7");
  lookup->spbGoSearch->Click();
  EXPECT_EQ(Current(), "I007");

  struct Viewer {
    std::string caption, text;
    bool readOnly, cancelShown;
  };
  std::vector<Viewer> viewers;
  {
    ModalScript<TForm> script([&](TForm* form) {
      auto* viewer = dynamic_cast<TfrmDBMemoEdit*>(form);
      ASSERT_NE(viewer, nullptr);
      viewers.push_back({viewer->Caption(), viewer->dbMemo->Caption(), viewer->dbMemo->ReadOnly(),
                         viewer->btnCancel->Visible()});
      form->SetModalResult(mrOk);
    });
    lookup->grdMainDblClick(lookup->grdMain);
    lookup->btnShowMemo->Click();
    lookup->grdMainEditButtonClick(lookup->grdMain);
  }
  ASSERT_EQ(viewers.size(), 3u);
  for (const Viewer& v : viewers) {
    EXPECT_EQ(v.caption, "Content of memo field.");
    EXPECT_EQ(v.text, "Note 7\r\nline two 7");
    EXPECT_TRUE(v.readOnly);
    EXPECT_FALSE(v.cancelShown);
  }
  EXPECT_EQ(lookup->ModalResult(), mrNone);
  EXPECT_EQ(Current(), "I007");

  // Any other kind closes the window with OK.
  ChooseOrder("Number");
  lookup->grdMainDblClick(lookup->grdMain);
  EXPECT_EQ(lookup->ModalResult(), mrOk);
}

TEST_F(LookupFormTest, AFloatSearchFieldIsNamedToTheDeveloperAndSearchesAsText) {
  lookup->upPrepareForm();
  ChooseOrder("Rate");
  EXPECT_EQ(lookup->SearchKind, skUnknown);
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{"For Developer only: Unknown field data type... RATE"}));
  EXPECT_TRUE(lookup->edtSearch->Visible());
  for (char key : std::string("13")) lookup->edtSearchKeyPress(key);
  EXPECT_EQ(Current(), "I009");
}

TEST_F(LookupFormTest, TypedKeysSearchTheIndexAndSelectWhatWasNotTyped) {
  lookup->upPrepareForm();
  ChooseOrder("Number");
  ASSERT_TRUE(lookup->Indexed);
  table.Last();
  for (char key : std::string("I0")) {
    lookup->edtSearchKeyPress(key);
    EXPECT_EQ(key, 0);
  }
  EXPECT_EQ(Current(), "I001");
  EXPECT_EQ(lookup->edtSearch->Caption(), "I001");
  EXPECT_EQ(lookup->edtSearch->SelStart(), 2);
  EXPECT_EQ(lookup->edtSearch->SelLength(), 2);
  EXPECT_EQ(lookup->TypedText, "I0");
  // Tab searches the box text and leaves the box.
  lookup->edtSearch->SetCaption("I008");
  Word tab = VK_TAB;
  lookup->edtSearchKeyDown(lookup->edtSearch, tab, {});
  EXPECT_EQ(tab, 0);
  EXPECT_EQ(Current(), "I008");
}

TEST_F(LookupFormTest, BackspaceRemovesWholeDoubleByteCharactersInTheirLanguages) {
  // One two-byte character (lead byte with the high bit) and one letter.
  const std::string typed = "\xA4\x40" "a";
  struct Case {
    TLanguages language;
    std::string afterOne, afterTwo;
  };
  for (const Case& c : {Case{Taiwanese, "\xA4\x40", ""}, Case{English, "\xA4\x40", "\xA4"}}) {
    lookup->Language = c.language;
    lookup->upPrepareForm();
    ChooseOrder("Number text");
    ASSERT_TRUE(lookup->Incremental);
    lookup->edtSearchEnter(lookup->edtSearch);
    lookup->edtSearch->SetCaption("typed");
    for (char key : typed) lookup->edtSearchKeyPress(key);
    EXPECT_EQ(lookup->TypedCount, 3);
    char back = '\b';
    lookup->edtSearchKeyPress(back);
    EXPECT_EQ(lookup->TypedText, c.afterOne) << c.language;
    back = '\b';
    lookup->edtSearchKeyPress(back);
    EXPECT_EQ(lookup->TypedText, c.afterTwo) << c.language;
    EXPECT_EQ(lookup->TypedCount, static_cast<int>(c.afterTwo.size()));
    // Nothing typed any more: the key is dropped and the grid goes to the top.
    EXPECT_EQ(back, c.afterTwo.empty() ? 0 : '\b');
    if (c.afterTwo.empty()) {
      EXPECT_EQ(Current(), "I001");
    }
  }
}

TEST_F(LookupFormTest, TheWindowKeepsItsMinimumSize) {
  lookup->upPrepareForm();
  ShowFormForTest(lookup);
  lookup->SetHeight(150);
  ProcessEvents();
  EXPECT_EQ(lookup->Height(), 200);
  lookup->SetWidth(100);
  ProcessEvents();
  EXPECT_EQ(lookup->Width(), 260);
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{"Dialog height is too small; reset it to minimum height.",
                                      "Dialog width is too small; reset it to minimum width."}));
  // The date box of the first order fills the search panel.
  EXPECT_EQ(lookup->edtDateSearch->Width(),
            lookup->pnlSearch->Width() - 2 * lookup->edtDateSearch->Left());
}

}  // namespace
}  // namespace norvik::test
