// The sales document store against the fixture company: a saved invoice with
// its lines, stock, balance, posting flag and audit row; edits and deletes
// settled against the saved version; every write of a save failing in turn;
// refusals that say their cause; numbers given back; two workstations saving
// at once.

#include "documents/sales_store.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"
#include "support/document_rows.h"
#include "support/fixture_company.h"
#include "support/forked_process.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

Currency Money(const char* Text) { return StrToCurr(Text, DefaultFormatSettings()); }

class SalesStoreTest : public ::testing::Test {
 protected:
  SalesStoreTest() {
    upDocumentTestSettings().gSaleTax = 5;
    itemId = company.ItemId(fixture::kStockItem);
    mainId = company.WarehouseId(fixture::kMainWarehouse);
    eastId = company.WarehouseId(fixture::kSecondWarehouse);
    customerId = company.CustomerId();
    customerName = ufCompanyField("CUSTOMER.DB", customerId, "CUST_NAME");
  }

  double OnHand(const std::string& WhhdId) { return ufStockOnHand(itemId, WhhdId); }
  Currency Balance() { return Money(ufCompanyField("CUSTOMER.DB", customerId, "CURR_BAL").c_str()); }

  // Every row of the tables a save may write, field by field.
  static std::string Snapshot() {
    return ufCompanySnapshot(
        {"INVOHD.DB", "INVODT.DB", "WHDT.DB", "CUSTOMER.DB", "SODT.DB", "DELHIST.DB", "AUDITLOG.DB"});
  }

  // Rows of AUDITLOG.DB of a record: "type|table|doc_no|note".
  static std::vector<std::string> AuditRows(const std::string& RecordId) {
    TCTable table(nullptr);
    upOpenCompanyTable(table, "AUDITLOG.DB");
    std::vector<std::string> rows;
    for (table.First(); !table.Eof(); table.Next()) {
      if (table.FieldByName("record_id")->AsString() != RecordId) continue;
      rows.push_back(table.FieldByName("type")->AsString() + "|" + table.FieldByName("table_name")->AsString() +
                     "|" + table.FieldByName("doc_no")->AsString() + "|" + table.FieldByName("note")->AsString());
    }
    table.Close();
    return rows;
  }

  // A new document of Kind for the fixture customer with one line of the
  // stock item: Qty at 10 from warehouse WhNo.
  TSalesDocument NewDoc(TSalesStore& Store, double Qty, const char* WhNo = fixture::kMainWarehouse,
                        TSalesKind Kind = TSalesKind::Invoice) {
    return ufFixtureSalesDocument(Store, company, Kind, Qty, WhNo);
  }

  TFixtureCompany company;
  std::string itemId, mainId, eastId, customerId, customerName;
};

