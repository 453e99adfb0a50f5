#pragma once

// TTesselDBDataSet: the dataset bound to a database. It finds its database by
// DatabaseName and SessionName when it opens (or when a table operation on a
// closed dataset needs one) and lets go of it when it closes: a declared
// database of that name, or a temporary one the session makes for it (a name
// that is a directory path opens that folder). A dataset given a directory
// directly (SetDataDirectory) works on that directory and takes no database.

#include <functional>
#include <string>
#include <string_view>

#include "engine/query/dataset/database.h"
#include "engine/query/dataset/session.h"
#include "engine/query/dataset/tessel_dataset.h"

namespace norvik {

// The name of the database that in-memory tables live in.
inline constexpr std::string_view kInMemoryDatabaseName = "Memory";

class TTesselDBDataSet : public TTesselDataSet, public TSessionNameHolder {
 public:
  // Takes the name of an automatically named session on the same owner.
  explicit TTesselDBDataSet(TComponent* AOwner);
  ~TTesselDBDataSet() override;

  // --- Published ---
  const std::string& DatabaseName() const { return link_.DatabaseName; }
  // An in-memory dataset keeps "Memory"; otherwise the dataset must be closed
  // and must not hold a database.
  void SetDatabaseName(std::string_view Value);
  const std::string& SessionName() const { return link_.SessionName; }
  // The dataset must be closed.
  void SetSessionName(std::string_view Value);

  // --- Public ---
  // The database held while any flag is set; null otherwise.
  TTesselDatabase* Database() const { return link_.Database(); }
  // The session the dataset works through: its database's, else the one
  // SessionName names (an unknown name raises).
  TTesselSession& DBSession() const;
  bool HasDBFlag(TDBFlag Flag) const { return link_.HasFlag(Flag); }
  // The first flag set takes the database, the last one cleared lets it go.
  virtual void SetDBFlag(TDBFlag Flag, bool Value);
  // What a closing database asks of its datasets: here Close.
  virtual void Disconnect() { Close(); }

  // --- TSessionNameHolder ---
  const std::string& SessionNameOf() const override { return link_.SessionName; }
  void TakeSessionName(std::string_view Name) override { link_.SessionName = std::string(Name); }

 protected:
  // Holds a flag for a scope; a flag that was already set stays set.
  class TDBFlagHold {
   public:
    TDBFlagHold(TTesselDBDataSet& DataSet, TDBFlag Flag);
    ~TDBFlagHold();
    TDBFlagHold(const TDBFlagHold&) = delete;
    TDBFlagHold& operator=(const TDBFlagHold&) = delete;

   private:
    TTesselDBDataSet& dataSet_;
    TDBFlag flag_;
    bool taken_;
  };

  // Whether the dataset lives in memory (its DatabaseName stays "Memory").
  virtual bool IsInMemory() const { return false; }
  // A directory given directly, else the held database's directory.
  TDataDirectory* GetDirectory() override;
  std::function<bool(bool)> PasswordHandler() override;
  void OpenCursor(bool infoQuery) override;
  void CloseCursor() override;

 private:
  // Datasets given a directory directly take no database.
  bool UsesDatabase() { return TTesselDataSet::GetDirectory() == nullptr; }

  TDataSetDatabaseLink link_;
};

}  // namespace norvik
