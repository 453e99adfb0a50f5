// Due dates and document types of new documents against the fixture
// company, whose customer and vendor buy on "NET 30". Every sales, purchase
// and bill kind is driven through its store and rules: the party brings its
// terms, then the terms and the date change, and what is saved is read back.
// Taiwan keeps a due date once it has one. A new credit memo is of type "C"
// (a debit memo "D") in every country, and Chile's browse rule hides the
// posted ones.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "documents/bill_document.h"
#include "documents/bill_store.h"
#include "documents/purchase_document.h"
#include "documents/purchase_store.h"
#include "documents/sales_document.h"
#include "documents/sales_invoice.h"
#include "documents/sales_store.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "support/document_rows.h"
#include "support/fixture_company.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

TDateTime Day(int Year, int Month, int DayOfMonth) { return EncodeDate(Year, Month, DayOfMonth); }

std::string DayText(TDateTime Date) {
  return Date == 0 ? std::string("(none)") : DateToStr(Date, DefaultFormatSettings());
}

// One document of a kind, driven as its form drives it.
class TDueDocument {
 public:
  virtual ~TDueDocument() = default;
  // A new document (dated today) and its header.
  virtual void New() = 0;
  virtual TDocRow& Header() = 0;
  // The party chosen by name (the fixture's customer or vendor, or a
  // name that is none).
  virtual bool ChooseParty(const std::string& Name) = 0;
  virtual void SetTerm(const std::string& Term) = 0;
  virtual void SetDate(TDateTime Date) = 0;
  // Saves the document and returns the header read back from its table.
  virtual TDocRow SaveAndReload() = 0;
  // The fixture party of its side.
  virtual std::string FixtureParty(const TFixtureCompany& Company) = 0;

  TDateTime Due() { return Header().Date("DUE_DATE"); }
};

// A sales or purchase document: its store, its kind, and the rules that set
// its terms and date.
template <class TStore, class TDoc, class TKind>
class TDueKindDocument : public TDueDocument {
 public:
  struct TRules {
    TStoreResult (TStore::*SelectParty)(TDoc&, std::string_view);
    void (*SetTerm)(TDoc&, const std::string&);
    void (*SetDate)(TDoc&, TDateTime);
    const char* PartyTable;
    const char* PartyField;
    std::string (TFixtureCompany::*PartyId)() const;
  };
  TDueKindDocument(TKind Kind, TRules Rules) : kind_(Kind), rules_(Rules) {}
  void New() override { ASSERT_TRUE(store_.NewDocument(kind_, doc_)); }
  TDocRow& Header() override { return doc_.Header; }
  bool ChooseParty(const std::string& Name) override {
    return static_cast<bool>((store_.*rules_.SelectParty)(doc_, Name));
  }
  void SetTerm(const std::string& Term) override { rules_.SetTerm(doc_, Term); }
  void SetDate(TDateTime Date) override { rules_.SetDate(doc_, Date); }
  TDocRow SaveAndReload() override {
    const TStoreResult saved = store_.Save(doc_);
    EXPECT_TRUE(saved) << saved.Message;
    TDoc again;
    EXPECT_TRUE(store_.Load(kind_, doc_.Key(), again));
    return again.Header;
  }
  std::string FixtureParty(const TFixtureCompany& Company) override {
    return ufCompanyField(rules_.PartyTable, (Company.*rules_.PartyId)(), rules_.PartyField);
  }

 private:
  TKind kind_;
  TRules rules_;
  TStore store_;
  TDoc doc_;
};

class TDueSales : public TDueKindDocument<TSalesStore, TSalesDocument, TSalesKind> {
 public:
  explicit TDueSales(TSalesKind Kind)
      : TDueKindDocument(Kind, {&TSalesStore::SelectCustomer, &upSetSalesTerm, &upSetSalesDate, "CUSTOMER.DB",
                                "CUST_NAME", &TFixtureCompany::CustomerId}) {}
};

class TDuePurchase : public TDueKindDocument<TPurchaseStore, TPurchaseDocument, TPurchaseKind> {
 public:
  explicit TDuePurchase(TPurchaseKind Kind)
      : TDueKindDocument(Kind, {&TPurchaseStore::SelectVendor, &upSetPurchaseTerm, &upSetPurchaseDate, "VENDOR.DB",
                                "VEND_NAME", &TFixtureCompany::VendorId}) {}
};

// The bill store copies the vendor's fields itself; the due date then
// follows through upSetBillDueDate.
class TDueBill : public TDueDocument {
 public:
  void New() override { ASSERT_TRUE(store_.NewBill(bill_)); }
  TDocRow& Header() override { return bill_.Header; }
  bool ChooseParty(const std::string& Name) override {
    const bool found = static_cast<bool>(store_.SelectVendor(bill_, Name));
    upSetBillDueDate(bill_);
    return found;
  }
  void SetTerm(const std::string& Term) override { upSetBillTerm(bill_, Term); }
  void SetDate(TDateTime Date) override { upSetBillDate(bill_, Date); }
  TDocRow SaveAndReload() override {
    const TStoreResult saved = store_.Save(bill_);
    EXPECT_TRUE(saved) << saved.Message;
    TBill again;
    TPaymentEnv env;
    env.TypeList = ufPaymentTypeList("");
    EXPECT_TRUE(store_.Load(bill_.Key(), again, env));
    return again.Header;
  }
  std::string FixtureParty(const TFixtureCompany& Company) override {
    return ufCompanyField("VENDOR.DB", Company.VendorId(), "VEND_NAME");
  }

