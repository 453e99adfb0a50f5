// Post To GL of the rows that are not sales or purchase documents: stock
// movements, builds, receipts and payments, their adjustment lines, bank
// deposits and withdrawals, and the journals of deleted documents.

#include <tuple>

#include "common/locale.h"
#include "posting_fixture.h"

namespace norvik::test {
namespace {

// Rows are written straight into the company's tables, one posting run is made, and the journals
// are read back through the key that each Add helper returned. A check usually looks at three
// things together: the journal lines with their post code, the posting flag of the source row, and
// a trial balance that nets to zero. Accounts, country and costing method come from the shared
// program settings, so a test has to set them before it calls Post. The derived fixture further
// down mixes the kinds in one run, to show that repeated and interrupted runs post each row once.
class PostingKindsTest : public PostingTest {
 protected:
  PostingKindsTest() {
    // Counter accounts told apart, so each line shows which one it took.
    TProgramSettings& s = ProgramSettings();
    // Four accounts are replaced here. The 5300 that stock adjustments take, and the 6100 and 7100
    // of credit and debit adjustments, stay as the base fixture set them.
    s.gAcctInventoryReceipt = "5400";
    s.gAcctInventoryIssue = "5500";
    s.gAcctDiscountAdjust = "6200";
    s.gAcctFinancialCharges = "8100";
  }

  // The bolts in a category of their own, with inventory account 1210.
  void BoltsInTheirOwnCategory() {
    // Revenue 4100 and cost 5100 are given as well, so that documents selling bolts can post; what
    // tells this category apart in the journals below is the inventory account 1210 beside the
    // 1300 of the other items.
    Write("GLCAT.DB", {S("GLCAT_ID", "900001"), S("GLCAT", "Spare"), S("AcctInventory", "1210"),
                       S("AcctPurchaseReturn", "5200"), S("AcctSalesReturn", "4200"), S("AcctRevenue", "4100"),
                       S("AcctCOGS", "5100")});
    // The item refers to its category by name, not by GLCAT_ID, so this value must repeat the one
    // written above. A name without a category row leaves the item's movements unposted with an
    // error row.
    Change("INVENTOR.DB", "PART_NO", "BOLT", S("GLCAT", "Spare"));
  }

