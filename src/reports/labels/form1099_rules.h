#pragma once

// The figures of the 1099-MISC forms: one work-table row per vendor with the
// paid part of its "AP EXPENSE" receivings of the period summed by 1099 type.
//
// A vendor's receivings are found by its VEND_ID, so two vendors of one name
// keep their own sums and a renamed vendor keeps its bills. A box qualifies
// only when its sum is above zero and reaches its threshold, so no vendor
// gets a form of empty boxes. A threshold that is not a number stops the run
// with a message instead of failing half-way.

#include <string>
#include <string_view>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "reports/common/work_tables.h"

namespace norvik {

class TCTable;

// The thresholds of the boxes that have one and the payer's state number.
struct T1099Criteria {
  Currency Box1, Box2, Box7, Box8;
  std::string Box12;
};

// Reads "BOX1", "BOX2", "BOX7", "BOX8" and "BOX12" of the report key; an
// empty or missing threshold is 0. False with Message ("'abc' is not a valid
// floating point value") when a threshold is not a number.
bool ufRead1099Criteria(std::string_view Caption, T1099Criteria& Criteria, std::string& Message);

// The fields and indexes of the work table.
const TWorkTableDef& uf1099WorkTable();

// The 1099 types that count, and the work-table field each sums into.
struct T1099Box {
  const char* Type;
  const char* Field;
};
inline constexpr T1099Box k1099Boxes[] = {
    {"1", "Rent"},           {"2", "Royalty"},       {"3", "OthIncome"},      {"4", "FedIncomeTxHeld"},
    {"5", "FishBoatProcd"},  {"6", "MedPayment"},    {"7", "NonEmployComp"},  {"8", "SubstituePaymt"},
    {"10", "CropInsurProcd"}, {"13", "StateTxHeld"},
};

// Appends one row per vendor of VENDOR.DB (in name order) to the open work
// table: the vendor's fields, its sums over the receivings dated FromDate to
// ToDate (both included), and Printable "YES" when a box qualifies.
void upFill1099WorkTable(TCTable& Work, const T1099Criteria& Criteria, TDateTime FromDate, TDateTime ToDate);

}  // namespace norvik