 private:
  TBillStore store_;
  TBill bill_;
};

struct TDueKind {
  const char* Name;
  std::function<std::unique_ptr<TDueDocument>()> Make;
  bool DateSetsDueDate;  // a changed document date moves the due date
};

template <class T, class... TArgs>
std::function<std::unique_ptr<TDueDocument>()> Maker(TArgs... Args) {
  return [=] { return std::make_unique<T>(Args...); };
}

const std::vector<TDueKind>& DueKinds() {
  static const std::vector<TDueKind> kinds = {
      {"invoice", Maker<TDueSales>(TSalesKind::Invoice), true},
      {"credit memo", Maker<TDueSales>(TSalesKind::CreditMemo), true},
      {"sales order", Maker<TDueSales>(TSalesKind::SalesOrder), false},
      {"quotation", Maker<TDueSales>(TSalesKind::Quotation), false},
      {"lending", Maker<TDueSales>(TSalesKind::Lending), false},
      {"lend return", Maker<TDueSales>(TSalesKind::LendReturn), true},
      {"receiving", Maker<TDuePurchase>(TPurchaseKind::Receiving), true},
      {"debit memo", Maker<TDuePurchase>(TPurchaseKind::DebitMemo), true},
      {"purchase order", Maker<TDuePurchase>(TPurchaseKind::PurchaseOrder), false},
      {"borrowing", Maker<TDuePurchase>(TPurchaseKind::Borrowing), false},
      {"borrow return", Maker<TDuePurchase>(TPurchaseKind::BorrowReturn), true},
      {"bill", Maker<TDueBill>(), true},
  };
  return kinds;
}

class DueDateTest : public ::testing::Test {
 protected:
  DueDateTest() { upAllDocumentsTestSettings(); }

  FixedClock today{2024, 1, 10};
  TFixtureCompany company;
};

// The party's NET 30 on 2024-01-10 gives 2024-02-09; NET 60 then gives
// 2024-03-10; moving the date to 2024-02-01 gives 2024-04-01 where the date
// sets the due date and leaves 2024-03-10 elsewhere; what is saved is what
// was shown.
TEST_F(DueDateTest, TheDueDateFollowsTheTermsAndTheDate) {
  for (const TDueKind& kind : DueKinds()) {
    SCOPED_TRACE(kind.Name);
    std::unique_ptr<TDueDocument> doc = kind.Make();
    doc->New();
    EXPECT_EQ(DayText(doc->Due()), DayText(Day(2024, 1, 10)));

    ASSERT_TRUE(doc->ChooseParty(doc->FixtureParty(company)));
    EXPECT_EQ(doc->Header().Text("TERM"), fixture::kTerm);
    EXPECT_EQ(DayText(doc->Due()), DayText(Day(2024, 2, 9)));

    doc->SetTerm("Net 60");
    EXPECT_EQ(DayText(doc->Due()), DayText(Day(2024, 3, 10)));

    doc->SetDate(Day(2024, 2, 1));
    const TDateTime due = kind.DateSetsDueDate ? Day(2024, 4, 1) : Day(2024, 3, 10);
    EXPECT_EQ(DayText(doc->Due()), DayText(due));

    const TDocRow stored = doc->SaveAndReload();
    EXPECT_EQ(DayText(stored.Date("DUE_DATE")), DayText(due));
    EXPECT_EQ(stored.Text("TERM"), "Net 60");
  }
}

// Terms without a number of days, or with a number that is not all digits,
// leave the document due on its date; a party that is not found takes its
// terms away with it.
TEST_F(DueDateTest, TermsWithoutDaysAndAPartyNotFound) {
  const struct {
    const char* Term;
    TDateTime Due;
  } terms[] = {{" net 45 ", Day(2024, 2, 24)}, {"COD", Day(2024, 1, 10)}, {"NET 3O", Day(2024, 1, 10)},
               {"", Day(2024, 1, 10)},         {"NET 0", Day(2024, 1, 10)}};
  for (const TDueKind& kind : DueKinds()) {
    SCOPED_TRACE(kind.Name);
    std::unique_ptr<TDueDocument> doc = kind.Make();
    doc->New();
    for (const auto& t : terms) {
      doc->SetTerm(t.Term);
      EXPECT_EQ(DayText(doc->Due()), DayText(t.Due)) << "'" << t.Term << "'";
    }
    ASSERT_TRUE(doc->ChooseParty(doc->FixtureParty(company)));
    ASSERT_EQ(DayText(doc->Due()), DayText(Day(2024, 2, 9)));
    EXPECT_FALSE(doc->ChooseParty("Nobody of that name"));
    EXPECT_EQ(doc->Header().Text("TERM"), "");
    EXPECT_EQ(DayText(doc->Due()), DayText(Day(2024, 1, 10)));
  }
}

