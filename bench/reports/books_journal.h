#pragma once

// The books' journal lines (bench/books) for the report benchmark, behind a
// plain interface: the books' header brings the storage layer's index types,
// which the dataset layer's headers of the report code name too.

#include <cstdint>
#include <string>

namespace norvik::bench {

struct TBooksJournalLine {
  int Day = 0;      // since 2024-01-01
  int Account = 0;  // 0 .. BooksAccounts() - 1
  double Amount = 0;
  std::string Memo;
};

// The rows of the books' journal at this run's scale (NORVIK_BENCH_SCALE).
std::int32_t BooksJournalRows();
// The number of journal accounts.
int BooksAccounts();
// The line of that ID (1-based).
TBooksJournalLine BooksJournalLine(std::int32_t Id);

}  // namespace norvik::bench
