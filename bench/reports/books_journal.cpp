/*
 * Builds a books' journal row by ID and reshapes it into a plain struct.
 */
#include "books_journal.h"

#include "books/books.h"

namespace norvik::bench {

std::int32_t BooksJournalRows() { return RowCount(TBooksTable::Journal); }

int BooksAccounts() { return kAccounts; }

TBooksJournalLine BooksJournalLine(std::int32_t Id) {
  TRow row;
  MakeRow(TBooksTable::Journal, Id, row);
  // Account numbers step by ten from 1000, so 1030 becomes index 3.
  return {row[1].I, (row[2].I - 1000) / 10, row[3].F, row[4].S};
}

}  // namespace norvik::bench
