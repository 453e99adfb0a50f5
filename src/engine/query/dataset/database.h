#pragma once

// Database components: one open database directory of the engine
// (TDataDirectory) and its transactions, and the link through which a
// dataset finds its database by name when it opens and lets go of it when it
// closes.
//
// A database is declared (a component of a form or data module) or
// temporary: made by its session for a dataset whose DatabaseName no
// component declares, or whose name is a directory path, and freed when the
// last dataset lets go of it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/query/dataset/session.h"
#include "platform/data/component.h"

namespace norvik {

class TDataDirectory;
class TDataSetDatabaseLink;
class TTesselDBDataSet;

// Raised by a change that needs a closed database.
inline constexpr const char* SDatabaseOpen = "Cannot perform this operation on an open database.";

using TDatabaseNotifyEvent = std::function<void(TTesselDatabase& Sender)>;

class TTesselDatabase : public TComponent, public TSessionNameHolder {
 public:
  // Joins the owner when it is a session, otherwise the session of an
  // automatically named session beside it, otherwise the default session.
  explicit TTesselDatabase(TComponent* AOwner);
  // Closes, then leaves its session.
  ~TTesselDatabase() override;

  // --- Published ---
  std::string_view EngineVersion() const { return kComponentEngineVersion; }
  bool Connected() const { return directory_ != nullptr; }
  void SetConnected(bool Value);
  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(std::string_view Value);
  // For a temporary database named by a path, the path itself.
  std::string Directory() const;
  void SetDirectory(std::string_view Value);
  bool HandleShared() const { return handleShared_; }
  void SetHandleShared(bool Value);
  bool KeepConnection() const { return keepConnection_; }
  void SetKeepConnection(bool Value);
  const std::string& SessionName() const { return sessionName_; }
  void SetSessionName(std::string_view Value);
  TDatabaseNotifyEvent BeforeConnect;

  // --- Public ---
  void Open();
  void Close();
  // Raises "Database %s already has an active transaction." when one runs;
  // an engine failure raises and leaves no transaction.
  void StartTransaction();
  // Writes the transaction's changes and ends it. A write that fails raises
  // and keeps the transaction for Rollback.
  void Commit();
  void Rollback();
  bool InTransaction() const;
  int DataSetCount() const { return static_cast<int>(dataSets_.size()); }
  TTesselDBDataSet* DataSets(int Index) const;

  TTesselSession* Session() const { return session_; }
  TDataDirectory* DirectoryHandle() const { return directory_; }
  bool Temporary() const { return temporary_; }
  bool HandleBorrowed() const { return handleBorrowed_; }
  std::int32_t RefCount() const { return refCount_; }

  void Loaded() override;

  // --- TSessionNameHolder ---
  const std::string& SessionNameOf() const override { return sessionName_; }
  void TakeSessionName(std::string_view Name) override;

 private:
  friend class TTesselSession;
  friend class TDataSetDatabaseLink;

  // A name that is a directory path rather than a database name.
  bool NameIsPath() const;
  // Finds the session SessionName names (Required: unknown names raise) and
  // moves to it; activates it when Required.
  void CheckSessionName(bool Required);
  // Raises when another database of the session declares or uses the name;
  // an unused temporary one gives it up.
  void CheckDatabaseName(std::string_view Name);
  void JoinSession(TTesselSession* Session);
  void LeaveSession();
  void CheckActive() const;
  void CheckInactive() const;
  TTesselDatabase* SharedPartner() const;

  std::vector<TDataSetDatabaseLink*> dataSets_;
  bool keepConnection_ = true;
  bool temporary_ = false;
  bool streamedConnected_ = false;
  bool handleBorrowed_ = false;
  bool handleShared_ = false;
  bool closing_ = false;
  std::int32_t refCount_ = 0;
  TDataDirectory* directory_ = nullptr;
  TTesselSession* session_ = nullptr;
  std::string sessionName_;
  std::string databaseName_;
  std::string directoryPath_;
};

// Ends a database's transaction for a scope: rolled back at the end (errors
// ignored) unless Commit succeeded. Starting it starts the transaction.
class TDatabaseTransaction {
 public:
  explicit TDatabaseTransaction(TTesselDatabase& Database) : database_(Database) {
    Database.StartTransaction();
  }
  ~TDatabaseTransaction();
  TDatabaseTransaction(const TDatabaseTransaction&) = delete;
  TDatabaseTransaction& operator=(const TDatabaseTransaction&) = delete;

  // When it fails, the transaction stays for the rollback at the end.
  void Commit();

 private:
  TTesselDatabase& database_;
  bool ended_ = false;
};

// The flags with which a dataset holds its database.
enum class TDBFlag : std::uint8_t {
  CursorOpen = 0,
  Prepared = 1,        // a query's statement
  TableOperation = 3,  // create, delete, empty, existence test on a temporary cursor
  FieldDefs = 4,       // field definitions read while closed
  IndexDefs = 5,       // index definitions or index changes
};

// The database side of a TTesselDBDataSet: its database and session names
// and the database it holds while any flag is set.
class TDataSetDatabaseLink {
 public:
  // Disconnect closes the dataset (its Disconnect), which clears its flags.
  TDataSetDatabaseLink(TTesselDBDataSet* DataSet, TComponent* DataSetOwner,
                       std::function<void()> Disconnect);
  // Lets go of the database.
  ~TDataSetDatabaseLink();
  TDataSetDatabaseLink(const TDataSetDatabaseLink&) = delete;
  TDataSetDatabaseLink& operator=(const TDataSetDatabaseLink&) = delete;

  TTesselDBDataSet* DataSet() const { return dataSet_; }
  // Null while no flag is set.
  TTesselDatabase* Database() const { return database_; }
  bool HasFlag(TDBFlag Flag) const { return (flags_ & Bit(Flag)) != 0; }
  // The first flag set takes the database; the last one cleared lets it go.
  void SetDBFlag(TDBFlag Flag, bool Value);
  void ClearFlags();

  std::string DatabaseName;
  std::string SessionName;

 private:
  friend class TTesselDatabase;
  static std::uint16_t Bit(TDBFlag Flag) { return std::uint16_t(1u << unsigned(Flag)); }

  TTesselDBDataSet* dataSet_;
  TComponent* owner_;
  std::function<void()> disconnect_;
  std::uint16_t flags_ = 0;
  TTesselDatabase* database_ = nullptr;
};

}  // namespace norvik
