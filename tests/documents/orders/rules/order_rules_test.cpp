// Sales orders, quotations, credit memos and lendings against the fixture
// company: a quotation taken into an order stays open, the order taken into
// invoices closes as they ship it; a credit memo stores its figures
// negative, a scanned line -1, returns stock and posts "SR"; lend 10,
// return 4, invoice 6 closes the lending, and only the invoice moves stock
// or reaches the ledger.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "documents/order_document.h"
#include "documents/order_rules.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/posting.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "support/document_rows.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// Works the sales-side documents without forms and compares the document in memory with what its
// save writes to the tables. Start and AddLine fill a document by the same text calls for each
// kind, Open lists the source documents that still have something open, and Import takes their
// lines over. Source quantities, stock and the customer's balance change on Save and not on
// import. A list from Open is a snapshot, so the tests read it again after a save before they go
// on with what is left.
class OrderRulesTest : public ::testing::Test {
 protected:
  OrderRulesTest() {
    upAllDocumentsTestSettings();
    itemId = company.ItemId(fixture::kStockItem);
    mainId = company.WarehouseId(fixture::kMainWarehouse);
    customerId = company.CustomerId();
    TCTable customers(nullptr);
    customers.SetDatabaseName("Norvikdbase");
    customers.SetTableName("CUSTOMER.DB");
    customers.Open();
    // Moves the table to the customer's row, from which the name is then read; Start enters the
    // customer by that name and not by key.
    EXPECT_TRUE(customers.FindKey({Variant(customerId)}));
    customerName = ufTrimStr(customers.FieldByName("CUST_NAME")->AsString());
    customers.Close();
  }

  // A new document of Kind for the fixture customer with one line of the
  // stock item from MAIN per quantity given.
  void Start(TOrderTransDocument& Doc, std::vector<std::string> Qtys = {}) {
    // The ASSERTs here and in AddLine leave only the helper, so a test continues after such a
    // failure and reports its own as well.
    ASSERT_EQ(Doc.New(), "");
    ASSERT_EQ(Doc.SetHeaderText("CUST_NAME", customerName), "");
    for (const std::string& qty : Qtys) AddLine(Doc, qty);
  }
  void AddLine(TOrderTransDocument& Doc, const std::string& Qty) {
    const std::size_t line = Doc.LineCount();
    const TLineEditResult part = Doc.SetLineText(line, "PART_NO", fixture::kStockItem);
    ASSERT_FALSE(part.Refused) << part.Message;
    Doc.SetLineText(line, "WH_NO", fixture::kMainWarehouse);
    // With a price of 10 the expected totals are ten times the quantities.
    Doc.SetLineText(line, "UNIT_PRICE", "10");
    // An empty quantity is not written at all, so that the default for a scanned line can show
    // itself.
    if (!Qty.empty()) Doc.SetLineText(line, "QTY", Qty);
  }

  std::vector<TSourceDocument> Open(TSourceKind Kind, const std::string& CustId) {
    // The tables live only for this call; the documents are returned by value and stay usable
    // afterwards.
    TOrderTables tables;
    return ufOpenSourceDocuments(tables.Opener(), Kind, CustId);
  }

