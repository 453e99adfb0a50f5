#pragma once

// The report criteria store: report.db (reports), rpt_gph.db (graphs) and
// layoutTb.db (column layouts) in the company database, keyed by the report
// key, and CATEGORY.DB, the catalog.
//
// The delivered rows are definitions. What a user chooses for a report while
// its selection form (or a graph's setup) is open goes into a private copy of
// that key's rows: a work table with a generated name that only this program
// run knows, registered under (table, key) for as long as the copy lives.
// Readers look the copy up first and read the shared rows otherwise, so two
// workstations preparing the same report never see each other's choices, and
// a report run with no form open sees the definitions' empty values.

#include <memory>
#include <string>
#include <string_view>

namespace norvik {

class TCTable;

inline constexpr std::string_view kCompanyDatabase = "Norvikdbase";
inline constexpr std::string_view kReportTable = "report.db";
inline constexpr std::string_view kGraphTable = "rpt_gph.db";
inline constexpr std::string_view kLayoutTable = "layoutTb.db";
inline constexpr std::string_view kCategoryTable = "CATEGORY.DB";

// The key of a form's rows for the order, filter and layout readers: the
// caption less its last two characters when it holds "_" anywhere (an
// instance suffix, "AccountsPayableDetail_1").
std::string ufReportKey(std::string_view Caption);

// Where the rows of a key are read and written: the registered private copy,
// or the shared table.
struct TCriteriaTableName {
  std::string DatabaseName;
  std::string TableName;
  bool PrivateCopy = false;
};
TCriteriaTableName CriteriaTableName(std::string_view Table, std::string_view Key);

// A closed table object on the rows of the key (copy or shared table) with
// the index set; the caller opens it.
std::unique_ptr<TCTable> CriteriaTable(std::string_view Table, std::string_view Key,
                                       std::string_view IndexName);

// A private copy of one key's rows of report.db, rpt_gph.db or layoutTb.db.
// Making it copies the rows (keys compared without regard to case) into a
// new work table, which it holds open while it lives, and registers it;
// freeing it unregisters and deletes the work table. A second copy of the
// same table and key is the one read while it lives; the first is read again
// after it goes. Making a copy also deletes the copies that ended runs left
// behind: those older than two minutes that no run holds open.
class TCriteriaCopy {
 public:
  // Raises Exception for a table that is not one of the three, and when no
  // work-table name can be made; engine errors pass on.
  TCriteriaCopy(std::string_view Table, std::string_view Key);
  ~TCriteriaCopy();
  TCriteriaCopy(const TCriteriaCopy&) = delete;
  TCriteriaCopy& operator=(const TCriteriaCopy&) = delete;

  const std::string& Table() const { return table_; }
  const std::string& Key() const { return key_; }
  // The work table's name (in the id database, where work tables live).
  const std::string& TableName() const { return tableName_; }
  // A closed table object on the copy.
  std::unique_ptr<TCTable> MakeTable(std::string_view IndexName) const;

 private:
  std::string table_;
  std::string key_;
  std::string tableName_;
  // Open on the work table while the copy lives, so that no other run takes
  // it for a leftover.
  std::unique_ptr<TCTable> holder_;

  void Drop() noexcept;
};

}  // namespace norvik
