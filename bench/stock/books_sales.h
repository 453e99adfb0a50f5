#pragma once

// The books' customers, items, invoice headers and invoice lines
// (bench/books) for the stock benchmark, behind a plain interface: the books'
// header brings the storage layer's index types, which the dataset layer's
// headers of the report code name too.

#include <cstdint>
#include <string>

namespace norvik::bench {

struct TBooksCounts {
  std::int32_t Customers = 0, Items = 0, Invoices = 0;
  int LinesPerInvoice = 0;
  int Days = 0;  // the invoices' dates: days 0 .. Days - 1 since 2024-01-01
};

struct TBooksName {
  std::string Name;
  double Price = 0;  // an item's price
};

struct TBooksInvoice {
  std::int32_t Customer = 0;  // 1-based
  int Day = 0;                // since 2024-01-01
};

struct TBooksInvoiceLine {
  std::int32_t Item = 0;  // 1-based
  int Qty = 0;
  double Price = 0;
};

// The counts at this run's scale (NORVIK_BENCH_SCALE).
TBooksCounts BooksCounts();
TBooksName BooksCustomer(std::int32_t Id);
TBooksName BooksItem(std::int32_t Id);
TBooksInvoice BooksInvoice(std::int32_t Id);
// The line of that ID (1-based); the lines of invoice H are
// (H-1) x LinesPerInvoice + 1 .. H x LinesPerInvoice.
TBooksInvoiceLine BooksInvoiceLine(std::int32_t Id);

}  // namespace norvik::bench