  // A float field of a source line (SODT.DB or SODTLB.DB) by its key.
  static double LineQty(const char* Table, const std::string& SodtId, const char* Field) {
    TCTable lines(nullptr);
    lines.SetDatabaseName("Norvikdbase");
    lines.SetTableName(Table);
    // Selects the index on the line's key, because FindKey searches by the index in use.
    lines.SetIndexName("SODT_ID");
    lines.Open();
    // -9999 stands for a line that was not found, so a missing row cannot pass for a quantity of
    // 0.
    const double qty = lines.FindKey({Variant(SodtId)}) ? lines.FieldByName(Field)->AsFloat() : -9999;
    lines.Close();
    return qty;
  }
  double OnHand() { return ufStockOnHand(itemId, mainId); }
  Currency Balance() {
    TCTable customers(nullptr);
    customers.SetDatabaseName("Norvikdbase");
    customers.SetTableName("CUSTOMER.DB");
    customers.Open();
    customers.FindKey({Variant(customerId)});
    const Currency balance = customers.FieldByName("CURR_BAL")->AsCurrency();
    customers.Close();
    return balance;
  }
  // Journal headers: "Post_Code|Header_ID|debit|credit".
  static std::vector<std::string> Journals() {
    TCTable journals(nullptr);
    journals.SetDatabaseName("Norvikdbase");
    journals.SetTableName("JOURHD.DB");
    journals.Open();
    std::vector<std::string> rows;
    for (journals.First(); !journals.Eof(); journals.Next()) {
      // Joins the fields into one text so that a test can check the code and the document key as a
      // prefix.
      rows.push_back(journals.FieldByName("Post_Code")->AsString() + "|" + journals.FieldByName("Header_ID")->AsString() +
                     "|" + ToString(journals.FieldByName("Total_Debit_Amt")->AsCurrency()) + "|" +
                     ToString(journals.FieldByName("Total_Credit_Amt")->AsCurrency()));
    }
    journals.Close();
    return rows;
  }

  // Takes the open documents' lines into Doc by Import.
  template <typename F>
  void Import(TOrderTransDocument& Doc, F Import) {
    // Inside this body the name Import means the parameter, not the method, so the lambda calls
    // the function passed in and there is no recursion. upRunImport supplies the target document
    // and the environment.
    upRunImport(Doc, {}, [&](TSalesDocument& Target, const TImportEnv& Env) { Import(Target, Env); });
  }

  TFixtureCompany company;
  std::string itemId, mainId, customerId, customerName;
};