  // Gives the flag as text. In these tests "0" is a row still waiting or refused and "1" a posted
  // one; "2" is set by hand for a row changed after posting.
  std::string Flag(const char* Table, const char* KeyField, const std::string& Key) {
    return Field(Table, KeyField, Key, "POST_FLAG");
  }
};

TEST_F(PostingKindsTest, StockMovementsPostAtTheirCostOrPrice) {
  // The sign of Qty chooses the side of the inventory line and the amount is taken without it: -5
  // at 4 credits inventory with 20, +3 at 4 debits it with 12.
  struct TCase {
    const char* Name;
    const char* TranType;
    double Qty, PartCost, UnitPrice;
    const char* PostCode;
    Journal Expected;
  };
  // PartCost and UnitPrice differ wherever both are given, so the amount shows which one was used.
  // The receipt gives 10 x 6 = 60, not 40; the issue gives 2 x 5 = 10, not 18. The last case, 3 x
  // 1.2345 = 3.7035, would show any rounding to cents.
  const std::vector<TCase> cases = {
      {"adjustment -5 at 4", "ADJUST", -5, 4, 0, "IA", {"Cr 1300 20", "Dr 5300 20"}},
      {"adjustment +3 at 4", "ADJUST", 3, 4, 0, "IA", {"Dr 1300 12", "Cr 5300 12"}},
      {"receipt valued at its unit price", "RECEIPT", 10, 4, 6, "IR", {"Dr 1300 60", "Cr 5400 60"}},
      {"issue valued at its cost", "ISSUE", -2, 5, 9, "II", {"Cr 1300 10", "Dr 5500 10"}},
      {"cost of four decimals", "ADJUST", 3, 1.2345, 0, "IA", {"Dr 1300 3.7035", "Cr 5300 3.7035"}},
  };
  std::vector<std::string> keys;
  // Keys are collected in the order of the cases, because the checks after the run pair them by
  // index.
  for (const TCase& c : cases) keys.push_back(AddMovement(c.TranType, "WIDGET", c.Qty, c.PartCost, c.UnitPrice));
  const std::string transfer = AddMovement("TRANSFER", "WIDGET", 4, 0);
  const TPostingOutcome outcome = Post();
  EXPECT_FALSE(outcome.Errors);
  // The transfer is in the table during this run too. It adds nothing to the count and raises no
  // error, so the count equals the number of cases.
  EXPECT_EQ(outcome.Posted, static_cast<int>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(JournalOf(keys[i], cases[i].PostCode), cases[i].Expected) << cases[i].Name;
    EXPECT_EQ(Flag("ADJUST.DB", "ADJ_ID", keys[i]), "1") << cases[i].Name;
    // The number kept on the movement must be the one in the journal header that its JOURHD_ID
    // points to.
    EXPECT_EQ(Field("ADJUST.DB", "ADJ_ID", keys[i], "JOUR_NO"),
              Header(Field("ADJUST.DB", "ADJ_ID", keys[i], "JOURHD_ID"), "Jour_No"));
  }
  EXPECT_EQ(HeaderOf(keys[0], "Note"), "Inventory Adjustment: WIDGET");
  EXPECT_EQ(HeaderOf(keys[0], "Jour_Type"), "GE");
  EXPECT_EQ(HeaderOf(keys[0], "Total_Debit_Amt"), "20");
  // Transfers are never posted.
  EXPECT_EQ(JournalsOf(transfer), 0);
  EXPECT_EQ(Flag("ADJUST.DB", "ADJ_ID", transfer), "0");
  ExpectTrialBalanceNetsToZero();

  // In the physical count method nothing of the stock is posted.
  ProgramSettings().gInventoryMethod = 1;
  // The method is switched only after the first run, which needed the stock to post. The transfer
  // from above is still waiting as well, so the zero below covers both rows.
  const std::string later = AddMovement("ADJUST", "WIDGET", 1, 4);
  EXPECT_EQ(Post().Posted, 0);
  EXPECT_EQ(Flag("ADJUST.DB", "ADJ_ID", later), "0");
}

TEST_F(PostingKindsTest, AMovementWithoutItemCategoryOrCostStaysUnpostedWithAnErrorRow) {
  // GHOST has no row in the inventory table, so there is no category from which to take an
  // account.
  const std::string ghost = AddMovement("ADJUST", "GHOST", -1, 4);
  Change("INVENTOR.DB", "PART_NO", "BOLT", S("GLCAT", "Nowhere"));
  const std::string bolt = AddMovement("RECEIPT", "BOLT", 10, 1, 1);
  // The periodic costing methods store no cost with an issue: the item's
  // cost of the period values it (50 / 10 = 5 a piece).
  ProgramSettings().gCostingMethod = 2;
  Change("INVENTOR.DB", "PART_NO", "WIDGET", F("END_COST", 50));
  Change("INVENTOR.DB", "PART_NO", "WIDGET", F("END_QTY", 10));
  // The unit price of 9 is there to be ignored: the journal expects 3 x 5 = 15, while the price
  // would give 27.
  const std::string issue = AddMovement("ISSUE", "WIDGET", -3, -1, 9);
  // With a quantity of zero the period cost cannot be worked out by division, so the issue of KIT
  // must end in an error row and not in a journal of some default amount.
  Change("INVENTOR.DB", "PART_NO", "KIT", F("END_QTY", 0));
  const std::string noCost = AddMovement("ISSUE", "KIT", -1, -1, 9);

  const TPostingOutcome outcome = Post();
  EXPECT_TRUE(outcome.Errors);
  EXPECT_EQ(outcome.Posted, 1);
  EXPECT_EQ(JournalOf(issue, "II"), (Journal{"Cr 1300 15", "Dr 5500 15"}));
  // The rows are expected sorted by their leading fields, not in the order the movements were
  // added: the bolt came before the kit but is listed last. The final field names the movement's
  // key, except for the missing category, where it names the item that refers to it.
  EXPECT_EQ(ErrorRows(), (std::vector<TPostingError>{
                             {"Adjustment", "Item No.", "GHOST", kMsgItemMissing, ghost},
                             {"Adjustment", "Part Cost", "KIT", kMsgNoPeriodCost, noCost},
                             {"Inventory", "Category", "Nowhere", kMsgCategoryMissing, "BOLT"}}));
  // A refused movement must keep no trace of a journal. Its flag stays "0", so a later run takes
  // it up again once the master data is right.
  for (const std::string& key : {ghost, bolt, noCost}) {
    EXPECT_EQ(JournalsOf(key), 0);
    EXPECT_EQ(Flag("ADJUST.DB", "ADJ_ID", key), "0");
    EXPECT_EQ(Field("ADJUST.DB", "ADJ_ID", key, "JOURHD_ID"), "");
  }
  ExpectTrialBalanceNetsToZero();
}

TEST_F(PostingKindsTest, ABuildBalancesItsComponentsAgainstTheAssembly) {
  BoltsInTheirOwnCategory();
  struct TCase {
    const char* Name;
    const char* TranType;
    double QtyBuild, PartCost;
    std::vector<TComponentSpec> Components;
    Journal Expected;  // empty: refused
  };
  // The assembly side is QtyBuild x PartCost and the component side is the sum of cost x quantity,
  // grouped by inventory account. Component quantities are for the whole build, not per kit: 2 x
  // 10 = 20 meets 2.5 x 8 = 20. With two categories, 2.5 x 4 = 10 and 4 x 1 = 4 meet 14. The last
  // case has 10 against 11 and is refused.
  const std::vector<TCase> cases = {
      {"build of 2 kits of 8 bolts", "BUILD", 2, 10, {{"BOLT", 2.5, 8}}, {"Cr 1210 20", "Dr 1300 20"}},
      {"unbuild: the sides swapped", "UNBUILD", 1, 10, {{"BOLT", 2.5, 4}}, {"Dr 1210 10", "Cr 1300 10"}},
      {"two categories", "BUILD", 1, 14, {{"BOLT", 2.5, 4}, {"WIDGET", 4, 1}}, {"Cr 1210 10", "Cr 1300 4", "Dr 1300 14"}},
      // 0.1 x 3 is not 0.3 in binary; both sides kept to four decimals agree.
      {"costs that only agree to four decimals", "BUILD", 1, 0.3, {{"BOLT", 0.1, 3}}, {"Cr 1210 0.3", "Dr 1300 0.3"}},
      {"components worth less than the assembly", "BUILD", 1, 11, {{"BOLT", 2.5, 4}}, {}},
  };
  std::vector<std::string> keys;
  int n = 0;
  for (const TCase& c : cases) {
    // The reference numbers follow the order of the cases, so the A5 in the error row below is the
    // fifth one. A case inserted before it changes that number.
    keys.push_back(AddBuild(c.TranType, ("A" + std::to_string(++n)).c_str(), "KIT", c.QtyBuild, c.PartCost,
                            c.Components));
  }
  Post();
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(JournalOf(keys[i], "BU"), cases[i].Expected) << cases[i].Name;
    // The empty journal of a refused build decides the expected flag too, so a new refused case
    // needs no extra field, but it does need its own error row below.
    EXPECT_EQ(Flag("BUILDHD.DB", "BUILDHD_ID", keys[i]), cases[i].Expected.empty() ? "0" : "1") << cases[i].Name;
  }
  EXPECT_EQ(HeaderOf(keys[0], "Note"), "Build: KIT ( A1 )");
  EXPECT_EQ(HeaderOf(keys[1], "Note"), "Unbuild: KIT ( A2 )");
  EXPECT_EQ(ErrorRows(), (std::vector<TPostingError>{{"BUILD", "Assembly Ref. No.", "A5", kMsgNotBalanced, "A5"}}));
  ExpectTrialBalanceNetsToZero();
}

TEST_F(PostingKindsTest, ReceiptsAndPaymentsPostTheirMoneyAgainstTheParty) {
  // An invoice and a receiving in EUR taken at 30, one of each in USD.
  const std::string eurInvoice = AddDocument({"INVOICE", "2001", "100", "0", "100", "0", "0", "EUR", 30, 1},
                                             {{"WIDGET", 1, "100"}});
  // Several receipts below are applied to the same invoice, together for more than its total.
  // Posting values each payment by itself, so this raises no error.
  const std::string usdInvoice = AddDocument({"INVOICE", "2002", "100", "0", "100"}, {{"WIDGET", 1, "100"}});
  const std::string eurReceiving = AddDocument({"RECEIVE", "R2001", "100", "0", "100", "0", "0", "EUR", 30, 1},
                                               {{"WIDGET", 1, "100"}});
  const std::string usdReceiving = AddDocument({"RECEIVE", "R2002", "80", "0", "80"}, {{"WIDGET", 1, "80"}});
  // The cases name the fields of a payment by position: reference, total, applied amount,
  // discount, cash part, check part, bank account, currency and rate. Without a bank account,
  // receipts debit 1130 and payments credit 1110; a given one such as 1120 replaces that.
  struct TCase {
    const char* Name;
    bool Vendor;
    TPaymentSpec Payment;
    std::vector<TApplicationSpec> Lines;
    Journal Expected;
  };
  // An exchange line needs a payment applied in full to a document that is found. Then the money
  // is valued at the payment's rate and the party at the document's: 100 x 32 = 3200 against 100 x
  // 30 = 3000 leaves 200 on 7200. A partly applied payment uses its own rate on both sides, 10 x
  // 32 = 320. A discount is added to the party's side: 95 + 5 = 100, and 40 + 2 = 42.
  const std::vector<TCase> cases = {
      {"EUR receipt at 32 in full on an invoice taken at 30: an exchange gain",
       false,
       {"R1", "100", "100", "0", "0", "0", "", "EUR", 32, 1},
       {{eurInvoice, "100"}},
       {"Dr 1130 3200", "Cr 1200 3000", "Cr 7200 200"}},
      {"EUR receipt at 28 in full: an exchange loss",
       false,
       {"R2", "100", "100", "0", "0", "0", "", "EUR", 28, 1},
       {{eurInvoice, "100"}},
       {"Dr 1130 2800", "Cr 1200 3000", "Dr 7200 200"}},
      {"partly applied EUR receipt: the total at its own rate, no exchange line",
       false,
       {"R3", "10", "5", "0", "0", "0", "", "EUR", 32, 1},
       {{eurInvoice, "5"}},
       {"Dr 1130 320", "Cr 1200 320"}},
      {"partly applied receipt to a bank account",
       false,
       {"R4", "150", "100", "0", "0", "0", "1120"},
       {{usdInvoice, "100"}},
       {"Dr 1120 150", "Cr 1200 150"}},
      {"receipt with a discount taken, in full",
       false,
       {"R5", "95", "95", "5"},
       {{usdInvoice, "95"}},
       {"Dr 1130 95", "Dr 4200 5", "Cr 1200 100"}},
      {"fully applied to no document: the total on the receivable",
       false,
       {"R6", "50", "50"},
       {{"NOSUCH", "50"}},
       {"Dr 1130 50", "Cr 1200 50"}},
      {"payment in full of a receiving",
       true,
       {"P1", "80", "80"},
       {{usdReceiving, "80"}},
       {"Cr 1110 80", "Dr 2100 80"}},
      {"EUR payment at 32 in full of a receiving taken at 30: an exchange loss",
       true,
       {"P2", "100", "100", "0", "0", "0", "", "EUR", 32, 1},
       {{eurReceiving, "100"}},
       {"Cr 1110 3200", "Dr 2100 3000", "Dr 7200 200"}},
      {"payment with a discount, partly applied",
       true,
       {"P3", "40", "20", "2", "0", "0", "1120"},
       {{usdReceiving, "20"}},
       {"Cr 1120 40", "Cr 5200 2", "Dr 2100 42"}},
  };
  std::vector<std::string> keys;
  for (const TCase& c : cases) keys.push_back(AddPayment(c.Vendor, c.Payment, c.Lines));
  // The invoices and receivings added above post in this run as well, which is why the number of
  // posted rows is not compared with the number of cases.
  const TPostingOutcome outcome = Post();
  EXPECT_FALSE(outcome.Errors);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(JournalOf(keys[i], cases[i].Vendor ? "AP" : "AR"), cases[i].Expected) << cases[i].Name;
    EXPECT_EQ(Flag(cases[i].Vendor ? "APPHD.DB" : "ARPHD.DB", cases[i].Vendor ? "APPHD_ID" : "ARPHD_ID", keys[i]), "1")
        << cases[i].Name;
  }
  EXPECT_EQ(HeaderOf(keys[0], "Jour_Type"), "CR");
  EXPECT_EQ(HeaderOf(keys[0], "Note"), "Cash Receipts Journal: Customer One R1");
  EXPECT_EQ(HeaderOf(keys[0], "Total_Debit_Amt"), "3200");
  // Index 6 is the first vendor case, P1. Adding a customer case before it shifts this index and
  // the one on the next line.
  EXPECT_EQ(HeaderOf(keys[6], "Jour_Type"), "CD");
  EXPECT_EQ(HeaderOf(keys[6], "Note"), "Cash Disbursements Journal: Vendor One P1");
  EXPECT_FALSE(Field("ARPHD.DB", "ARPHD_ID", keys[0], "LAST_POST").empty());
  ExpectTrialBalanceNetsToZero();
}