TEST_F(SalesStoreTest, AnInvoiceIsSavedEditedRepostedAndDeletedWithItsStockBalanceAndTrail) {
  TSalesStore store;
  const Currency balance0 = Balance();
  const double main0 = OnHand(mainId);

  TSalesDocument doc = NewDoc(store, 5);
  ASSERT_TRUE(store.Save(doc)) << store.Save(doc).Message;
  const std::string key = doc.Key();
  const std::string number = doc.Number();
  EXPECT_FALSE(doc.IsNew);
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "TOTAL"), "52.5");
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "SUBTOTAL"), "50");
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "TAX_TOTAL"), "2.5");
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "BALANCE"), "52.5");
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "POST_FLAG"), "0");
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "TRAN_TYPE"), "INVOICE");
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "CUST_NAME"), customerName);
  // The line carries the header's fields.
  TSalesDocument loaded;
  ASSERT_TRUE(store.Load(TSalesKind::Invoice, key, loaded));
  ASSERT_EQ(loaded.Lines.size(), 1u);
  const TSalesRow& line = loaded.Lines[0];
  EXPECT_EQ(line.Text("INVO_NO"), number);
  EXPECT_EQ(line.Text("CUST_ID"), customerId);
  EXPECT_EQ(line.Date("INVO_DATE"), EncodeDate(2026, 3, 10));
  EXPECT_EQ(line.Text("TRAN_TYPE"), "INVOICE");
  EXPECT_EQ(line.Text("WHHD_ID"), mainId);
  EXPECT_EQ(line.Money("EXT_PRICE"), Money("50"));
  EXPECT_EQ(OnHand(mainId), main0 - 5);
  EXPECT_EQ(Balance(), balance0 + Money("52.50"));
  EXPECT_EQ(AuditRows(key), (std::vector<std::string>{"Add|INVOHD|" + number + "|" + customerName + ", 52.5"}));

  // Quantity 7: the warehouse is down by 7 in all, the balance by the difference.
  loaded.Lines[0].Set("QTY", 7.0);
  ASSERT_TRUE(store.Save(loaded));
  EXPECT_EQ(OnHand(mainId), main0 - 7);
  EXPECT_EQ(Balance(), balance0 + Money("73.50"));
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "POST_FLAG"), "0");
  EXPECT_EQ(AuditRows(key).size(), 2u);

  // Moving the line to the other warehouse gives the stock back to the first.
  const double east0 = OnHand(eastId);
  loaded.Lines[0].Set("WH_NO", fixture::kSecondWarehouse);
  ASSERT_TRUE(store.Save(loaded));
  EXPECT_EQ(OnHand(mainId), main0);
  EXPECT_EQ(OnHand(eastId), east0 - 7);

  // Posted, then changed: "2".
  {
    TCTable headers(nullptr);
    headers.SetDatabaseName("Norvikdbase");
    headers.SetTableName("INVOHD.DB");
    headers.Open();
    ASSERT_TRUE(headers.FindKey({Variant(key)}));
    headers.Edit();
    headers.FieldByName("POST_FLAG")->SetAsString("1");
    headers.FieldByName("JOURHD_ID")->SetAsString("J00001");
    headers.FieldByName("JOUR_NO")->SetAsString("900001");
    headers.Post();
    headers.Close();
  }
  ASSERT_TRUE(store.Load(TSalesKind::Invoice, key, loaded));
  // Saving without a change leaves the posted flag alone.
  ASSERT_TRUE(store.Save(loaded));
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "POST_FLAG"), "1");
  loaded.Header.Set("DISC_AMT", Money("1"));
  ASSERT_TRUE(store.Save(loaded));
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "POST_FLAG"), "2");
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "TOTAL"), "72.45");

  // Deleted: stock and balance back, a deletion-history row for its journal.
  ASSERT_TRUE(store.Delete(loaded));
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "INVO_NO"), "(none)");
  EXPECT_EQ(OnHand(eastId), east0);
  EXPECT_EQ(OnHand(mainId), main0);
  EXPECT_EQ(Balance(), balance0);
  EXPECT_EQ(ufCompanyField("DELHIST.DB", "J00001", "INVO_NO"), number);
  EXPECT_EQ(ufCompanyField("DELHIST.DB", "J00001", "UPDATED"), "N");
  EXPECT_EQ(AuditRows(key).back(), "Delete|INVOHD|" + number + "|" + customerName + ", 72.45");
  TCTable lines(nullptr);
  lines.SetDatabaseName("Norvikdbase");
  lines.SetTableName("INVODT.DB");
  lines.Open();
  EXPECT_FALSE(lines.FindKey({Variant(key)}));
  lines.Close();
}

