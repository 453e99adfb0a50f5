/*
 * Each lookup by Id makes that one row afresh with MakeRow and copies out fields by position, so
 * the indexes must follow its column order.
 */
#include "books_sales.h"

#include "books/books.h"

namespace norvik::bench {

TBooksCounts BooksCounts() {
  return {RowCount(TBooksTable::Customer), RowCount(TBooksTable::Item), RowCount(TBooksTable::InvoiceHeader),
          kLinesPerHeader, kDaysCovered};
}

TBooksName BooksCustomer(std::int32_t Id) {
  TRow row;
  MakeRow(TBooksTable::Customer, Id, row);
  // A customer has no price, so Price stays 0.
  return {row[1].S, 0};
}

TBooksName BooksItem(std::int32_t Id) {
  TRow row;
  MakeRow(TBooksTable::Item, Id, row);
  return {row[1].S, row[2].F};
}

TBooksInvoice BooksInvoice(std::int32_t Id) {
  TRow row;
  MakeRow(TBooksTable::InvoiceHeader, Id, row);
  return {row[1].I, row[2].I};
}

TBooksInvoiceLine BooksInvoiceLine(std::int32_t Id) {
  TRow row;
  MakeRow(TBooksTable::InvoiceLine, Id, row);
  // Aggregate order matters: columns 2, 3 and 4 land in Item, Qty and Price.
  return {row[2].I, row[3].I, row[4].F};
}

}  // namespace norvik::bench