TEST_F(PostingKindsTest, InCountry14MoneyIsSplitIntoCashAndNotes) {
  // The country decides the accounts and the journal type during the run, so it has to be set
  // before Post.
  ProgramSettings().gCountry = kCountryTaiwan;
  struct TCase {
    const char* Name;
    bool Vendor;
    TPaymentSpec Payment;
    Journal Expected;
  };
  // Cash goes to 1110, a check received to 1210 and a check given to 2110, and a part of zero
  // writes no line. The parts make up the party's line: 60 + 40 = 100. Here 1210 has nothing to do
  // with the bolts, whose category this test does not create.
  const std::vector<TCase> cases = {
      {"cash and a check", false, {"R1", "100", "0", "0", "60", "40"}, {"Dr 1110 60", "Dr 1210 40", "Cr 1200 100"}},
      {"cash only", false, {"R2", "100", "0", "0", "100", "0"}, {"Dr 1110 100", "Cr 1200 100"}},
      {"a check only", false, {"R3", "100", "0", "0", "0", "100"}, {"Dr 1210 100", "Cr 1200 100"}},
      {"a payment by check", true, {"P1", "70", "0", "0", "0", "70"}, {"Cr 2110 70", "Dr 2100 70"}},
  };
  std::vector<std::string> keys;
  for (const TCase& c : cases) keys.push_back(AddPayment(c.Vendor, c.Payment));
  // Adjustment lines are not posted in country 14.
  const std::string line = AddApplication(false, keys[0], cases[0].Payment, {"", "10", "Discount"});
  // The adjustment line is passed over silently: it must not count as an error, and its flag stays
  // "0".
  EXPECT_FALSE(Post().Errors);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(JournalOf(keys[i], cases[i].Vendor ? "AP" : "AR"), cases[i].Expected) << cases[i].Name;
  }
  // The header changes with the country too: a receipt gets type GE here, where the test above
  // expects CR.
  EXPECT_EQ(HeaderOf(keys[0], "Jour_Type"), "GE");
  EXPECT_EQ(HeaderOf(keys[0], "Note"), "General Journal: Customer One R1");
  EXPECT_EQ(Flag("ARPDT.DB", "ARPDT_ID", line), "0");
  ExpectTrialBalanceNetsToZero();
}