// Follows 10 units from quotation to order to two invoices of 6 and 4, and checks at each step
// which source is still open.
TEST_F(OrderRulesTest, AQuotationStaysOpenInAnOrderAndTheOrderClosesAsInvoicesShipIt) {
  TOrderTransDocument quotation(TSalesKind::Quotation);
  Start(quotation, {"10"});
  ASSERT_EQ(quotation.Save(), "");
  const std::string quotationLine = quotation.Document().Lines[0].Text("SODT_ID");
  const double stock0 = OnHand();

  // The quotation into an order: all its lines, the order's own keys.
  std::vector<TSourceDocument> quotations = Open(TSourceKind::Quotation, customerId);
  ASSERT_EQ(quotations.size(), 1u);
  ASSERT_EQ(quotations[0].Lines.size(), 1u);
  EXPECT_EQ(quotations[0].Lines[0].Number("QTY_UNSHIP"), 10);
  TOrderTransDocument order(TSalesKind::SalesOrder);
  Start(order);
  Import(order, [&](TSalesDocument& Target, const TImportEnv& Env) {
    upImportQuotations(Target, quotations[0], {&quotations[0]}, Env);
  });
  ASSERT_EQ(order.LineCount(), 1u);
  EXPECT_EQ(order.LineText(0, "QTY"), "10.00");
  EXPECT_EQ(order.HeaderText("TRAN_TYPE"), "SO");
  ASSERT_EQ(order.Save(), "");
  // Read after the save; the invoice line is expected to carry this same key.
  const std::string orderLine = order.Document().Lines[0].Text("SODT_ID");
  // Orders and quotations share their tables: each has its own keys.
  EXPECT_NE(order.Document().Key(), quotation.Document().Key());
  EXPECT_NE(orderLine, quotationLine);
  EXPECT_EQ(order.Document().Number(), quotation.Document().Number()) << "each kind numbers its own documents";
  EXPECT_EQ(Open(TSourceKind::Quotation, customerId).size(), 1u) << "the quotation stays open";
  EXPECT_EQ(OnHand(), stock0) << "orders and quotations move no stock";
  EXPECT_EQ(LineQty("SODT.DB", orderLine, "QTY_SHIP"), 0) << "empty shipped quantity saved as 0";
  EXPECT_EQ(order.LineText(0, "QTY_SHIP"), "") << "0 shows as an empty cell";

  // The first invoice ships 6 of the 10.
  std::vector<TSourceDocument> orders = Open(TSourceKind::SalesOrder, customerId);
  ASSERT_EQ(orders.size(), 1u);
  TOrderTransDocument invoice(TSalesKind::Invoice);
  Start(invoice);
  Import(invoice, [&](TSalesDocument& Target, const TImportEnv& Env) {
    upImportIntoInvoice(Target, orders[0], {&orders[0]}, Env);
  });
  ASSERT_EQ(invoice.LineCount(), 1u);
  // The invoice line keeps the order line's key, which links the shipped quantity to the right row
  // of SODT.DB. An order made from a quotation gets a new key instead, so shipping the order
  // leaves the quotation's line at 0.
  EXPECT_EQ(invoice.Document().Lines[0].Text("SODT_ID"), orderLine);
  EXPECT_EQ(invoice.Document().Lines[0].Text("IMPORTED"), "SO");
  EXPECT_EQ(invoice.HeaderText("NOTE"), "Imported from Sales Order: " + order.Document().Number());
  EXPECT_EQ(invoice.HeaderText("SO_NO"), order.Document().Number());
  EXPECT_EQ(invoice.HeaderText("TRAN_TYPE"), "INVOICE");
  EXPECT_EQ(invoice.LineText(0, "QTY"), "10.00");
  // Ships part of the order: QTY becomes 6 while QTY_ORDER keeps the 10 taken over.
  invoice.SetLineText(0, "QTY", "6");
  EXPECT_EQ(invoice.LineText(0, "QTY_ORDER"), "10.00") << "an imported line keeps the quantity taken over";
  EXPECT_EQ(LineQty("SODT.DB", orderLine, "QTY_SHIP"), 0) << "nothing moves before the save";
  ASSERT_EQ(invoice.Save(), "");
  EXPECT_EQ(LineQty("SODT.DB", orderLine, "QTY_SHIP"), 6);
  EXPECT_EQ(LineQty("SODT.DB", quotationLine, "QTY_SHIP"), 0) << "the quotation line is another line";
  EXPECT_EQ(OnHand(), stock0 - 6);
  // Read again because the list in hand still says 10 open; after the save it is 10 - 6 = 4, and
  // the second invoice is filled from this new list.
  orders = Open(TSourceKind::SalesOrder, customerId);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].Lines[0].Number("QTY_UNSHIP"), 4);

  // The second invoice ships the rest: the order is no longer offered.
  TOrderTransDocument second(TSalesKind::Invoice);
  Start(second);
  Import(second, [&](TSalesDocument& Target, const TImportEnv& Env) {
    upImportIntoInvoice(Target, orders[0], {&orders[0]}, Env);
  });
  EXPECT_EQ(second.LineText(0, "QTY"), "4.00");
  ASSERT_EQ(second.Save(), "");
  EXPECT_EQ(LineQty("SODT.DB", orderLine, "QTY_SHIP"), 10);
  EXPECT_TRUE(Open(TSourceKind::SalesOrder, customerId).empty());
  EXPECT_EQ(OnHand(), stock0 - 10);
  TOrderTables tables;
  // One delivered line for each invoice, the 6 and the 4.
  EXPECT_EQ(ufDeliveredLines(tables.Opener(), TSourceKind::SalesOrder, orderLine, false).size(), 2u);

  // Quotations go into invoices too: their number into PQ_NO.
  quotations = Open(TSourceKind::Quotation, customerId);
  // The quotation is still on offer although its order has been shipped in full. The third invoice
  // is checked in memory only and never saved.
  ASSERT_EQ(quotations.size(), 1u);
  TOrderTransDocument third(TSalesKind::Invoice);
  Start(third);
  Import(third, [&](TSalesDocument& Target, const TImportEnv& Env) {
    upImportIntoInvoice(Target, quotations[0], {&quotations[0]}, Env);
  });
  EXPECT_EQ(third.HeaderText("PQ_NO"), quotation.Document().Number());
  EXPECT_EQ(third.HeaderText("SO_NO"), "");
  EXPECT_EQ(third.Document().Lines[0].Text("IMPORTED"), "PQ");
  EXPECT_EQ(third.HeaderText("NOTE"), "Imported from Quotation: " + quotation.Document().Number());
  EXPECT_TRUE(Open(TSourceKind::Quotation, "NOBODY").empty()) << "other customers' documents are not offered";
}

