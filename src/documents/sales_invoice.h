#pragma once

// What the sales invoice adds to the sales document: the document types and
// the browsing of unposted documents only in Chile, the customer closing
// date in Taiwan, and the credit-limit question before an invoice is saved
// (by the Save button or implicitly, when the form moves on or closes).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/locale.h"
#include "documents/sales_document.h"

namespace norvik {

class TCTable;

// Chile, whose invoices carry document types.
inline constexpr TCountry kDocTypeCountry = 19;

// Whether a stored document of Kind is shown by its form. In Chile a posted
// invoice (POST_FLAG "1") is no longer browsed or edited there, nor is a
// posted credit memo of document type "C"; everything else is.
bool ufSalesBrowsable(TSalesKind Kind, int Country, std::string_view PostFlag, std::string_view DocTypeId);
// The same for the current row of a header table (fields it lacks read empty).
bool ufSalesBrowsable(TSalesKind Kind, int Country, TCTable& Headers);

// Whether the document of Kind takes a document type (Chile's invoices).
bool ufUsesDocTypes(TSalesKind Kind, int Country);
// DOC_TYPE_ID of the entry at Position (0-based) of the document-type list:
// the second "V", the third "S", any other (the first, or a typed text) "I".
std::string ufDocTypeId(int Position);
// The document type chosen or typed: DOC_TYPE takes the text, DOC_TYPE_ID
// follows its place in List (the settings row "DOC_TYPE").
void upSetDocType(TSalesDocument& Doc, const std::string& Text, const std::vector<std::string>& List);

// Whether the document of Kind carries the customer closing date chosen
// from the list "CustClosingDate" (Taiwan's invoices).
bool ufUsesCloseDateList(TSalesKind Kind, int Country);
// A closing date typed or chosen: CLOSE_DATE takes it. Refused (the
// message, nothing changed) when longer than the field's 6 characters.
std::string upSetCloseDate(TSalesDocument& Doc, const std::string& Text,
                           const std::function<std::string(const std::string&)>& Translate = {});

// Whether saving Doc asks the credit-limit question: an invoice whose
// customer (CustomerBalance = CURR_BAL, CreditLimit = CRED_LIMI) would owe
// more than the limit: BALANCE + CURR_BAL - OLD_BAL > CRED_LIMI.
bool ufCreditLimitExceeded(const TSalesDocument& Doc, Currency CustomerBalance, Currency CreditLimit);
// The same, the customer read from Customers (CUSTOMER.DB) by CUST_ID; a
// customer not found asks nothing.
bool ufCreditLimitExceeded(const TSalesDocument& Doc, TCTable& Customers);
// The question asked.
std::string ufCreditLimitQuestion(const std::function<std::string(const std::string&)>& Translate = {});

}  // namespace norvik