TEST_F(PostingKindsTest, AnAccountOutsideTheChartGivesAnErrorRowAndLeavesTheRowUnposted) {
  const std::string receipt = AddPayment(false, {"R9", "100", "0", "0", "0", "0", "9999"});
  // Account 1100 is refused with the same message as the unknown 9999: an account on which nothing
  // may be posted directly counts as invalid.
  const std::string summary = AddPayment(true, {"P9", "100", "0", "0", "0", "0", "1100"});
  // Both accounts of this row are wrong, and both are reported: the check does not stop at the
  // first one. The error rows name a bank row by "T" and its key.
  const std::string deposit = AddBankRow("D", "500", "9999", "");
  // One sound row among the refused ones shows that a refusal ends that row and not the run.
  const std::string good = AddBankRow("D", "500", "1120", "1130");
  const TPostingOutcome outcome = Post();
  EXPECT_TRUE(outcome.Errors);
  EXPECT_EQ(outcome.Posted, 1);
  EXPECT_EQ(ErrorRows(), (std::vector<TPostingError>{
                             {"Bank", "Credit Account", "", kMsgAccountEmpty, "T" + deposit},
                             {"Bank", "Debit Account", "9999", kMsgAccountInvalid, "T" + deposit},
                             {"Payments", "Account No.", "1100", kMsgAccountInvalid, "P9"},
                             {"Receipts", "Account No.", "9999", kMsgAccountInvalid, "R9"}}));
  EXPECT_EQ(Flag("ARPHD.DB", "ARPHD_ID", receipt), "0");
  EXPECT_EQ(Flag("APPHD.DB", "APPHD_ID", summary), "0");
  EXPECT_EQ(Flag("DEPOSIT.DB", "DEPOSIT_ID", deposit), "0");
  EXPECT_EQ(JournalsOf(receipt) + JournalsOf(summary) + JournalsOf(deposit), 0);
  EXPECT_EQ(Flag("DEPOSIT.DB", "DEPOSIT_ID", good), "1");
}