TEST_F(OrderRulesTest, TwoOrdersGoIntoOneInvoiceInTheChosenOrder) {
  TOrderTransDocument first(TSalesKind::SalesOrder), second(TSalesKind::SalesOrder);
  Start(first, {"2"});
  // Set before the save so that it is stored with the order; the two orders get different values
  // to show later whose header was taken.
  first.Document().Header.Set("SHIP_VIA", "Truck");
  ASSERT_EQ(first.Save(), "");
  Start(second, {"3", "4"});
  second.Document().Header.Set("SHIP_VIA", "Rail");
  ASSERT_EQ(second.Save(), "");
  std::vector<TSourceDocument> orders = Open(TSourceKind::SalesOrder, customerId);
  ASSERT_EQ(orders.size(), 2u);
  TOrderTransDocument invoice(TSalesKind::Invoice);
  Start(invoice);
  const std::string number = invoice.Document().Number();
  Import(invoice, [&](TSalesDocument& Target, const TImportEnv& Env) {
    // The second argument gives the header and the list gives the lines in its own order. Here the
    // header comes from the first order, and the lines run 3 and 4 from the second order, then 2
    // from the first.
    upImportIntoInvoice(Target, orders[0], {&orders[1], &orders[0]}, Env);
  });
  ASSERT_EQ(invoice.LineCount(), 3u);
  EXPECT_EQ(invoice.LineText(0, "QTY"), "3.00");
  EXPECT_EQ(invoice.LineText(2, "QTY"), "2.00");
  EXPECT_EQ(invoice.HeaderText("SHIP_VIA"), "Truck") << "the header of the order the user stands on";
  EXPECT_EQ(invoice.Document().Number(), number) << "the invoice keeps its number";
  EXPECT_EQ(invoice.HeaderText("NOTE"), "Imported from Sales Order: " + second.Document().Number() + ", " + first.Document().Number());
  // (3 + 4 + 2) units at 10 each.
  EXPECT_EQ(invoice.HeaderText("TOTAL"), "90.00");
}

