// A sales or purchase document needs its party: the refusal before a save
// and the party box that stays open until a party is chosen.

#include <gtest/gtest.h>

#include "documents/trans_document_rows.h"
#include "documents/trans_presenter.h"
#include "platform/core/date_time.h"

namespace norvik::test {
namespace {

// The name and the key are both required, and blanks count as empty. The name field decides
// whether the refusal speaks of a customer or a vendor.
TEST(TransPartyTest, ASaveIsRefusedUntilTheNameAndTheKeyAreGiven) {
  struct Case {
    const char* NameField;
    const char* Name;
    const char* Id;
    const char* Refusal;  // nullptr: the save may go on
  } cases[] = {
      {"CUST_NAME", "Fixture Customer", "10001", nullptr},
      {"CUST_NAME", "", "", "Please select a customer."},
      {"CUST_NAME", "   ", "10001", "Please select a customer."},
      {"CUST_NAME", "Typed But Unknown", "", "Please select a customer."},  // not found: no key
      {"VEND_NAME", "Fixture Vendor", "20001", nullptr},
      {"VEND_NAME", "", "", "Please select a vendor."},
      {"VEND_NAME", "Typed But Unknown", " ", "Please select a vendor."},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> refusal = TTransPresenter::ufPartyMissing(c.NameField, c.Name, c.Id);
    // The refusal is dereferenced only in the failure message, which is built only when the
    // optional does hold a text.
    if (c.Refusal == nullptr) {
      EXPECT_FALSE(refusal) << c.NameField << " '" << c.Name << "' '" << c.Id << "': " << *refusal;
    } else {
      // The "(none)" fallback turns a missing refusal into an ordinary mismatch instead of reading
      // an empty optional.
      EXPECT_EQ(refusal.value_or("(none)"), c.Refusal) << c.NameField << " '" << c.Name << "' '" << c.Id << "'";
    }
  }
  EXPECT_EQ(TTransPresenter::ufPartyIdField("CUST_NAME"), "CUST_ID");
  EXPECT_EQ(TTransPresenter::ufPartyIdField("VEND_NAME"), "VEND_ID");
}

TEST(TransPartyTest, ALineLocksThePartyOnlyOnceOneIsChosen) {
  TTransPresenter p("frmInvoice");
  p.HeaderStateChanged(TTransState::Insert);
  p.NewDone();
  // The checks below mean something only if the party button starts out on, so the test stops
  // otherwise.
  ASSERT_TRUE(p.Buttons().Party);
  // The argument tells whether a party has been chosen. Posting a line with false leaves the
  // button as it was; the same call with true turns it off.
  p.LinePosted(false);
  EXPECT_TRUE(p.Buttons().Party) << "a document with lines and no customer can still get one";
  p.LinePosted(true);
  EXPECT_FALSE(p.Buttons().Party);
}

TEST(TransPartyTest, TypedDatesBeforeTheBooksAreOutOfRange) {
  struct Case {
    const char* Text;
    const char* Refusal;
    TDateTime Date;  // what an accepted text gives; untouched (-1) when refused
  } cases[] = {{"01/10/2024", "", EncodeDate(2024, 1, 10)},
               {"01/02/1900", "", EncodeDate(1900, 1, 2)},
               {"12/31/1899", "The date is out of range.", -1},
               {"12/29/1899", "The date is out of range.", -1},
               {"06/01/1750", "The date is out of range.", -1},
               {"abc", "Invalid date.", -1},
               {"", "Invalid date.", -1}};
  for (const Case& c : cases) {
    // Set anew for each case, so an accepted text has to write the date itself and cannot pass on
    // a value left by the case before.
    TDateTime date = -1;
    // The result is the refusal text, and an empty one means the date was accepted. The cases sit
    // close to the limit: 01/02/1900 passes, 12/31/1899 does not.
    EXPECT_EQ(ufParseHeaderDate(c.Text, date, {}), c.Refusal) << c.Text;
    if (*c.Refusal == '\0') {
      EXPECT_EQ(date, c.Date) << c.Text;
    }
  }
}

// The stored type is trimmed and matched without regard to case, so " payment " gives "Payment".
// Some captions are different words, as "AP EXPENSE" shown as "Bill", and an empty type stays
// empty.
TEST(TransPartyTest, StoredTransactionTypesShowTheirCaptions) {
  const std::pair<const char*, const char*> cases[] = {
      {"INVOICE", "Invoice"}, {"CREDITMEMO", "Credit Memo"}, {"PAYMENT", "Payment"},   {" payment ", "Payment"},
      {"AP EXPENSE", "Bill"}, {"RECEIVE", "Receiving"},      {"Deposit", "Deposit"},   {"", ""}};
  for (const auto& [stored, caption] : cases) EXPECT_EQ(ufTranTypeCaption(stored), caption) << stored;
}

}  // namespace
}  // namespace norvik::test