TEST_F(PostingKindsTest, DepositsAndWithdrawalsDebitAndCreditTheirAccounts) {
  // The last two values are the debit and the credit account, in that order for both types. The
  // bank account 1120 is therefore third for a deposit and last for a withdrawal.
  const std::string deposit = AddBankRow("D", "500", "1120", "1130");
  const std::string withdrawal = AddBankRow("W", "75.5", "8100", "1120");
  // Empty accounts would give error rows for a real amount, as the test above shows for the credit
  // side. With an amount of zero they are not looked at. The small letter is accepted as the type.
  const std::string nothing = AddBankRow("d", "0", "", "");
  EXPECT_FALSE(Post().Errors);
  EXPECT_EQ(JournalOf(deposit, "DP"), (Journal{"Dr 1120 500", "Cr 1130 500"}));
  EXPECT_EQ(HeaderOf(deposit, "Note"), "Deposit to: First Bank");
  EXPECT_EQ(JournalOf(withdrawal, "DP"), (Journal{"Dr 8100 75.5", "Cr 1120 75.5"}));
  EXPECT_EQ(HeaderOf(withdrawal, "Note"), "Withdraw from: First Bank");
  // An amount of zero writes no journal; the row is posted all the same.
  EXPECT_EQ(JournalsOf(nothing), 0);
  // Marked as posted, the row is not taken up again by later runs.
  EXPECT_EQ(Flag("DEPOSIT.DB", "DEPOSIT_ID", nothing), "1");
  ExpectTrialBalanceNetsToZero();
}