TEST_F(SalesStoreTest, StockFollowsTheSignedQuantity) {
  // An invoice lowers on-hand by QTY, a credit memo (stored negative) too,
  // so it rises; a negative invoice line raises it as well.
  struct Case {
    TSalesKind Kind;
    double Qty;
    double Change;
  };
  const Case cases[] = {{TSalesKind::Invoice, 5, -5},
                        {TSalesKind::CreditMemo, -3, 3},
                        {TSalesKind::Invoice, -2, 2},
                        {TSalesKind::SalesOrder, 4, 0},
                        {TSalesKind::Quotation, 4, 0}};
  TSalesStore store;
  for (const Case& c : cases) {
    const double before = OnHand(mainId);
    const Currency balance = Balance();
    TSalesDocument doc = NewDoc(store, c.Qty, fixture::kMainWarehouse, c.Kind);
    if (c.Kind == TSalesKind::SalesOrder || c.Kind == TSalesKind::Quotation) {
      doc.Header.Set("SO_DATE", Variant::FromDate(EncodeDate(2026, 3, 10)));
    }
    const TStoreResult saved = store.Save(doc);
    ASSERT_TRUE(saved) << saved.Message;
    EXPECT_EQ(OnHand(mainId), before + c.Change) << doc.Def().TranType << " " << c.Qty;
    const bool moves = doc.Def().MovesCustomerBalance;
    EXPECT_EQ(Balance(), balance + (moves ? doc.Header.Money("BALANCE") : Currency(0)));
  }
  // A credit memo takes its number from its own counter.
  TSalesDocument memo;
  ASSERT_TRUE(store.NewDocument(TSalesKind::CreditMemo, memo));
  EXPECT_EQ(ufSalesKind(TSalesKind::CreditMemo).NumberCounter, std::string("CREDIT_NO"));
  EXPECT_EQ(ufSalesKind(TSalesKind::Invoice).Filter(), "TRAN_TYPE = 'INVOICE'");
  EXPECT_EQ(ufSalesKind(TSalesKind::Lending).RightsMenuName(), "mnuBLR");
  EXPECT_EQ(ufSalesKind(TSalesKind::SalesOrder).RightsMenuName(), "mnuSOrder");
}

TEST_F(SalesStoreTest, AFailureAtAnyWriteOfASaveOrDeleteLeavesEveryTableAsItWas) {
  TSalesStore setup;
  TSalesDocument saved = NewDoc(setup, 5);
  ASSERT_TRUE(setup.Save(saved));
  const std::string savedKey = saved.Key();

  int writes = 0;
  int failAt = 0;
  TSalesStoreEnv env;
  env.BeforeWrite = [&](const std::string& Table) {
    if (++writes == failAt) throw Exception("disk full at " + Table);
  };
  // Each operation is tried with a failure at its first, second, ... write
  // until it gets through; every failed attempt must leave no trace.
  auto each = [&](const char* What, const std::function<TStoreResult(TSalesStore&)>& Run) {
    int failures = 0;
    for (failAt = 1;; ++failAt) {
      const std::string before = Snapshot();
      writes = 0;
      TSalesStore store(env);
      const TStoreResult result = Run(store);
      if (result) break;
      ++failures;
      EXPECT_EQ(result.Refusal, TStoreRefusal::Failed) << What;
      EXPECT_EQ(result.Message.rfind("disk full at ", 0), 0u) << What << ": " << result.Message;
      EXPECT_EQ(Snapshot(), before) << What << " failing at write " << failAt;
    }
    return failures;
  };
  // A new invoice: stock, header, line, balance, audit.
  TSalesDocument fresh = NewDoc(setup, 3);
  EXPECT_GE(each("new invoice", [&](TSalesStore& s) { return s.Save(fresh); }), 5);
  // An edit of the saved one that moves it to the other warehouse.
  TSalesDocument edited;
  ASSERT_TRUE(setup.Load(TSalesKind::Invoice, savedKey, edited));
  edited.Lines[0].Set("QTY", 7.0);
  edited.Lines[0].Set("WH_NO", fixture::kSecondWarehouse);
  EXPECT_GE(each("edit", [&](TSalesStore& s) { return s.Save(edited); }), 6);
  // Its delete.
  EXPECT_GE(each("delete", [&](TSalesStore& s) { return s.Delete(edited); }), 5);
  EXPECT_EQ(ufCompanyField("INVOHD.DB", savedKey, "INVO_NO"), "(none)");
}

