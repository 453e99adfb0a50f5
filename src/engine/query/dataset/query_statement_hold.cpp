/*
 * Passes the component's calls on to one compiled statement and turns its parameter values into
 * the statement's own type. The constructor compiles the text; values and handlers can then be set
 * before Execute.
 */
#include "engine/query/dataset/query_statement_hold.h"

#include <vector>

#include "engine/query/sql/statement_model.h"

namespace norvik {

// The options are set before Parse, so they are in force while the text is compiled. If Parse
// raises, the unique_ptr frees the statement.
TQueryStatementHold::TQueryStatementHold(TDataDirectory* Directory, std::string_view Text,
                                         const TStatementOptions& Options)
    : statement_(std::make_unique<TQueryStatement>(Directory)) {
  statement_->SetRequestLive(Options.RequestLive);
  statement_->SetMaxRowCount(Options.MaxRowCount);
  statement_->SetPasswordHandler(Options.PasswordHandler);
  std::int32_t Position = 0;
  statement_->Parse(Text, Position);
}

// Defined here because unique_ptr needs the complete TQueryStatement to delete it, and the header
// just declares the class.
TQueryStatementHold::~TQueryStatementHold() = default;

void TQueryStatementHold::SetMaxRowCount(std::int32_t Value) {
  statement_->SetMaxRowCount(Value);
}

void TQueryStatementHold::SetParamValues(std::span<const TBoundParam> Values) {
  std::vector<TParamValue> Engine;
  Engine.reserve(Values.size());
  for (const TBoundParam& Value : Values) {
    Engine.push_back({.DataType = Value.DataType,
                      .SubType = Value.SubType,
                      .Scale = Value.Scale,
                      .IsNull = Value.IsNull,
                      .Bytes = Value.Bytes});
  }
  statement_->SetParamValues(Engine);
}

void TQueryStatementHold::SetProgressHandler(
    std::function<void(std::int32_t, std::int32_t, bool&)> Handler) {
  statement_->SetProgressHandler(std::move(Handler));
}

TDataCursor* TQueryStatementHold::Execute() {
  // Starts as null, which is what the caller gets if the statement sets no cursor.
  TDataCursor* Cursor = nullptr;
  statement_->Execute(Cursor);
  return Cursor;
}

std::int32_t TQueryStatementHold::RowCount() const { return statement_->GetRowCount(); }

double TQueryStatementHold::ExecutionTime() const { return statement_->GetExecutionTime(); }

}  // namespace norvik