TEST_F(PostingKindsTest, AdjustmentLinesPostByTheirKindAndOtherLinesAreLeftAlone) {
  struct TCase {
    bool Vendor;
    const char* Kind;
    Journal Expected;
  };
  // The kind chooses the counter account, and the party chooses the side. Credit Adjust and
  // Discount lower what is owed: they credit the receivable 1200 for a customer and debit the
  // payable 2100 for a vendor. Debit Adjust and Financial Charge raise it, with the sides the
  // other way round.
  const std::vector<TCase> cases = {
      {false, "Credit Adjust", {"Dr 6100 10", "Cr 1200 10"}},
      {false, "Debit Adjust", {"Cr 7100 10", "Dr 1200 10"}},
      {false, "Discount", {"Dr 6200 10", "Cr 1200 10"}},
      {false, "Financial Charge", {"Cr 8100 10", "Dr 1200 10"}},
      {true, "Credit Adjust", {"Cr 6100 10", "Dr 2100 10"}},
      {true, "Debit Adjust", {"Dr 7100 10", "Cr 2100 10"}},
      {true, "Discount", {"Cr 6200 10", "Dr 2100 10"}},
      {true, "Financial Charge", {"Dr 8100 10", "Cr 2100 10"}},
  };
  // Total and applied amount are zero because these lines post by themselves; the reference A1
  // turns up again in the journal notes.
  const TPaymentSpec ref{"A1", "0", "0"};
  std::vector<std::string> keys;
  // The size is read before the new key is added, so the second, fourth, sixth and eighth lines
  // are stored as -10. Their journals must still show 10.
  for (const TCase& c : cases) {
    // Stored with either sign: the amount is taken without it.
    keys.push_back(AddApplication(c.Vendor, "H00001", ref, {"", keys.size() % 2 ? "-10" : "10", c.Kind}));
  }
  // A line in the user's language.
  const std::string translated = AddApplication(false, "H00001", ref, {"", "4", "Rabatt"});
  // Payment lines and unknown kinds are not journalled and keep their flag.
  const std::string payment = AddApplication(false, "H00001", ref, {"", "10", "Payment"});
  const std::string unknown = AddApplication(true, "H00001", ref, {"", "10", "Refund"});
  const std::string journalKeyBefore = Counter("JOURHD_ID");
  // The dictionary translates one word. The two lines stored as "Discount" must post in this run
  // together with the one stored as "Rabatt", so a kind is recognised in English as well as in the
  // user's language.
  const TPostingOutcome outcome = Post(nullptr, [](const std::string& English) {
    return English == "Discount" ? std::string("Rabatt") : English;
  });
  EXPECT_FALSE(outcome.Errors);
  // The one added is the translated line. The payment line and the unknown kind are not counted.
  EXPECT_EQ(outcome.Posted, static_cast<int>(cases.size()) + 1);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(JournalOf(keys[i], cases[i].Vendor ? "AP" : "AR"), cases[i].Expected)
        << (cases[i].Vendor ? "vendor " : "customer ") << cases[i].Kind;
  }
  EXPECT_EQ(JournalOf(translated, "AR"), (Journal{"Dr 6200 4", "Cr 1200 4"}));
  // The party's name comes from its card.
  EXPECT_EQ(HeaderOf(keys[0], "Note"), "Payment Adjustment: Fixture Customer A1");
  EXPECT_EQ(HeaderOf(keys[4], "Note"), "Payment Adjustment: Fixture Vendor A1");
  EXPECT_EQ(Flag("ARPDT.DB", "ARPDT_ID", keys[0]), "1");
  ExpectTrialBalanceNetsToZero();
  for (const auto& [table, keyField, key] : {std::tuple{"ARPDT.DB", "ARPDT_ID", payment},
                                             std::tuple{"APPDT.DB", "APPDT_ID", unknown}}) {
    EXPECT_EQ(Flag(table, keyField, key), "0");
    EXPECT_EQ(Field(table, keyField, key, "JOURHD_ID"), "");
    EXPECT_EQ(JournalsOf(key), 0);
  }

  // Run again with only those lines left: no journal key or number is drawn.
  const std::string keyAfterFirst = Counter("JOURHD_ID");
  const std::string numberAfterFirst = Counter("JOUR_NO");
  // Proves that posting moves the counter at all; without this the two equalities after the second
  // run would show nothing.
  EXPECT_NE(keyAfterFirst, journalKeyBefore);
  EXPECT_EQ(Post().Posted, 0);
  EXPECT_EQ(Counter("JOURHD_ID"), keyAfterFirst);
  EXPECT_EQ(Counter("JOUR_NO"), numberAfterFirst);

  // A posted adjustment line changed into a payment line keeps its journal.
  Change("ARPDT.DB", "ARPDT_ID", keys[0], S("TRAN_TYPE", "Payment"));
  // Flag "2" makes the run look at the row again; with "1" it would be passed by and the test
  // would prove nothing. The old journal must survive, because the row is no longer of a kind that
  // could write a new one.
  Change("ARPDT.DB", "ARPDT_ID", keys[0], S("POST_FLAG", "2"));
  EXPECT_EQ(Post().Posted, 0);
  EXPECT_EQ(JournalOf(keys[0], "AR"), cases[0].Expected);
  EXPECT_EQ(Flag("ARPDT.DB", "ARPDT_ID", keys[0]), "2");
}

