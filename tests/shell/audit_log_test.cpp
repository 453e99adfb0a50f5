// Audit rows: their fields, the upper-cased table name, and rows of the same
// second that share their time text but not their id.

#include "shell/audit_log.h"

#include "platform/core/conversions.h"
#include "platform/core/date_time.h"
#include "platform/core/exceptions.h"
#include "shell_fixture.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// Runs TAuditLog against a writer lambda, so the rows it builds can be read field by field without
// a table. LogAuditEntry combines its arguments with the user id from Settings() and the clock's
// date and time, and hands the row to the writer; an exception from the writer passes back through
// the same call.
class AuditLogTest : public ShellTest {};

TEST_F(AuditLogTest, RowsCarryTheUserTheMomentAndTheUpperCasedTable) {
  FixedClock clock(2026, 3, 14, 9, 30, 15);
  Settings().gUserId = "100001";
  std::vector<TAuditRow> rows;
  int counter = 0;
  TAuditLog log;
  log.SetWriter([&](TAuditRow& row) {
    // The id is set through the reference before the row is copied into rows; the other way round
    // the copy would lack it.
    row.LOG_ID = std::to_string(++counter);
    rows.push_back(row);
  });
  log.LogAuditEntry("Invoice", "Add", "invohd.db", "I0001", "I0001", "new invoice");
  log.LogAuditEntry("Invoice", "Edit", "Invohd.DB", "I0001", "I0001", "");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].table_name, "INVOHD.DB");
  EXPECT_EQ(rows[1].table_name, "INVOHD.DB");
  EXPECT_EQ(rows[0].user_id, "100001");
  EXPECT_EQ(rows[0].form_name, "Invoice");
  EXPECT_EQ(rows[0].type, "Add");
  EXPECT_EQ(rows[0].record_id, "I0001");
  EXPECT_EQ(rows[0].doc_no, "I0001");
  EXPECT_EQ(rows[0].note, "new invoice");
  EXPECT_EQ(rows[0].log_date, EncodeDate(2026, 3, 14));
  EXPECT_EQ(rows[0].log_time, TimeToStr(EncodeDate(2026, 3, 14) + EncodeTime(9, 30, 15, 0),
                                        Settings().FormatSettings));
  // The clock stands at 09:30:15 for both calls, so only the ids, "1" and "2", differ.
  EXPECT_EQ(rows[0].log_time, rows[1].log_time);
  EXPECT_NE(rows[0].LOG_ID, rows[1].LOG_ID);
}

TEST_F(AuditLogTest, AWriterFailureReachesTheCaller) {
  TAuditLog log;
  log.SetWriter([](TAuditRow&) { throw Exception("Record locked by another user."); });
  EXPECT_THROW(log.LogAuditEntry("Customer", "Delete", "customer.db", "C1", "", ""), Exception);
}

}  // namespace
}  // namespace norvik::test