TEST_F(OrderRulesTest, ACreditMemoStoresItsFiguresNegativeReturnsStockAndPostsSR) {
  // Credit memos have no switch of their own for scanned lines and follow the one for invoices.
  // Without it the line added with an empty quantity below would not get its -1.
  ProgramSettings().gBarCodeInvoice = true;
  const double stock0 = OnHand();
  const Currency balance0 = Balance();
  TOrderTransDocument memo(TSalesKind::CreditMemo);
  Start(memo);
  // Typed quantities: 5 and -5 both store -5; rounded to the quantity decimals.
  AddLine(memo, "5");
  EXPECT_EQ(memo.LineText(0, "QTY"), "-5.00");
  memo.SetLineText(0, "QTY", "-5");
  EXPECT_EQ(memo.LineText(0, "QTY"), "-5.00");
  // Rounded to two decimals and turned negative: 4.996 becomes 5.00 and is stored as -5.
  memo.SetLineText(0, "QTY", "4.996");
  EXPECT_EQ(memo.Document().Lines[0].Number("QTY"), -5);
  EXPECT_EQ(memo.LineText(0, "QTY_ORDER"), "-5.00");
  // A scanned line: one returned unit, not one sold.
  AddLine(memo, "");
  EXPECT_EQ(memo.LineText(1, "QTY"), "-1.00");
  // Discount and charge: negative, rounded to the unit-price decimals; a
  // cleared charge stays empty.
  EXPECT_EQ(memo.SetHeaderText("DISC_AMT", "1.2345"), "");
  // 1.2345 is rounded to 1.23 and stored negative.
  EXPECT_EQ(memo.HeaderText("DISC_AMT"), "-1.23");
  EXPECT_EQ(memo.SetHeaderText("CHAR_AMT", "2"), "");
  EXPECT_EQ(memo.HeaderText("CHAR_AMT"), "-2.00");
  EXPECT_EQ(memo.SetHeaderText("CHAR_AMT", ""), "");
  // Clearing gives null and not 0, so an amount that was never entered can be told from a zero.
  EXPECT_TRUE(memo.Document().Header.Get("CHAR_AMT").IsNull());
  // The lines come to (-5 - 1) x 10 = -60. Taking off the discount of -1.23 adds 1.23, which gives
  // -58.77; the cleared charge adds nothing.
  EXPECT_EQ(memo.HeaderText("TOTAL"), "-58.77");
  ASSERT_EQ(memo.Save(), "");
  EXPECT_EQ(memo.HeaderText("TRAN_TYPE"), "CREDITMEMO");
  // 5 typed units and 1 scanned unit.
  EXPECT_EQ(OnHand(), stock0 + 6) << "the returned units come back into stock";
  EXPECT_EQ(Balance(), balance0 - Currency::FromDouble(58.77));

  // Another credit memo takes the next number of its own counter.
  TOrderTransDocument next(TSalesKind::CreditMemo);
  ASSERT_EQ(next.New(), "");
  EXPECT_EQ(std::stoi(next.Document().Number()), std::stoi(memo.Document().Number()) + 1);
  // The number is already given by New. Cancelling keeps this memo out of the tables, so the
  // posting run below finds one document only.
  ASSERT_EQ(next.Cancel(), "");

  const TPostingOutcome posted = ufPostToGeneralLedger();
  EXPECT_EQ(posted.Posted, 1);
  const std::vector<std::string> journals = Journals();
  ASSERT_EQ(journals.size(), 1u);
  const std::string prefix = "SR|" + memo.Document().Key() + "|";
  ASSERT_EQ(journals[0].substr(0, prefix.size()), prefix);
  // What is left after the prefix is "debit|credit"; the two halves are compared as text, whatever
  // the amount is.
  const std::string amounts = journals[0].substr(prefix.size());
  EXPECT_EQ(amounts.substr(0, amounts.find('|')), amounts.substr(amounts.find('|') + 1)) << "a balanced journal";
}