TEST_F(PostingKindsTest, ADeletedDocumentLosesItsJournal) {
  const std::string invoice = AddDocument({"INVOICE", "3001", "100", "5", "105"}, {{"WIDGET", 2, "100", "30"}});
  const std::string kept = AddDocument({"INVOICE", "3002", "50", "2.5", "52.5"}, {{"WIDGET", 1, "50", "30"}});
  const std::string receipt = AddPayment(false, {"R1", "105", "0"});
  Post();
  // The journal keys must be read now, since the source rows that hold them are gone after the
  // deletion.
  const std::string invoiceJournal = Field("INVOHD.DB", "INVOHD_ID", invoice, "JOURHD_ID");
  const std::string receiptJournal = Field("ARPHD.DB", "ARPHD_ID", receipt, "JOURHD_ID");
  // Five lines: revenue, tax, inventory, cost of goods and receivable. Checking them first makes
  // the zero after the second run meaningful.
  ASSERT_EQ(RowsOf("JOURDT.DB", invoiceJournal), 5);
  DeletePosted("INVOHD.DB", "INVOHD_ID", invoice);
  DeletePosted("ARPHD.DB", "ARPHD_ID", receipt);
  // A deleted government number alone: a history row without a journal.
  upLogDeletion("", "", "100001", "AB12345678", "3003", "", "", "");
  // Removing journals does not count as posting, so the result is zero although two journals
  // disappear.
  EXPECT_EQ(Post().Posted, 0);
  for (const std::string& journal : {invoiceJournal, receiptJournal}) {
    EXPECT_EQ(RowsOf("JOURHD.DB", journal), 0);
    EXPECT_EQ(RowsOf("JOURDT.DB", journal), 0);
    // The history row is found by the journal it names. "Y" marks it as dealt with.
    EXPECT_EQ(Field("DELHIST.DB", "JOURHD_ID", journal, "UPDATED"), "Y");
  }
  EXPECT_EQ(Field("DELHIST.DB", "IRS_NO", "AB12345678", "UPDATED"), "Y");
  // The neighbouring invoice shows that the removal goes by journal key and spares the rest.
  EXPECT_EQ(JournalsOf(kept), 1);
  ExpectTrialBalanceNetsToZero();
}

