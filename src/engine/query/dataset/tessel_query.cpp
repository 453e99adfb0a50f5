/*
 * Turns SQL text with named parameters into the rows of a dataset. An edit of the lines reaches
 * QueryChanged, which rewrites the markers, drops the compiled statement and rescans the
 * parameters. Opening runs CreateCursor: SetPrepared compiles, then Execute takes master values,
 * binds and runs. The statement owns the result cursor, so the dataset has to be closed before the
 * statement is freed. The data link closes and reopens an active query when the master moves to
 * another record.
 */
#include "engine/query/dataset/tessel_query.h"

#include <optional>
#include <vector>

#include "engine/query/dataset/field_type_map.h"
#include "engine/query/dataset/query_statement_hold.h"
#include "platform/data/database_error.h"
#include "platform/data/db_messages.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* SNoSQLStatement = "No SQL statement available";
constexpr const char* SNoParameterValue = "No value for parameter '%s'";

// The session lock of the dataset's database, when it holds one.
class TQuerySessionLock {
 public:
  // With no database or no session, lock_ stays empty and the caller goes on without a lock.
  explicit TQuerySessionLock(const TTesselDBDataSet& DataSet) {
    if (DataSet.Database() != nullptr && DataSet.Database()->Session() != nullptr) {
      lock_.emplace(*DataSet.Database()->Session());
    }
  }

 private:
  std::optional<TSessionLock> lock_;
};

}  // namespace

// ---- SQL lines ---------------------------------------------------------------------------------

void TQueryLines::Changed() {
  // Inside a bracket the change is only remembered. Two Add calls between BeginUpdate and
  // EndUpdate therefore give one onChange_ call, not two.
  if (updateCount_ > 0) {
    pending_ = true;
    return;
  }
  if (onChange_) onChange_();
}

void TQueryLines::EndUpdate() {
  // Brackets nest: only the call that brings the count to 0 reports, and only if something
  // changed. An EndUpdate without a BeginUpdate does nothing, so the count can't go negative.
  if (updateCount_ > 0 && --updateCount_ == 0 && pending_) {
    pending_ = false;
    Changed();
  }
}

void TQueryLines::Put(int Index, std::string Value) {
  lines_.Put(Index, std::move(Value));
  Changed();
}

int TQueryLines::Add(std::string Value) {
  const int Index = lines_.Add(std::move(Value));
  Changed();
  return Index;
}

void TQueryLines::Insert(int Index, std::string Value) {
  lines_.Insert(Index, std::move(Value));
  Changed();
}

void TQueryLines::Delete(int Index) {
  lines_.Delete(Index);
  Changed();
}

void TQueryLines::Clear() {
  lines_.Clear();
  Changed();
}

void TQueryLines::SetText(std::string_view Value) {
  lines_.SetText(Value);
  Changed();
}

void TQueryLines::Assign(const TStringList& Lines) {
  lines_.Assign(Lines);
  Changed();
}

// ---- Data link ---------------------------------------------------------------------------------

void TTesselQueryDataLink::ActiveChanged() {
  // When the master has just closed, RefreshFromMaster returns early and the query keeps its rows.
  if (query_->Active()) query_->RefreshFromMaster();
}

void TTesselQueryDataLink::CheckBrowseMode() {
  if (query_->Active()) query_->CheckBrowseMode();
}

void TTesselQueryDataLink::RecordChanged(TField* Field) {
  // A null Field stands for a change of the whole record; an edit to one master field doesn't
  // rerun the query.
  if (Field == nullptr && query_->Active()) query_->RefreshFromMaster();
}

// ---- Query -------------------------------------------------------------------------------------

TTesselQuery::TTesselQuery(TComponent* AOwner)
    : TTesselDBDataSet(AOwner),
      sql_([this] { QueryChanged(); }),
      params_(std::make_unique<TTesselParams>()),
      dataLink_(this) {}

TTesselQuery::~TTesselQuery() {
  // An exception must not leave a destructor, so a failing close is swallowed and the link is
  // still detached afterwards.
  try {
    Disconnect();
  } catch (...) {
  }
  dataLink_.SetDataSource(nullptr);
}

void TTesselQuery::SetSQL(const TStringList& Value) {
  // Equal text returns here, which leaves an open query open and its statement compiled.
  if (sql_.Lines() == Value) return;
  Disconnect();
  sql_.BeginUpdate();
  sql_.Assign(Value);
  sql_.EndUpdate();
}

