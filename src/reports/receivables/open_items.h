#pragma once

// The open-item lists: the invoices and credit memos that still carry a
// balance, by customer, and the vendor bills still unpaid, by vendor, each
// with its age in days counted to today. The open amount is the document's
// stored Balance. Parties are ordered by name and then by id and grouped by
// id, so two customers (or vendors) of one name keep two groups.

#include <cstdint>
#include <string>
#include <vector>

#include "common/locale.h"
#include "platform/core/date_time.h"
#include "reports/receivables/party_books.h"

namespace norvik {

// Australia: documents are aged from their own date, and a Y/N criterion
// limits the list to documents due by today.
inline constexpr TCountry kCountryAustralia = 18;

// The query of the list, one SQL line per item; the stored criteria join the
// WHERE line and a stored sort field goes first in the ORDER BY line.
std::vector<std::string> ufOpenItemsSQL(TPartyKind Kind);
// The field the groups break on.
const char* ufOpenItemsGroupField(TPartyKind Kind);

// Age in whole days from the basis date to Today: the document date when
// FromDocumentDate (Australia) or when the due date is empty, else the due
// date. A basis after today gives a negative age.
std::int64_t ufOpenItemAge(TDateTime Today, TDateTime DocumentDate, TDateTime DueDate,
                           bool FromDocumentDate);

// The filter of documents due by Today: "(Due_Date <= 'yyyy-mm-dd')".
std::string ufDueByTodayFilter(TDateTime Today);

}  // namespace norvik
