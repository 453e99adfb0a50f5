// The setup dialog's rules: stored encodings, country visibility, price level
// names, input checks before any row is written, and next numbers written back
// only where the user changed them, also while another process draws numbers.

#include "shell/setup_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/counters.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "platform/data/field.h"
#include "seeded_root.h"
#include "setup_fixture.h"

namespace norvik::test {
namespace {

// Each row is a round trip: the stored code picks an item, and that item writes a code back, so
// Written differs from Stored where the code was not recognised. With Four, "letterhead" gives
// item 1 and comes back as "Blank", because matching is case-sensitive. The fallback depends on
// the list: Four and Lend fall to item 1, while Two falls to item 0, "PrePrint".
TEST(SetupPrintingRules, PaperCodesAndItemsPerDocumentKind) {
  struct Case {
    TPaperChoices Choices;
    std::string Stored;
    int Item;            // item selected on loading Stored
    std::string Written;  // what that item writes back
  };
  const std::vector<Case> cases = {
      {TPaperChoices::Four, "PrePrint", 0, "PrePrint"},
      {TPaperChoices::Four, "Blank", 1, "Blank"},
      {TPaperChoices::Four, "LetterHead", 2, "LetterHead"},
      {TPaperChoices::Four, "Custom", 3, "Custom"},
      {TPaperChoices::Four, "", 1, "Blank"},
      {TPaperChoices::Four, "letterhead", 1, "Blank"},
      {TPaperChoices::Two, "Blank", 1, "Blank"},
      {TPaperChoices::Two, "PrePrint", 0, "PrePrint"},
      {TPaperChoices::Two, "", 0, "PrePrint"},
      {TPaperChoices::Two, "Custom", 0, "PrePrint"},
      {TPaperChoices::Lend, "PrePrint", 0, "PrePrint"},
      {TPaperChoices::Lend, "", 1, "Blank"},
      {TPaperChoices::Lend, "LetterHead", 1, "Blank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Choices));
    SCOPED_TRACE(c.Stored);
    EXPECT_EQ(ufPaperItem(c.Choices, c.Stored), c.Item);
    EXPECT_EQ(ufPaperCode(c.Choices, c.Item), c.Written);
  }
  // Items beyond the list write "Blank"; a two-choice list never writes more.
  EXPECT_EQ(ufPaperCode(TPaperChoices::Four, 7), "Blank");
  // Two has different fallbacks in each direction: an unknown code loads as item 0, "PrePrint",
  // but an item past the list is written as "Blank".
  EXPECT_EQ(ufPaperCode(TPaperChoices::Two, 3), "Blank");
  EXPECT_EQ(ufPaperCode(TPaperChoices::Lend, 2), "Blank");
}

TEST(SetupPrintingRules, PageSizeUnitAndCopies) {
  const std::vector<std::pair<std::string, int>> sizes = {
      {"HALF-PAGE", 0}, {"3/4-PAGE", 1}, {"FULL-PAGE", 2}, {"", 2}, {"half-page", 2}};
  for (const auto& [stored, item] : sizes) {
    EXPECT_EQ(ufPageSizeItem(stored), item) << stored;
    // The empty and lower-case texts load as item 2 by fallback, so they would be written back as
    // "FULL-PAGE" and cannot match themselves.
    if (!stored.empty() && stored != "half-page") {
      EXPECT_EQ(ufPageSizeCode(item), stored);
    }
  }
  EXPECT_EQ(ufLetterHeadUnitItem("in"), 0);
  EXPECT_EQ(ufLetterHeadUnitItem("cm"), 1);
  // "mm" shares the item of "cm", so loading it and saving again stores "cm".
  EXPECT_EQ(ufLetterHeadUnitItem("mm"), 1);
  EXPECT_EQ(ufLetterHeadUnitCode(0), "in");
  EXPECT_EQ(ufLetterHeadUnitCode(1), "cm");

  // Numbers are trimmed and pulled into 1 to 100, so "0" becomes 1 and "99999" becomes 100. Text
  // that is not made of digits alone gives no value, which is why "-1" is rejected instead of
  // being raised to 1.
  const std::vector<std::pair<std::string, std::optional<int>>> copies = {
      {"1", 1}, {" 3 ", 3}, {"100", 100}, {"101", 100}, {"99999", 100},
      {"0", 1}, {"", std::nullopt}, {"2x", std::nullopt}, {"-1", std::nullopt}};
  for (const auto& [text, value] : copies) EXPECT_EQ(ufCopiesValue(text), value) << text;
}

TEST(SetupAccountRules, CountryFourteenShowsNotesAndHidesPaymentAdjust) {
  struct Case {
    int Country;
    bool Retention;
    // The braces in the table fill this by position, so a change in the field order of
    // TAccountVisibility would shift the expected values without a compile error.
    TAccountVisibility Expected;
  };
  const std::vector<Case> cases = {
      {14, false, {true, true, false, false, false}},
      {15, false, {false, false, true, true, false}},
      {9, true, {false, false, true, true, true}},
      {19, false, {false, false, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Country);
    const TAccountVisibility v = ufAccountVisibility(c.Country, c.Retention);
    EXPECT_EQ(v.NotesReceivable, c.Expected.NotesReceivable);
    EXPECT_EQ(v.NotesPayable, c.Expected.NotesPayable);
    EXPECT_EQ(v.UnDepositedFunds, c.Expected.UnDepositedFunds);
    EXPECT_EQ(v.PaymentAdjustTab, c.Expected.PaymentAdjustTab);
    EXPECT_EQ(v.RetentionTax, c.Expected.RetentionTax);
  }
}

// A name holding only a space counts as blank, and the letter comes from the position: the second
// name becomes "B" and the fourth "D". The history label is appended as a sixth part.
TEST(SetupGeneralRules, BlankPriceNamesTakeTheirLevelLetter) {
  EXPECT_EQ(ufPriceDescText({"Retail", "", "Dealer", " ", ""}, "History Price"),
            "Retail, B, Dealer, D, E, History Price");
  // Reading back splits at the commas, trims each part and drops the sixth one, the history label.
  const TPriceNames loaded = ufPriceNamesFromDesc(" Retail , B,Dealer, D, E, History Price");
  EXPECT_EQ(loaded, (TPriceNames{"Retail", "B", "Dealer", "D", "E"}));
  // Loading leaves absent levels empty; filling in the letters is left to
  // ufPriceNamesWithDefaults.
  EXPECT_EQ(ufPriceNamesFromDesc("Only"), (TPriceNames{"Only", "", "", "", ""}));
  EXPECT_EQ(ufPriceNamesWithDefaults({}), (TPriceNames{"A", "B", "C", "D", "E"}));
}

TEST(SetupGeneralRules, NumbersAreCheckedBeforeAnyRowIsWritten) {
  // A rate needs at least one digit and may have one point, even a leading one. Spaces around it
  // are accepted, but signs and percent marks are not.
  const std::vector<std::pair<std::string, bool>> rates = {
      {"5", true}, {"5.25", true}, {".5", true}, {"1..5", false}, {"1.2.3", false},
      {"", false}, {".", false},   {"5%", false}, {"-1", false},  {" 7 ", true}};
  for (const auto& [text, valid] : rates) EXPECT_EQ(ufIsRateText(text), valid) << text;

  struct Case {
    std::string Key;
    std::string Value;
    bool Valid;
  };
  // The key decides which rule applies: "1..5" is refused for SaleTax but accepted for FOB, which
  // is free text. Ranges are checked as well, so month 0, 11 decimals and 101 copies fail.
  // Out-of-range copies are refused here, whereas ufCopiesValue turns "101" into 100.
  const std::vector<Case> cases = {
      {"SaleTax", "1..5", false},          {"PurchaseTax", "abc", false},
      {"InvoiceLetterHeadHeight", "1,5", false}, {"PQNumberOfCopy", "", false},
      {"Decimal", "2x", false},            {"FiscalYearStartingMonth", "4", true},
      {"FOB", "1..5", true},               {"InvoiceRemark1", "", true},
      {"RetentionTax", "0.5", true},       {"CostingMethod", "1", true},
      {"Decimal", "11", false},            {"DecimalUP", "10", true},
      {"FiscalYearStartingMonth", "0", false}, {"FiscalYearStartingMonth", "12", true},
      {"SONumberOfCopy", "101", false},    {"SONumberOfCopy", "0", false},
      {"PQNumberOfCopy", "100", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    if (c.Valid) {
      EXPECT_NO_THROW(upCheckSettingRows({{c.Key, "RscData", c.Value}}));
    } else {
      try {
        // A valid row goes first so that the key in the error must come from the offending row and
        // not simply from the start of the list.
        upCheckSettingRows({{"FOB", "RscMemo", "x"}, {c.Key, "RscData", c.Value}});
        ADD_FAILURE() << "accepted";
      } catch (const ESetupInputError& error) {
        EXPECT_EQ(error.Key(), c.Key);
        EXPECT_STREQ(error.what(), "Please enter a number.");
      }
    }
  }
}

TEST(SetupGeneralRules, PasswordRequiredNeedsTheUsersRowAndAPassword) {
  using R = TPasswordRequiredCheck;
  struct Case {
    bool WasRequired, RowExists, Stored;
    std::string P1, P2;
    R Expected;
  };
  // The rows show which condition wins. If the setting was already on, nothing else matters, even
  // without a user row. Otherwise a missing row is reported even when both passwords match. With a
  // row, two equal non-empty entries are enough, and two blank ones pass only if a password is
  // already stored. A mismatch fails even then, and "secret" against "secreT" is a mismatch.
  const std::vector<Case> cases = {
      {false, false, false, "secret", "secret", R::NoUserRow},
      {false, true, false, "", "", R::NoPassword},
      {false, true, false, "secret", "secreT", R::NoPassword},
      {false, true, true, "secret", "other", R::NoPassword},
      {false, true, false, "secret", "secret", R::Allowed},
      {false, true, true, "", "", R::Allowed},
      {true, false, false, "", "", R::Allowed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ufCheckPasswordRequired(c.WasRequired, c.RowExists, c.Stored, c.P1, c.P2),
              c.Expected)
        << c.RowExists << c.Stored << c.P1 << "/" << c.P2;
  }
}

class SetupRowsTest : public SeededRootTest {
 protected:
  // Every settings row as name -> data and memo.
  std::map<std::string, std::string> AllRows() {
    // This is the data module's own table, so taking a snapshot moves its cursor to the end.
    TCTable& rows = *DataModule().tblSysRsc;
    std::map<std::string, std::string> all;
    rows.First();
    while (!rows.Eof()) {
      all[rows.FieldByName("RscName")->AsString()] =
          rows.FieldByName("RscData")->AsString() + "|" + rows.FieldByName("RscMemo")->AsString();
      rows.Next();
    }
    return all;
  }
};

TEST_F(SetupRowsTest, AnInvalidTaxRateLeavesEverySettingsRowAsItWas) {
  TdbmMain& dbm = StartDataModule();
  const auto before = AllRows();
  // Three valid rows stand before the bad SaleTax, so writing row by row with a check at each step
  // would already have changed the table when the error came.
  const std::vector<TSettingRow> rows = {{"FOB", "RscMemo", "Shipping point"},
                                         {"FiscalYearStartingMonth", "RscData", "7"},
                                         {"InvoiceNo", "RscData", "DatePlusSequential"},
                                         {"SaleTax", "RscData", "1..5"},
                                         {"PurchaseTax", "RscData", "3"}};
  EXPECT_THROW(upWriteSettingRows(*dbm.dbaseNorvik, *dbm.tblSysRsc, rows), ESetupInputError);
  EXPECT_EQ(AllRows(), before);
  // A refused input must not leave a transaction open on the shared database.
  EXPECT_FALSE(dbm.dbaseNorvik->InTransaction());
}

TEST_F(SetupRowsTest, AFailureInsideTheTransactionUndoesTheRowsWrittenBeforeIt) {
  TdbmMain& dbm = StartDataModule();
  const auto before = AllRows();
  const std::vector<TSettingRow> rows = {{"FOB", "RscMemo", "Shipping point"},
                                         {"SaleTax", "RscData", "8.25"},
                                         {"NewSettingRow", "RscData", "x"}};
  // The rows themselves are valid, and the callback supplies the failure. Comparing whole maps
  // afterwards also catches an added row, which would show up as an extra key.
  EXPECT_THROW(upWriteSettingRows(*dbm.dbaseNorvik, *dbm.tblSysRsc, rows,
                                  [] { throw std::runtime_error("category post failed"); }),
               std::runtime_error);
  EXPECT_EQ(AllRows(), before);

  // The same rows succeed without the callback, so the earlier exception did not come from the
  // input check, and the failed call left the table usable.
  upWriteSettingRows(*dbm.dbaseNorvik, *dbm.tblSysRsc, rows);
  EXPECT_EQ(ufGetRsc(*dbm.tblSysRsc, "FOB", "RscMemo"), "Shipping point");
  EXPECT_EQ(ufGetRsc(*dbm.tblSysRsc, "SaleTax", "RscData"), "8.25");
  EXPECT_EQ(ufGetRsc(*dbm.tblSysRsc, "NewSettingRow", "RscData"), "x");
}

// ---- Next numbers against another process ----

class NextNumbersTest : public SeededRootTest {
 protected:
  NextNumbersTest() {
    // Low retry and wait settings keep a lock conflict from holding up the test for long.
    session.LockRetryCount = 1;
    session.LockWaitTime = 1;
    directory = session.OpenDirectory("ID", IdFolder());
    table.SetDataDirectory(directory);
    table.SetTableName("ID.DB");
  }
  ~NextNumbersTest() override {
    // Field closes the table itself, but an exception between its Open and Close can leave it
    // open. The table has to be closed before the directory it reads from.
    if (table.Active()) table.Close();
    session.CloseDirectory(directory);
  }
  std::string IdFolder() const { return (Company() / "ID").string(); }
  std::string Field(const std::string& Key, const std::string& Name) {
    // Opening and closing around each read fetches the value afresh and leaves the table closed
    // for the calls that follow.
    table.Open();
    EXPECT_TRUE(table.FindKey({Variant(Key)})) << Key;
    std::string value = table.FieldByName(Name)->AsString();
    table.Close();
    return value;
  }

  // Members are destroyed in reverse order, so the table goes before the session.
  TDataSession session;
  TDataDirectory* directory = nullptr;
  TCTable table{nullptr};
};

TEST_F(NextNumbersTest, OkWritesNothingOverNumbersAnotherProcessDrewMeanwhile) {
  // The values must be loaded before the other process draws, so that they are stale for INVO_NO
  // by the time they are saved.
  const std::vector<TNextNumber> loaded = ufLoadNextNumbers(table, NextNumberKeys());
  ASSERT_EQ(loaded.size(), NextNumberKeys().size());
  std::map<std::string, std::string> at;
  for (const TNextNumber& n : loaded) {
    EXPECT_TRUE(n.Found) << n.Key;
    at[n.Key] = n.Loaded;
  }
  EXPECT_FALSE(table.Active());

  {
    ForkedProcess other(
        [&](StepChannel& c) { DrawAndRelease(c, IdFolder(), "INVO_NO", 3); });
    other.Send("go");
    const std::string released = other.Receive();
    // These checks stop the test on failure, because the later comparisons prove nothing unless
    // the other process really drew and released numbers.
    ASSERT_EQ(released.find("error"), std::string::npos) << released;
    EXPECT_EQ(other.Wait(), 0);
  }
  const std::string invoAfterOther = Field("INVO_NO", "Value");
  const std::string salvageAfterOther = Field("INVO_NO", "SalvageNo");
  // If the counter had not moved or no released number were stored, the later checks for unchanged
  // values would pass without testing anything.
  ASSERT_NE(invoAfterOther, at["INVO_NO"]);
  ASSERT_FALSE(salvageAfterOther.empty());

  // OK with every edit as loaded, a typed change of PQ_NO, and a typed
  // change of CREDIT_NO whose counter nobody moved.
  std::vector<TNextNumberEdit> edits;
  // Typed equal to Loaded marks a counter as untouched by the user.
  for (const TNextNumber& n : loaded) edits.push_back({n.Key, n.Loaded, n.Loaded});
  for (TNextNumberEdit& e : edits) {
    if (e.Key == "PQ_NO") e.Typed = "20001";
  }
  // The result lists the refused keys. INVO_NO is not among them although its stored value no
  // longer matches Loaded, because an untouched edit is skipped and not compared.
  EXPECT_TRUE(upSaveNextNumbers(table, edits).empty());
  EXPECT_EQ(Field("INVO_NO", "Value"), invoAfterOther);
  EXPECT_EQ(Field("INVO_NO", "SalvageNo"), salvageAfterOther);
  EXPECT_EQ(Field("PQ_NO", "Value"), "20001");

  // A typed change of a counter the other process moved is refused.
  std::vector<TNextNumberEdit> changed = {{"INVO_NO", at["INVO_NO"], "50001"},
                                          {"SO_NO", at["SO_NO"], " 60001 "}};
  // Loaded is stale for INVO_NO, so its change is refused, but that does not hold back SO_NO in
  // the same call. The typed " 60001 " is stored without its spaces.
  EXPECT_EQ(upSaveNextNumbers(table, changed), std::vector<std::string>{"INVO_NO"});
  EXPECT_EQ(Field("INVO_NO", "Value"), invoAfterOther);
  EXPECT_EQ(Field("INVO_NO", "SalvageNo"), salvageAfterOther);
  EXPECT_EQ(Field("SO_NO", "Value"), "60001");
}

TEST_F(NextNumbersTest, AChangedCounterForgetsItsReleasedNumbers) {
  // This puts 10007 into SalvageNo, so that there is a released number to lose.
  ufSalvageLastNo("SET", table, "PO_NO", "10007");
  // Results follow the order of the requested keys, and a key without a row still gets an entry,
  // with Found false.
  const std::vector<TNextNumber> loaded = ufLoadNextNumbers(table, {"PO_NO", "NO_SUCH_NO"});
  EXPECT_TRUE(loaded[0].Found);
  EXPECT_FALSE(loaded[1].Found);
  EXPECT_EQ(Field("PO_NO", "SalvageNo"), "10007");
  // The edit for NO_SUCH_NO counts as changed, "" to "1", yet a key without a row is not reported
  // as refused.
  EXPECT_TRUE(upSaveNextNumbers(table, {{"PO_NO", loaded[0].Loaded, "30001"},
                                        {"NO_SUCH_NO", "", "1"}})
                  .empty());
  EXPECT_EQ(Field("PO_NO", "Value"), "30001");
  // Writing a typed number clears the released one, unlike the untouched INVO_NO in the test
  // above, whose SalvageNo stays.
  EXPECT_EQ(Field("PO_NO", "SalvageNo"), "");
}

}  // namespace
}  // namespace norvik::test