TEST_F(SalesStoreTest, RefusalsSayTheirOwnCauseAndChangeNothing) {
  TSalesStore store;
  TSalesDocument paid = NewDoc(store, 2);
  paid.Header.Set("APPL_AMT", Money("5"));
  ASSERT_TRUE(store.Save(paid));
  TSalesDocument plain = NewDoc(store, 1);
  ASSERT_TRUE(store.Save(plain));
  TSalesDocument duplicate = NewDoc(store, 1);
  duplicate.Header.Set("INVO_NO", plain.Number());
  TSalesDocument noWarehouse = NewDoc(store, 1, "");
  const std::string before = Snapshot();

  EXPECT_EQ(store.Delete(paid).Message, "This transaction had payments.\rPlease delete the payments first.");
  const TStoreResult taken = store.Save(duplicate);
  EXPECT_EQ(taken.Refusal, TStoreRefusal::NumberExists);
  EXPECT_EQ(taken.Message, "No. " + plain.Number() + " already exist.\rPlease enter a different number.");
  EXPECT_EQ(store.Save(noWarehouse).Message, "Please select a Warehouse for this item.");
  // A credit memo may carry an invoice's number.
  TSalesDocument memo = NewDoc(store, -1, fixture::kMainWarehouse, TSalesKind::CreditMemo);
  memo.Header.Set("INVO_NO", plain.Number());

  ProgramSettings().gGLClosingDate = EncodeDate(2026, 3, 31);
  const TStoreResult closed = store.Delete(plain);
  EXPECT_EQ(closed.Refusal, TStoreRefusal::ClosedPeriod);
  EXPECT_EQ(closed.Message, "You cannot delete this record.\rTransaction date is prior to GL closing date.");
  EXPECT_EQ(store.Save(plain).Refusal, TStoreRefusal::ClosedPeriod);
  ProgramSettings().gGLClosingDate = 0;

  ProgramSettings().gPasswordRequired = true;
  ProgramSettings().gModifyRights.Clear();
  ProgramSettings().gDeleteRights.Clear();
  EXPECT_EQ(store.Delete(plain).Message, "You do not have the access right to delete.");
  EXPECT_EQ(store.Save(plain).Message, "You do not have the access right to modify.");
  ProgramSettings().gPasswordRequired = false;
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(store.Save(memo));
}

TEST_F(SalesStoreTest, ACancelledNewInvoiceGivesItsNumberBack) {
  TSalesStore store;
  TSalesDocument first;
  ASSERT_TRUE(store.NewDocument(TSalesKind::Invoice, first));
  const std::string number = first.Number();
  ASSERT_TRUE(store.Cancel(first));
  EXPECT_TRUE(first.Lines.empty());
  TSalesDocument second;
  ASSERT_TRUE(store.NewDocument(TSalesKind::Invoice, second));
  EXPECT_EQ(second.Number(), number);
  // Cancelling edits of a saved invoice loads it again and moves nothing.
  second = NewDoc(store, 4);
  ASSERT_TRUE(store.Save(second));
  const double onHand = OnHand(mainId);
  second.Lines[0].Set("QTY", 9.0);
  ASSERT_TRUE(store.Cancel(second));
  EXPECT_EQ(second.Lines[0].Number("QTY"), 4);
  EXPECT_EQ(OnHand(mainId), onHand);
}

TEST_F(SalesStoreTest, ACustomersTaxRateGoesIntoTheDocumentOnly) {
  ProgramSettings().gTaxMode = 2;
  ProgramSettings().gSaleTax = 7;
  TSalesStore store;
  TSalesDocument doc;
  ASSERT_TRUE(store.NewDocument(TSalesKind::Invoice, doc));
  EXPECT_EQ(doc.Header.Number("TAX_RATE"), 0);
  ASSERT_TRUE(store.SelectCustomer(doc, customerName));
  EXPECT_EQ(doc.Header.Text("HD_TAX_CODE"), fixture::kTaxCode);
  const std::string rate = ufCompanyField("CUSTOMER.DB", customerId, "TAX_RATE");
  EXPECT_EQ(doc.Header.Number("TAX_RATE"), rate.empty() ? 0 : std::stod(rate));
  EXPECT_EQ(ProgramSettings().gSaleTax, 7);
  EXPECT_EQ(store.SelectCustomer(doc, "Nobody").Refusal, TStoreRefusal::NotFound);
  EXPECT_EQ(doc.Header.Text("CUST_ID"), "");
  EXPECT_EQ(ProgramSettings().gSaleTax, 7);
}

