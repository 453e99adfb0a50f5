/*
 * Country rules for sales documents: which stored ones their form still shows, how a typed or
 * picked document type and closing date land in the header, and when saving an invoice calls for a
 * credit question. The overloads that take a table only fetch values and leave the decision to the
 * overload that takes plain values. The two setters change the document in memory and write no
 * table.
 */
#include "documents/sales_invoice.h"

#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

std::string InvoiceText(const std::function<std::string(const std::string&)>& Translate, const std::string& English) {
  return Translate ? Translate(English) : English;
}

std::string FieldText(TCTable& Table, const char* Name) {
  TField* field = Table.FindField(Name);
  return field == nullptr ? std::string() : ufTrimStr(field->AsString());
}

constexpr std::size_t kCloseDateSize = 6;  // INVOHD.CLOSE_DATE

}  // namespace

bool ufSalesBrowsable(TSalesKind Kind, int Country, std::string_view PostFlag, std::string_view DocTypeId) {
  if (Country != kDocTypeCountry) return true;
  const bool posted = ufTrimStr(std::string(PostFlag)) == "1";
  if (Kind == TSalesKind::Invoice) return !posted;
  // A posted memo of type "C" is hidden, while a posted one of type "V" or an unposted "C" still
  // shows.
  if (Kind == TSalesKind::CreditMemo) return !(posted && ufTrimStr(std::string(DocTypeId)) == "C");
  return true;
}

bool ufSalesBrowsable(TSalesKind Kind, int Country, TCTable& Headers) {
  return ufSalesBrowsable(Kind, Country, FieldText(Headers, "POST_FLAG"), FieldText(Headers, "DOC_TYPE_ID"));
}

bool ufUsesDocTypes(TSalesKind Kind, int Country) {
  return Kind == TSalesKind::Invoice && Country == kDocTypeCountry;
}

std::string ufDocTypeId(int Position) {
  switch (Position) {
    case 1: return "V";
    case 2: return "S";
    default: return "I";
  }
}

void upSetDocType(TSalesDocument& Doc, const std::string& Text, const std::vector<std::string>& List) {
  int position = -1;
  for (std::size_t i = 0; i < List.size(); ++i) {
    // Both sides are trimmed and the first match wins, so a duplicate entry resolves to the
    // earlier place. With the list A, B, C the text "C " gives position 2 and "S"; no match leaves
    // -1, which becomes "I".
    if (ufTrimStr(List[i]) == ufTrimStr(Text)) {
      position = static_cast<int>(i);
      break;
    }
  }
  Doc.Header.Set("DOC_TYPE", Text);
  Doc.Header.Set("DOC_TYPE_ID", ufDocTypeId(position));
}

bool ufUsesCloseDateList(TSalesKind Kind, int Country) {
  return Kind == TSalesKind::Invoice && Country == kCountryTaiwan;
}

std::string upSetCloseDate(TSalesDocument& Doc, const std::string& Text,
                           const std::function<std::string(const std::string&)>& Translate) {
  const std::string value = ufTrimStr(Text);
  // Measured after trimming, so padding does not count; a blank text passes and empties
  // CLOSE_DATE.
  if (value.size() > kCloseDateSize) {
    return InvoiceText(Translate, "The closing date can hold at most 6 characters.");
  }
  Doc.Header.Set("CLOSE_DATE", value);
  return {};
}

bool ufCreditLimitExceeded(const TSalesDocument& Doc, Currency CustomerBalance, Currency CreditLimit) {
  // A customer without a limit (blank or 0) is never over it.
  if (Doc.Kind != TSalesKind::Invoice || CreditLimit <= Currency()) return false;
  // OLD_BAL is this invoice's share already inside the customer's balance. With BALANCE 300,
  // customer balance 900 and OLD_BAL 200 the sum is 1000: a limit of 1000 asks nothing, 999 asks.
  return Doc.Header.Money("BALANCE") + CustomerBalance - Doc.Header.Money("OLD_BAL") > CreditLimit;
}

bool ufCreditLimitExceeded(const TSalesDocument& Doc, TCTable& Customers) {
  const std::string custId = ufTrimStr(Doc.Header.Text("CUST_ID"));
  if (Doc.Kind != TSalesKind::Invoice || custId.empty()) return false;
  Customers.SetIndexName("");
  if (!Customers.FindKey({Variant(custId)})) return false;
  return ufCreditLimitExceeded(Doc, Customers.FieldByName("CURR_BAL")->AsCurrency(),
                               Customers.FieldByName("CRED_LIMI")->AsCurrency());
}

std::string ufCreditLimitQuestion(const std::function<std::string(const std::string&)>& Translate) {
  return InvoiceText(Translate, "The sum of the customer's current balance") + " " +
         InvoiceText(Translate, "plus the amount of this invoice") + " " +
         InvoiceText(Translate, "exceeds the credit limit assigned to the customer.") + "\r" + InvoiceText(Translate, "Continue?");
}

}  // namespace norvik
