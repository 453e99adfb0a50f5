#pragma once

// What the inventory operations share: the company tables they read and
// write, one transaction around everything a save writes (a failure rolls all
// of it back and leaves the caller's rows as they were), the warehouse row of
// an item that a movement creates when it is missing, the item's total on
// hand, the moving average cost, and the outcome of a save that points at
// the row and column that refused it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/date_time.h"

namespace norvik {

class TCTable;
class TComponent;

struct TInventoryEnv {
  // Every message passes through it; identity when unset.
  std::function<std::string(const std::string& English)> Translate;
  // One audit row (form name, type, table, record id, document number, note).
  std::function<void(const std::string& FormName, const std::string& Type, const std::string& TableName,
                     const std::string& RecordId, const std::string& DocNo, const std::string& Note)>
      Audit;
  // Called before each row a save writes, with the table's name; what it
  // raises fails the save (tests inject failures with it).
  std::function<void(const std::string& TableName)> BeforeWrite;
};

// The outcome of a save or a check. Row is the index of the refused line
// (-1: none), Field the column to put the cursor on.
struct TInventoryResult {
  bool Ok = true;
  int Row = -1;
  std::string Field;
  std::string Message;
  explicit operator bool() const { return Ok; }
  static TInventoryResult Refused(int Row, std::string Field, std::string Message) {
    return {false, Row, std::move(Field), std::move(Message)};
  }
};

// A number a user may leave empty.
using TOptionalNumber = std::optional<double>;

// (Cost x Q + Price x D) / (Q + D), 0 when Q + D is 0, rounded to the
// unit-price decimals ("DecimalUP").
double ufMovingAverageCost(double Cost, double Q, double Price, double D);
// Rounded to the quantity decimals ("Decimal").
double ufRoundQty(double Qty);
using TTranslate = std::function<std::string(const std::string&)>;
// Ok, or the refusal of a date on or before the GL closing date: "Transaction
// date must be after the GL closing date." and the closing date.
TInventoryResult ufClosedDateCheck(TDateTime Date, int Row, const std::string& Field,
                                   const TTranslate& Translate);
// The audit note of a movement: the type, "," and the quantity as text.
std::string ufQtyNote(const std::string& Type, double Qty);

class TInventoryStore {
 public:
  explicit TInventoryStore(TInventoryEnv Env);
  virtual ~TInventoryStore();
  TInventoryStore(const TInventoryStore&) = delete;
  TInventoryStore& operator=(const TInventoryStore&) = delete;

  std::string T(const std::string& English) const;

  // The company table by name, open; "NAME|purpose" names a second cursor.
  TCTable& Table(std::string_view Name);
  // Closes every table (cursors read the files afresh when next used).
  void CloseAll();

  // Positions the item table on the item PartNo (without regard to case);
  // false when there is none. Countable: types "B" and "S" are not found.
  bool FindItem(const std::string& PartNo, bool Countable = true);
  // Positions the warehouse table on WhNo; false when there is none.
  bool FindWarehouse(const std::string& WhNo);
  // The item's total on hand over all warehouses, read from WHDT.DB.
  double TotalOnHand(const std::string& InventId);
  // The item's on hand in the warehouse (0 without a row).
  double OnHand(const std::string& WhNo, const std::string& PartNo);

  // Moves the on hand of the item (the item table's current row) in the
  // warehouse (the warehouse table's current row) by Delta; a missing row is
  // created with Delta. The quantity before the move; Location gets the
  // row's bin location.
  double MoveStock(double Delta, std::string* Location = nullptr);
  // Sets the on hand of the item in the warehouse to Qty, creating a missing
  // row; the quantity before.
  double SetStock(double Qty);

  // The next value of an ID.DB counter.
  std::string NextId(std::string_view Key);

 protected:
  // Runs Work in one transaction of the company database; a failure rolls
  // it back, closes the cursors and raises again.
  void InTransaction(const std::function<void()>& Work);
  void BeforeWrite(std::string_view TableName);
  void WriteAudit(const std::string& FormName, bool Added, const std::string& TableName,
                  const std::string& RecordId, const std::string& DocNo, const std::string& Note);
  // A failed save as a result (lock conflicts and engine errors alike).
  TInventoryResult Failure(const std::exception& Error);

  TInventoryEnv env_;

 private:
  // The WHDT row of the current item and warehouse, created with Qty when
  // missing; true when it was created.
  bool StockRow(double Qty);

  std::unique_ptr<TComponent> owner_;
  std::vector<std::pair<std::string, TCTable*>> tables_;
};

// Texts of the fields as the tables hold them.
std::string ufFieldText(TCTable& Table, const char* Name);
double ufFieldFloat(TCTable& Table, const char* Name);

}  // namespace norvik