// A workstation of its own: its own session on the company's folders, saving
// Count invoices of one unit each; sends back the numbers or the error.
void SaveInvoices(StepChannel& Channel, const std::string& Folder, const std::string& ItemId,
                  const std::string& CustomerName, int Count) {
  // A registry of its own: the engine's shared one came with the fork and
  // holds the parent's open files, whose open descriptions (and so their
  // locks) the two workstations would share.
  TFileList registry;
  TDataSession session(&registry);
  session.LockRetryCount = 50;
  session.LockWaitTime = 5;
  TDataDirectory* company = session.OpenDirectory("Company", Folder);
  TDataDirectory* ids = session.OpenDirectory("ID", Folder + "ID");
  std::ostringstream numbers;
  {
    TSalesStoreEnv env;
    env.Bind = [&](TCTable& Table, bool Id) { Table.SetDataDirectory(Id ? ids : company); };
    TSalesStore store(env);
    if (Channel.Receive() != "go") return;
    for (int i = 0; i < Count; ++i) {
      TSalesDocument doc;
      TStoreResult r = store.NewDocument(TSalesKind::Invoice, doc);
      if (r) r = store.SelectCustomer(doc, CustomerName);
      TSalesRow line = ufNewSalesLine(doc, EncodeDate(2026, 3, 10));
      line.Set("PART_NO", fixture::kStockItem);
      line.Set("INVENT_ID", ItemId);
      line.Set("PART_TYPE", "I");
      line.Set("QTY", 1.0);
      line.Set("UNIT_PRICE", 10.0);
      line.Set("WH_NO", fixture::kMainWarehouse);
      doc.Lines.push_back(line);
      doc.Header.Set("INVO_DATE", Variant::FromDate(EncodeDate(2026, 3, 10)));
      if (r) r = store.Save(doc);
      if (!r) {
        numbers << "error: " << r.Message;
        break;
      }
      numbers << doc.Number() << ' ';
    }

  }
  session.CloseDirectory(ids);
  session.CloseDirectory(company);
  Channel.Send(numbers.str());
}

TEST_F(SalesStoreTest, TwoWorkstationsSavingAtOnceGetDistinctNumbersAndExactTotals) {
  constexpr int kEach = 6;
  const double onHand = OnHand(mainId);
  const Currency balance = Balance();
  const std::string folder = company.CompanyFolder();
  auto body = [&](StepChannel& c) { SaveInvoices(c, folder, itemId, customerName, kEach); };
  ForkedProcess first(body);
  ForkedProcess second(body);
  first.Send("go");
  second.Send("go");
  std::set<std::string> numbers;
  for (ForkedProcess* process : {&first, &second}) {
    const std::string line = process->Receive();
    EXPECT_EQ(line.find("error"), std::string::npos) << line;
    std::istringstream words(line);
    for (std::string number; words >> number;) EXPECT_TRUE(numbers.insert(number).second) << number;
    EXPECT_EQ(process->Wait(), 0);
  }
  EXPECT_EQ(numbers.size(), 2u * kEach);
  // Read from the files through a session of its own: this process's data
  // module keeps the customer table open with what it read before.
  TDataSession session;
  TDataDirectory* files = session.OpenDirectory("Files", folder);
  auto read = [&](const char* Table, const char* Index, std::vector<Variant> Key, const char* Field) {
    TCTable table(nullptr);
    table.SetDataDirectory(files);
    table.SetTableName(Table);
    table.SetIndexName(Index);
    table.Open();
    EXPECT_TRUE(table.FindKey(Key)) << Table;
    const Variant value = table.FieldByName(Field)->AsVariant();
    table.Close();
    return value;
  };
  EXPECT_EQ(read("WHDT.DB", "cpWH_PART_ID", {Variant(itemId), Variant(mainId)}, "QTY_ONHAND").AsFloat(),
            onHand - 2 * kEach);
  EXPECT_EQ(read("CUSTOMER.DB", "", {Variant(customerId)}, "CURR_BAL").AsCurrency(),
            balance + Money("10.50") * 2 * kEach);
  session.CloseDirectory(files);
}

}  // namespace
}  // namespace norvik::test

