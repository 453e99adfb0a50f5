#pragma once

// The query component's hold on one compiled SQL statement. The statement
// model's headers and the dataset framework's use some of the same type
// names, so the component reaches the statement only through this header.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace norvik {

class TDataCursor;
class TDataDirectory;
class TQueryStatement;

// One parameter value in the engine's binary form.
struct TBoundParam {
  std::uint8_t DataType = 0;  // engine field type
  std::uint8_t SubType = 0;
  std::uint8_t Scale = 0;
  bool IsNull = false;
  std::string_view Bytes;
};

struct TStatementOptions {
  bool RequestLive = false;
  std::int32_t MaxRowCount = -1;
  std::function<bool(bool)> PasswordHandler;
};

class TQueryStatementHold {
 public:
  // Compiles the first statement of Text on Directory; raises the engine's
  // SQL errors. Text after the first statement's ';' is not compiled.
  TQueryStatementHold(TDataDirectory* Directory, std::string_view Text,
                      const TStatementOptions& Options);
  ~TQueryStatementHold();
  TQueryStatementHold(const TQueryStatementHold&) = delete;
  TQueryStatementHold& operator=(const TQueryStatementHold&) = delete;

  void SetMaxRowCount(std::int32_t Value);
  // Values for the ? parameters, in text order.
  void SetParamValues(std::span<const TBoundParam> Values);
  void SetProgressHandler(std::function<void(std::int32_t, std::int32_t, bool&)> Handler);
  // The result cursor (owned by the statement) or nil.
  TDataCursor* Execute();
  std::int32_t RowCount() const;
  double ExecutionTime() const;

 private:
  std::unique_ptr<TQueryStatement> statement_;
};

}  // namespace norvik