void TTesselQuery::SetSQL(std::string_view Text) {
  TStringList Lines;
  Lines.SetText(Text);
  SetSQL(Lines);
}

void TTesselQuery::QueryChanged() {
  // sqlText_ starts as the raw text and is rewritten in place by ReplaceParamMarkers. With the
  // scan switched off outside design mode it keeps its markers.
  sqlText_ = sql_.Text();
  if (ComponentState().Contains(csLoading)) {
    // The stored parameter block brings the parameters.
    ReplaceParamMarkers(sqlText_, nullptr);
    return;
  }
  Disconnect();
  if (paramCheck_ || ComponentState().Contains(csDesigning)) {
    // The scan fills a separate collection, which takes over the old values before it replaces
    // params_. A parameter that survives an edit of the text thus keeps its value.
    auto Scanned = std::make_unique<TTesselParams>();
    try {
      ReplaceParamMarkers(sqlText_, Scanned.get());
      Scanned->AssignValues(*params_);
      params_ = std::move(Scanned);
    } catch (...) {
      // A failed scan keeps the old parameters.
    }
  }
  DataEvent(dePropertyChange, 0);
}

void TTesselQuery::SetMaxRowCount(std::int32_t Value) {
  if (Value == maxRowCount_) return;
  maxRowCount_ = Value;
  // A statement that is already compiled has its own copy of the limit from TStatementOptions, so
  // it must be told too.
  if (statement_) statement_->SetMaxRowCount(Value);
}

void TTesselQuery::SetDatabaseName(std::string_view Value) {
  // The statement was compiled against the old database's directory and has to go before the name
  // changes. On an open prepared query SetPrepared raises, and the name stays as it was.
  if (Value != DatabaseName()) SetPrepared(false);
  TTesselDBDataSet::SetDatabaseName(Value);
}

void TTesselQuery::SetDataSource(TDataSource* Value) {
  if (Value != nullptr && IsLinkedTo(Value)) DatabaseError(SCircularDataLink, this);
  dataLink_.SetDataSource(Value);
}

void TTesselQuery::SetPrepared(bool Value) {
  if (Value == Prepared()) return;
  // The open dataset reads the statement's result cursor.
  CheckInactive();
  if (!Value) {
    statement_.reset();
    SetDBFlag(TDBFlag::Prepared, false);
    return;
  }
  if (sqlText_.size() < 2) DatabaseError(SNoSQLStatement, this);
  // The flag is raised before GetDirectory is called and lowered again if compiling fails, so a
  // failed prepare leaves neither flag nor statement behind.
  SetDBFlag(TDBFlag::Prepared, true);
  try {
    TQuerySessionLock Lock(*this);
    statement_ = std::make_unique<TQueryStatementHold>(
        GetDirectory(), sqlText_,
        TStatementOptions{.RequestLive = requestLive_,
                          .MaxRowCount = maxRowCount_,
                          .PasswordHandler = PasswordHandler()});
  } catch (...) {
    SetDBFlag(TDBFlag::Prepared, false);
    throw;
  }
}

void TTesselQuery::SetDBFlag(TDBFlag Flag, bool Value) {
  // Clearing the last flag other than Prepared also frees the statement. If CursorOpen is cleared
  // while FieldDefs is still held, the statement stays. SetPrepared calls back into this method
  // with Prepared, which this condition lets straight through to the base class.
  if (!Value && HasDBFlag(Flag) && Prepared() && Flag != TDBFlag::Prepared) {
    bool Last = true;
    for (TDBFlag Other : {TDBFlag::CursorOpen, TDBFlag::Prepared, TDBFlag::TableOperation,
                          TDBFlag::FieldDefs, TDBFlag::IndexDefs}) {
      if (Other != Flag && Other != TDBFlag::Prepared && HasDBFlag(Other)) Last = false;
    }
    // The statement goes before the database it was compiled on.
    if (Last) SetPrepared(false);
  }
  TTesselDBDataSet::SetDBFlag(Flag, Value);
}

void TTesselQuery::Disconnect() {
  // Closing comes first because SetPrepared refuses to free a statement under an open dataset. The
  // last line clears the flag even when there was no statement and SetPrepared returned at once.
  Close();
  SetPrepared(false);
  SetDBFlag(TDBFlag::Prepared, false);
}