namespace norvik::test {
namespace {

TEST_F(SalesStoreTest, ImportedLinesMoveTheirSourceOrderOrLendingLine) {
  for (auto [table, imported, field] : {std::tuple{"SODT.DB", "SO", "QTY_SHIP"}, {"SODTLB.DB", "LE", "QTY_INVO"}}) {
    {
      TCTable source(nullptr);
      source.SetDatabaseName("Norvikdbase");
      source.SetTableName(table);
      source.Open();
      source.Append();
      source.FieldByName("SOHD_ID")->SetAsString("S00001");
      source.FieldByName("SODT_ID")->SetAsString(std::string("L") + imported);
      source.FieldByName("QTY")->SetAsFloat(10);
      source.FieldByName(field)->SetAsFloat(1);
      source.Post();
      source.Close();
    }
    auto moved = [&, table = table, imported = imported, field = field] {
      TCTable source(nullptr);
      source.SetDatabaseName("Norvikdbase");
      source.SetTableName(table);
      source.SetIndexName("SODT_ID");
      source.Open();
      EXPECT_TRUE(source.FindKey({Variant(std::string("L") + imported)}));
      const double qty = source.FieldByName(field)->AsFloat();
      source.Close();
      return qty;
    };
    TSalesStore store;
    TSalesDocument doc = NewDoc(store, 5);
    doc.Lines[0].Set("SODT_ID", std::string("L") + imported);
    doc.Lines[0].Set("IMPORTED", imported);
    ASSERT_TRUE(store.Save(doc));
    EXPECT_EQ(moved(), 6) << table;
    doc.Lines[0].Set("QTY", 3.0);
    ASSERT_TRUE(store.Save(doc));
    EXPECT_EQ(moved(), 4) << table;
    ASSERT_TRUE(store.Delete(doc));
    EXPECT_EQ(moved(), 1) << table;
  }
}

TEST_F(SalesStoreTest, ATaxItemGoesWithItsTaxableLineWhereverItStands) {
  TSalesStore store;
  TSalesDocument doc;
  ASSERT_TRUE(store.NewDocument(TSalesKind::Invoice, doc));
  auto add = [&](const char* PartNo, const char* Type, double Price, bool Flag) {
    TSalesRow* line = nullptr;
    EXPECT_TRUE(store.NewLine(doc, line));
    line->Set("PART_NO", PartNo);
    line->Set("PART_TYPE", Type);
    line->Set("QTY", 1.0);
    line->Set("UNIT_PRICE", Price);
    line->Set("TAX_FLAG", Flag);
    return line->Text("INVODT_ID");
  };
  const std::string taxable = add("A", "I", 100, true);
  add("TAX", "T", 5, true);  // 5 % of A, stored right after it
  upRecalcSalesDocument(doc);
  ASSERT_EQ(doc.Lines[1].Text(kTaxItemOf), taxable);
  // A line typed in between does not take the tax item over.
  TSalesRow* other = nullptr;
  ASSERT_TRUE(store.NewLine(doc, other));
  other->Set("PART_NO", "B");
  other->Set("PART_TYPE", "I");
  other->Set("QTY", 2.0);
  other->Set("UNIT_PRICE", 10.0);
  TSalesRow moved = doc.Lines.back();
  doc.Lines.pop_back();
  doc.Lines.insert(doc.Lines.begin() + 1, moved);
  TSalesDocument keepItem = doc;
  upDeleteSalesLine(doc, 0);
  ASSERT_EQ(doc.Lines.size(), 1u);
  EXPECT_EQ(doc.Lines[0].Text("PART_NO"), "B");
  // Deleting the tax item leaves its line without the flag.
  upDeleteSalesLine(keepItem, 2);
  ASSERT_EQ(keepItem.Lines.size(), 2u);
  EXPECT_FALSE(keepItem.Lines[0].Flag("TAX_FLAG"));
  EXPECT_EQ(keepItem.Lines[1].Text("PART_NO"), "B");
}

}  // namespace
}  // namespace norvik::test