// Follows 10 lent units through a return of 4 and an invoice of 6, checking stock and balance
// after each save.
TEST_F(OrderRulesTest, LendTenReturnFourInvoiceSixClosesTheLendingAndOnlyTheInvoiceMovesAnything) {
  const double stock0 = OnHand();
  const Currency balance0 = Balance();
  TOrderTransDocument lending(TSalesKind::Lending);
  Start(lending, {"10"});
  ASSERT_EQ(lending.Save(), "");
  const std::string lendLine = lending.Document().Lines[0].Text("SODT_ID");
  EXPECT_EQ(OnHand(), stock0);
  EXPECT_EQ(Balance(), balance0);

  // The return, started without a customer, lists every customer's lendings.
  TOrderTransDocument back(TSalesKind::LendReturn);
  // New is called without Start, so no customer is set; the import then brings the customer in
  // from the lending.
  ASSERT_EQ(back.New(), "");
  std::vector<TSourceDocument> lendings = Open(TSourceKind::Lending, back.Document().Header.Text("CUST_ID"));
  ASSERT_EQ(lendings.size(), 1u);
  Import(back, [&](TSalesDocument& Target, const TImportEnv& Env) { upImportLending(Target, lendings[0], Env); });
  EXPECT_EQ(back.HeaderText("CUST_NAME"), customerName);
  EXPECT_EQ(back.HeaderText("SO_NO"), lending.Document().Number());
  EXPECT_EQ(back.HeaderText("TRAN_TYPE"), "RLEND");
  ASSERT_EQ(back.LineCount(), 1u);
  EXPECT_EQ(back.Document().Lines[0].Text("IMPORTED"), "LE");
  EXPECT_EQ(back.LineText(0, "QTY"), "10.00");
  // Returns 4 of the 10 taken over. The save writes them to QTY_SHIP of the lending's line, and 6
  // stay open.
  back.SetLineText(0, "QTY", "4");
  ASSERT_EQ(back.Save(), "");
  EXPECT_EQ(LineQty("SODTLB.DB", lendLine, "QTY_SHIP"), 4);
  EXPECT_EQ(OnHand(), stock0);
  EXPECT_EQ(Balance(), balance0);

  // What the customer keeps is invoiced: the invoice takes the 6 still open.
  lendings = Open(TSourceKind::Lending, customerId);
  ASSERT_EQ(lendings.size(), 1u);
  EXPECT_EQ(lendings[0].Lines[0].Number("QTY_UNSHIP"), 6);
  TOrderTransDocument invoice(TSalesKind::Invoice);
  Start(invoice);
  Import(invoice, [&](TSalesDocument& Target, const TImportEnv& Env) {
    upImportIntoInvoice(Target, lendings[0], {&lendings[0]}, Env);
  });
  EXPECT_EQ(invoice.Document().Lines[0].Text("IMPORTED"), "LE");
  EXPECT_EQ(invoice.HeaderText("NOTE"), "Imported from Lending: " + lending.Document().Number());
  ASSERT_EQ(invoice.Save(), "");
  // The invoice is booked in QTY_INVO and leaves the 4 returned units in QTY_SHIP as they were; 4
  // + 6 uses up the 10 lent.
  EXPECT_EQ(LineQty("SODTLB.DB", lendLine, "QTY_INVO"), 6);
  EXPECT_EQ(LineQty("SODTLB.DB", lendLine, "QTY_SHIP"), 4);
  EXPECT_EQ(OnHand(), stock0 - 6);
  // 6 units at 10 each. balance0 dates from before the lending, so neither the lending nor the
  // return has added to it.
  EXPECT_EQ(Balance(), balance0 + Currency::FromDouble(60));
  EXPECT_TRUE(Open(TSourceKind::Lending, "").empty()) << "the lending is closed";

  // The lending line's deliveries: 4 returned, 6 invoiced; orders see none.
  TOrderTables tables;
  // For a lending the last argument chooses the side: true lists the returns, false the invoices.
  const auto returned = ufDeliveredLines(tables.Opener(), TSourceKind::Lending, lendLine, true);
  ASSERT_EQ(returned.size(), 1u);
  EXPECT_EQ(returned[0].Number("QTY"), 4);
  const auto sold = ufDeliveredLines(tables.Opener(), TSourceKind::Lending, lendLine, false);
  ASSERT_EQ(sold.size(), 1u);
  EXPECT_EQ(sold[0].Number("QTY"), 6);
  EXPECT_TRUE(ufDeliveredLines(tables.Opener(), TSourceKind::SalesOrder, lendLine, false).empty());
  tables.Close();

  // Only the invoice reaches the ledger.
  EXPECT_EQ(ufPostToGeneralLedger().Posted, 1);
  const std::vector<std::string> journals = Journals();
  ASSERT_EQ(journals.size(), 1u);
  // The single journal carries the invoice's code; the lending and its return have left none.
  EXPECT_EQ(journals[0].substr(0, 3), "SA|");
}