void TTesselQuery::TakeMasterValues() {
  TDataSource* Source = dataLink_.DataSource();
  TDataSet* Master = Source != nullptr ? Source->DataSet() : nullptr;
  if (Master == nullptr) return;
  Master->FieldDefs().Update();
  for (int I = 0; I < params_->Count(); ++I) {
    TTesselParam& Param = params_->Items(I);
    // A value the program has bound itself wins over the master's field of the same name.
    if (Param.Bound()) continue;
    Param.AssignField(*Master->FieldByName(Param.Name()));
    // Unbound again: the next open follows the master's record.
    Param.SetBound(false);
  }
}

void TTesselQuery::BindParams() {
  const int Count = params_->Count();
  if (Count == 0) return;
  // Both vectors get their full size before the loop, so no element moves once filled, and both
  // live until SetParamValues has returned.
  std::vector<std::string> Bytes(static_cast<std::size_t>(Count));
  std::vector<TBoundParam> Values(static_cast<std::size_t>(Count));
  for (int I = 0; I < Count; ++I) {
    const TTesselParam& Param = params_->Items(I);
    const TEngineFieldType Type = EngineFieldType(Param.DataType());
    // A data type without an engine counterpart raises even for a null parameter. A null of a
    // known type passes, with IsNull set and empty Bytes.
    if (Type.Type == 0) DatabaseErrorFmt(SNoParameterValue, {Param.Name()}, this);
    TBoundParam& Value = Values[static_cast<std::size_t>(I)];
    Value.DataType = Type.Type;
    Value.SubType = Type.SubType;
    Value.Scale = Param.DataType() == ftBCD ? 4 : 0;
    Value.IsNull = Param.IsNull();
    // Strings of any length are bound whole, not cut to a one-byte size.
    if (!Param.IsNull()) Bytes[static_cast<std::size_t>(I)] = Param.BoundForm();
    Value.Bytes = Bytes[static_cast<std::size_t>(I)];
  }
  statement_->SetParamValues(Values);
}

TDataCursor* TTesselQuery::Execute() {
  // Master values must be in the parameters before BindParams reads them.
  TakeMasterValues();
  BindParams();
  // Without an event the statement reports to no one, and its fill need
  // not stop at each row for a handler.
  if (OnQueryProgress) {
    statement_->SetProgressHandler([this](std::int32_t Count, std::int32_t Percent, bool& Abort) {
      if (OnQueryProgress) OnQueryProgress(this, Count, Percent, Abort);
    });
  } else {
    statement_->SetProgressHandler(nullptr);
  }
  TDataCursor* Cursor = statement_->Execute();
  // Copied out because the statement is freed on close or after ExecSQL, while RowCount and
  // ExecutionTime remain readable.
  rowCount_ = statement_->RowCount();
  executionTime_ = statement_->ExecutionTime();
  return Cursor;
}

std::unique_ptr<TEngineCursor> TTesselQuery::CreateCursor() {
  if (sql_.Count() == 0) DatabaseError(SNoSQLStatement, this);
  // Does nothing if Prepare was called beforehand; that statement is then used for this open.
  SetPrepared(true);
  TDataCursor* Cursor = Execute();
  // A statement without a result set yields no cursor to open.
  if (Cursor == nullptr) return nullptr;
  // The result cursor stays the statement's.
  return std::make_unique<TEngineCursor>(Cursor, false);
}

void TTesselQuery::CloseCursor() {
  // The base class lets go of the result cursor first, since that cursor belongs to the statement
  // freed next.
  TTesselDBDataSet::CloseCursor();
  // Every open compiles the text again.
  SetPrepared(false);
}

void TTesselQuery::ExecSQL() {
  CheckInactive();
  if (sql_.Count() == 0) DatabaseError(SNoSQLStatement, this);
  SetPrepared(true);
  try {
    // The lock ends with the try block, also when Execute throws, so the statement is freed after
    // the lock is released. A result cursor is ignored here and goes with its statement.
    TQuerySessionLock Lock(*this);
    Execute();
  } catch (...) {
    SetPrepared(false);
    throw;
  }
  SetPrepared(false);
}

void TTesselQuery::RefreshFromMaster() {
  TDisabledControls Disabled(*this);
  TDataSource* Source = dataLink_.DataSource();
  if (Source == nullptr || Source->DataSet() == nullptr) return;
  // While the master is closed or its key is being edited there is no record to follow, so the
  // current rows stay.
  if (!Source->DataSet()->Active() || Source->DataSet()->State() == dsSetKey) return;
  // Closing also unprepares, so Open compiles again and Execute picks up the new master values.
  Close();
  Open();
}

}  // namespace norvik