// In Taiwan a document keeps the due date it has, whatever the terms and
// the date; one without a due date gets today's.
TEST_F(DueDateTest, TaiwanKeepsTheDueDateItHas) {
  ProgramSettings().gCountry = 14;
  for (const TDueKind& kind : DueKinds()) {
    SCOPED_TRACE(kind.Name);
    std::unique_ptr<TDueDocument> doc = kind.Make();
    doc->New();
    ASSERT_TRUE(doc->ChooseParty(doc->FixtureParty(company)));
    doc->SetTerm("NET 60");
    doc->SetDate(Day(2024, 2, 1));
    EXPECT_EQ(DayText(doc->Due()), DayText(Day(2024, 1, 10)));

    doc->Header().Set("DUE_DATE", Variant::Null());
    doc->SetDate(Day(2024, 3, 1));
    EXPECT_EQ(DayText(doc->Due()), kind.DateSetsDueDate ? DayText(Day(2024, 1, 10)) : DayText(0));
    doc->SetTerm("NET 30");
    EXPECT_EQ(DayText(doc->Due()), DayText(Day(2024, 1, 10)));
    EXPECT_EQ(DayText(doc->SaveAndReload().Date("DUE_DATE")), DayText(Day(2024, 1, 10)));
  }
}

// A new credit memo is of type "C" and a new debit memo of type "D" in every
// country, with the translated name of the type; other kinds take no type.
TEST_F(DueDateTest, NewMemosCarryTheirDocumentTypeInEveryCountry) {
  for (int country : {0, 14, 15, 19, 24}) {
    SCOPED_TRACE(country);
    ProgramSettings().gCountry = country;
    const struct {
      std::unique_ptr<TDueDocument> Doc;
      const char* TypeId;
      const char* Type;
    } cases[] = {{std::make_unique<TDueSales>(TSalesKind::CreditMemo), "C", "Credit Memo"},
                 {std::make_unique<TDuePurchase>(TPurchaseKind::DebitMemo), "D", "Debit Memo"},
                 {std::make_unique<TDueSales>(TSalesKind::Invoice), "", ""},
                 {std::make_unique<TDuePurchase>(TPurchaseKind::Receiving), "", ""}};
    for (const auto& c : cases) {
      c.Doc->New();
      ASSERT_TRUE(c.Doc->ChooseParty(c.Doc->FixtureParty(company)));
      EXPECT_EQ(c.Doc->Header().Text("DOC_TYPE_ID"), c.TypeId);
      const TDocRow stored = c.Doc->SaveAndReload();
      EXPECT_EQ(stored.Text("DOC_TYPE_ID"), c.TypeId);
      EXPECT_EQ(stored.Text("DOC_TYPE"), c.Type);
    }
  }

  auto german = [](std::string_view English) { return "de:" + std::string(English); };
  TSalesDocument credit;
  credit.Kind = TSalesKind::CreditMemo;
  upSalesHeaderDefaults(credit, Day(2024, 1, 10), german);
  EXPECT_EQ(credit.Header.Text("DOC_TYPE"), "de:Credit Memo");
  TPurchaseDocument debit;
  debit.Kind = TPurchaseKind::DebitMemo;
  upPurchaseHeaderDefaults(debit, Day(2024, 1, 10), german);
  EXPECT_EQ(debit.Header.Text("DOC_TYPE"), "de:Debit Memo");
}

// Chile's credit memo form no longer shows a posted credit memo of type
// "C": a new one, once posted, is hidden there and shown everywhere else.
TEST_F(DueDateTest, ChileHidesAPostedNewCreditMemo) {
  TSalesStore store;
  TSalesDocument doc;
  ASSERT_TRUE(store.NewDocument(TSalesKind::CreditMemo, doc));
  ASSERT_TRUE(store.SelectCustomer(doc, ufCompanyField("CUSTOMER.DB", company.CustomerId(), "CUST_NAME")));
  ASSERT_TRUE(store.Save(doc));

  TCTable headers(nullptr);
  upOpenCompanyTable(headers, "INVOHD.DB");
  ASSERT_TRUE(headers.FindKey({Variant(doc.Key())}));
  const struct {
    int Country;
    const char* PostFlag;
    bool Shown;
  } cases[] = {{19, "", true}, {19, "0", true}, {19, "1", false}, {19, "2", true}, {24, "1", true}, {15, "1", true}};
  for (const auto& c : cases) {
    headers.Edit();
    headers.FieldByName("POST_FLAG")->SetAsString(c.PostFlag);
    headers.Post();
    EXPECT_EQ(ufSalesBrowsable(TSalesKind::CreditMemo, c.Country, headers), c.Shown)
        << c.Country << " '" << c.PostFlag << "'";
  }
  headers.Close();
}

}  // namespace
}  // namespace norvik::test