TEST_F(OrderRulesTest, OrderQuantitiesShowEmptyForZeroAndRoundToTheQuantityDecimals) {
  TOrderTransDocument order(TSalesKind::SalesOrder);
  Start(order, {"10"});
  struct Case {
    const char* Typed;
    const char* Shown;
    bool Null;
  };
  // A typed 0 and a cleared cell both show as empty, and only the null check tells them apart: 0
  // is stored as a value, the cleared cell as null. 2.346 is rounded to 2.35.
  for (const Case& c : {Case{"2.346", "2.35", false}, Case{"0", "", false}, Case{"", "", true}}) {
    EXPECT_FALSE(order.SetLineText(0, "QTY_CANCEL", c.Typed).Refused) << c.Typed;
    EXPECT_EQ(order.LineText(0, "QTY_CANCEL"), c.Shown) << c.Typed;
    EXPECT_EQ(order.Document().Lines[0].Get("QTY_CANCEL").IsNull(), c.Null) << c.Typed;
  }
  // Text that is no number is refused; the next line then enters a valid 3 in the same cell.
  EXPECT_TRUE(order.SetLineText(0, "QTY_CANCEL", "abc").Refused);
  order.SetLineText(0, "QTY_CANCEL", "3");
  ASSERT_EQ(order.Save(), "");
  const std::string line = order.Document().Lines[0].Text("SODT_ID");
  EXPECT_EQ(LineQty("SODT.DB", line, "QTY_CANCEL"), 3);
  EXPECT_EQ(LineQty("SODT.DB", line, "QTY_INVO"), 0);
  const std::vector<TSourceDocument> orders = Open(TSourceKind::SalesOrder, customerId);
  ASSERT_EQ(orders.size(), 1u);
  // 10 ordered less 3 cancelled leaves 7 open.
  EXPECT_EQ(orders[0].Lines[0].Number("QTY_UNSHIP"), 7) << "the cancelled quantity is not open";
}

// Tests the bare functions behind the credit memo's signs and the scanned quantities, with no
// company tables involved.
TEST(OrderEntryRules, CreditMemoFiguresAndBarCodeQuantities) {
  struct Case {
    // Optional on both sides, so that an empty entry stays empty and is not mixed up with 0.
    std::optional<double> Typed;
    int Decimals;
    std::optional<double> Stored;
  };
  // 5 and -5 both give -5, so the sign typed does not matter. 12.3456 is rounded to 12.35 before
  // it is compared as -12.35, and 0 stays 0.
  for (const Case& c : {Case{5.0, 2, -5.0}, Case{-5.0, 2, -5.0}, Case{12.3456, 2, -12.35}, Case{2.345, 2, -2.35},
                        Case{std::nullopt, 2, std::nullopt}, Case{0.0, 2, 0.0}}) {
    EXPECT_EQ(ufCreditMemoFigure(c.Typed, c.Decimals), c.Stored);
  }
  TProgramSettings& s = ProgramSettings();
  // s refers to the shared settings, so a copy is kept and written back at the end. Only EXPECT
  // checks stand in between, so a failed one does not skip the restoring line.
  const TProgramSettings saved = s;
  s.gBarCodeInvoice = true;
  s.gBarCodeSaleOrder = false;
  s.gBarCodeQuotation = true;
  s.gBarCodeLend = false;
  s.gBarCodeRLend = true;
  EXPECT_EQ(ufBarCodeQty(TSalesKind::Invoice), 1.0);
  // Uses the invoice's switch with the sign turned: a scanned unit on a credit memo is one
  // returned.
  EXPECT_EQ(ufBarCodeQty(TSalesKind::CreditMemo), -1.0);
  EXPECT_EQ(ufBarCodeQty(TSalesKind::LendReturn), 1.0);
  // With its switch off a kind gives no default at all, which differs from a default of 0.
  EXPECT_EQ(ufBarCodeQty(TSalesKind::SalesOrder), std::nullopt);
  EXPECT_EQ(ufBarCodeQty(TSalesKind::Lending), std::nullopt);
  EXPECT_EQ(ufBarCodeQty(TSalesKind::Quotation), 1.0);
  // A line whose quantity is set keeps it.
  TSalesDocument doc;
  doc.Kind = TSalesKind::CreditMemo;
  doc.Lines.resize(2);
  doc.Lines[1].Set("QTY", -3.0);
  // The result tells whether the default was put in: true for the empty line, false for the one
  // that has a quantity.
  EXPECT_TRUE(upBarCodeDefaultQty(doc, 0));
  EXPECT_FALSE(upBarCodeDefaultQty(doc, 1));
  // The default fills the ordered quantity as well as QTY, with the same negative sign.
  EXPECT_EQ(doc.Lines[0].Number("QTY_ORDER"), -1);
  EXPECT_EQ(doc.Lines[1].Number("QTY"), -3);
  s = saved;
}

}  // namespace
}  // namespace norvik::test