// One row of every kind the run posts, and one row deleted after posting.
class PostingEveryKindTest : public PostingKindsTest {
 protected:
  // The source keys, each of which posts to exactly one journal.
  std::vector<std::string> AddOneOfEach() {
    BoltsInTheirOwnCategory();
    // The invoice and the receiving are created before the list, because the receipt and the
    // payment in it need their keys.
    const std::string invoice =
        AddDocument({"INVOICE", "4001", "100", "0", "100", "0", "0", "EUR", 30, 1}, {{"WIDGET", 1, "100", "4"}});
    const std::string receiving = AddDocument({"RECEIVE", "R4001", "60", "3", "63"}, {{"WIDGET", 2, "60"}});
    // Applied in full at 31 to an invoice taken at 30, so the mixed run contains an exchange
    // difference too: 3100 against 3000.
    const TPaymentSpec receipt{"C1", "100", "100", "0", "0", "0", "", "EUR", 31, 1};
    const TPaymentSpec payment{"V1", "63", "63"};
    return {
        invoice,
        receiving,
        AddDocument({"CREDITMEMO", "C4001", "-50", "-2.5", "-52.5"}, {{"WIDGET", -1, "-50", "30"}}),
        AddDocument({"DEBITMEMO", "D4001", "-30", "0", "-30"}, {{"WIDGET", -1, "-30"}}),
        AddDocument({"AP EXPENSE", "B4001", "100", "0", "100"}, {{"6200", 0, "60"}, {"6100", 0, "40"}}),
        AddMovement("ADJUST", "WIDGET", -5, 4),
        AddMovement("RECEIPT", "BOLT", 100, 0, 0.25),
        AddMovement("ISSUE", "WIDGET", -1, 30, 45),
        AddBuild("BUILD", "K1", "KIT", 1, 1, {{"BOLT", 0.25, 4}}),
        AddPayment(false, receipt, {{invoice, "100"}}),
        AddPayment(true, payment, {{receiving, "63"}}),
        AddBankRow("D", "500", "1120", "1130"),
        AddBankRow("W", "20", "8100", "1120"),
        AddApplication(false, "H00001", receipt, {"", "3", "Financial Charge"}),
        AddApplication(true, "H00002", payment, {"", "2", "Discount"}),
    };
  }
};

TEST_F(PostingEveryKindTest, EveryJournalBalancesAndASecondRunPostsNothing) {
  const std::vector<std::string> keys = AddOneOfEach();
  const std::string toDelete = AddDocument({"INVOICE", "4009", "10", "0", "10"}, {{"INSTALL", 1, "10"}});
  const TPostingOutcome first = Post();
  EXPECT_FALSE(first.Errors) << ErrorRows().size();
  // The one added is the invoice meant for deletion. It has to be posted first, or there would be
  // no journal for the second run to remove.
  EXPECT_EQ(first.Posted, static_cast<int>(keys.size()) + 1);
  DeletePosted("INVOHD.DB", "INVOHD_ID", toDelete);
  const TPostingOutcome outcome = Post();
  EXPECT_FALSE(outcome.Errors) << ErrorRows().size();
  EXPECT_EQ(outcome.Posted, 0);
  EXPECT_EQ(JournalsOf(toDelete), 0);
  for (const std::string& key : keys) EXPECT_EQ(JournalsOf(key), 1) << key;
  ExpectTrialBalanceNetsToZero();
}

TEST_F(PostingEveryKindTest, AFailureHalfWayThenARerunPostsEachRowOnce) {
  const std::vector<std::string> keys = AddOneOfEach();
  int journals = 0;
  EXPECT_THROW(Post([&](const std::string&) {
                 // The callback runs inside the row's own transaction. With the 15 keys above, 15
                 // / 2 = 7, so the seventh journal is undone by the exception while the six before
                 // it stay committed.
                 if (++journals == static_cast<int>(keys.size()) / 2) throw Exception("disk full");
               }),
               Exception);
  // The audit row belongs to a run that reaches its end; an interrupted one leaves none.
  EXPECT_EQ(AuditPostRows(), 0);
  const TPostingOutcome outcome = Post();
  EXPECT_FALSE(outcome.Errors);
  // The rerun takes the failed row and those not yet reached: 15 - (7 - 1) = 9. Fewer would mean a
  // row was lost, more that one was posted twice.
  EXPECT_EQ(outcome.Posted, static_cast<int>(keys.size()) - (static_cast<int>(keys.size()) / 2 - 1));
  for (const std::string& key : keys) EXPECT_EQ(JournalsOf(key), 1) << key;
  ExpectTrialBalanceNetsToZero();
  EXPECT_EQ(Post().Posted, 0);
}

}  // namespace
}  // namespace norvik::test
