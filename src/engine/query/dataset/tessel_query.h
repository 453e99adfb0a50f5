#pragma once

// TTesselQuery: the dataset component for SQL. Its SQL text is scanned for
// named parameters (":NAME") when it changes; opening compiles the text into
// an engine statement, binds the parameter values, executes it and takes the
// result cursor as the dataset's cursor, so fields, navigation, filters and
// Locate work on the result rows. A DataSource feeds the values of unbound
// parameters from the current record of a master dataset and reopens the
// query when that record changes. Values reach the engine only as bound
// parameters, never as text.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/query/dataset/tessel_db_dataset.h"
#include "engine/query/dataset/tessel_params.h"
#include "platform/core/string_list.h"
#include "platform/data/data_link.h"

namespace norvik {

class TQueryStatementHold;
class TTesselQuery;

// Told how far a running query is; setting AbortQuery stops it.
using TQueryProgressEvent =
    std::function<void(TTesselQuery* Sender, int CurrentRecord, int PercentDone, bool& AbortQuery)>;

// The lines of a query's text; every change is reported once (once per
// update bracket).
class TQueryLines {
 public:
  explicit TQueryLines(std::function<void()> OnChange) : onChange_(std::move(OnChange)) {}

  int Count() const { return lines_.Count(); }
  const std::string& Strings(int Index) const { return lines_.Strings(Index); }
  const std::string& operator[](int Index) const { return lines_.Strings(Index); }
  void Put(int Index, std::string Value);
  int Add(std::string Value);
  void Insert(int Index, std::string Value);
  void Delete(int Index);
  void Clear();
  std::string Text() const { return lines_.Text(); }
  void SetText(std::string_view Value);
  void Assign(const TStringList& Lines);
  const TStringList& Lines() const { return lines_; }
  // Changes inside the bracket are reported once, at its end.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();

 private:
  void Changed();

  TStringList lines_;
  std::function<void()> onChange_;
  int updateCount_ = 0;
  bool pending_ = false;
};

// The link through which a query follows its DataSource.
class TTesselQueryDataLink : public TDataLink {
 public:
  explicit TTesselQueryDataLink(TTesselQuery* Query) : query_(Query) {}

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void RecordChanged(TField* Field) override;

 private:
  TTesselQuery* query_;
};

class TTesselQuery : public TTesselDBDataSet {
 public:
  explicit TTesselQuery(TComponent* AOwner);
  ~TTesselQuery() override;

  // The engine's version; writing it changes nothing.
  std::string EngineVersion() const { return "2.12"; }
  TQueryLines& SQL() { return sql_; }
  const TQueryLines& SQL() const { return sql_; }
  // A different text closes and unprepares the query, then takes the lines.
  void SetSQL(const TStringList& Value);
  void SetSQL(std::string_view Text);
  // Kept with a stored form; nothing reads it.
  TStringList& SQLScript() { return sqlScript_; }
  // The text as compiled: markers replaced by '?'.
  const std::string& SQLText() const { return sqlText_; }
  TTesselParams& Params() { return *params_; }
  // Copies values by name.
  void SetParams(const TTesselParams& Value) { params_->AssignValues(Value); }
  // Raises "Parameter '%s' not found".
  TTesselParam& ParamByName(std::string_view Name) { return params_->ParamByName(Name); }
  // Off: text set at run time keeps its markers and makes no parameters.
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool Value) { paramCheck_ = Value; }
  bool RequestLive() const { return requestLive_; }
  void SetRequestLive(bool Value) { requestLive_ = Value; }
  // At most this many result rows; -1 for no limit.
  std::int32_t MaxRowCount() const { return maxRowCount_; }
  void SetMaxRowCount(std::int32_t Value);
  // Rows of the last execution (result rows, or rows changed).
  std::int32_t RowCount() const { return rowCount_; }
  // Seconds the last execution took.
  double ExecutionTime() const { return executionTime_; }
  bool Prepared() const { return statement_ != nullptr; }
  // Compiles the text or frees the statement; only on a closed query.
  void SetPrepared(bool Value);
  void Prepare() { SetPrepared(true); }
  void UnPrepare() { SetPrepared(false); }
  // A different name unprepares the query first.
  void SetDatabaseName(std::string_view Value);
  TDataSource* DataSource() const { return dataLink_.DataSource(); }
  // Raises "Circular datalinks are not allowed" for a source that leads back here.
  void SetDataSource(TDataSource* Value);
  // Runs a statement that has no result (INSERT, UPDATE, DELETE, definitions)
  // on a closed query; a result cursor it makes is let go.
  void ExecSQL();

  TQueryProgressEvent OnQueryProgress;

  TDataSource* GetDataSource() const override { return dataLink_.DataSource(); }
  void SetDBFlag(TDBFlag Flag, bool Value) override;
  void Disconnect() override;

 protected:
  std::unique_ptr<TEngineCursor> CreateCursor() override;
  void CloseCursor() override;

 private:
  friend class TTesselQueryDataLink;

  // The SQL lines' change handler.
  void QueryChanged();
  // Unbound parameters from the data source's current record.
  void TakeMasterValues();
  // Gives the statement the parameter values, in collection order.
  void BindParams();
  // Feeds and binds the parameters, then executes the prepared statement;
  // the result cursor (the statement's) or nil.
  TDataCursor* Execute();
  // Close and reopen (the master's record changed).
  void RefreshFromMaster();

  TQueryLines sql_;
  TStringList sqlScript_;
  std::string sqlText_;
  std::unique_ptr<TTesselParams> params_;
  std::unique_ptr<TQueryStatementHold> statement_;
  TTesselQueryDataLink dataLink_;
  bool paramCheck_ = true;
  bool requestLive_ = false;
  std::int32_t maxRowCount_ = -1;
  std::int32_t rowCount_ = 0;
  double executionTime_ = 0;
};

}  // namespace norvik
