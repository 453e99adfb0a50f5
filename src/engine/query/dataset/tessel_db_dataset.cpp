/*
 * Binds a dataset to its database through link_, which keeps the two names and the database held.
 * Setting a flag with SetDBFlag is what takes the database, so OpenCursor sets CursorOpen before
 * it does anything else and CloseCursor clears it last. TDBFlagHold does the same for the length
 * of a scope. The session, directory and password lookups read the held database and have their
 * own answer when there is none.
 */
#include "engine/query/dataset/tessel_db_dataset.h"

#include "platform/data/database_error.h"

namespace norvik {

TTesselDBDataSet::TTesselDBDataSet(TComponent* AOwner)
    : TTesselDataSet(AOwner), link_(this, AOwner, [this] { Disconnect(); }) {
  if (TTesselSession* session = AutoNamedSessionOf(AOwner)) {
    link_.SessionName = session->SessionName();
  }
}

TTesselDBDataSet::~TTesselDBDataSet() = default;

void TTesselDBDataSet::SetDatabaseName(std::string_view Value) {
  if (IsInMemory()) {
    link_.DatabaseName = std::string(kInMemoryDatabaseName);
    return;
  }
  // While loading, the name is stored without the checks and the change event below.
  if (ComponentState().Contains(csLoading)) {
    link_.DatabaseName = std::string(Value);
    return;
  }
  // An equal name returns before CheckInactive, so repeating the current name is accepted on an
  // open dataset.
  if (Value == link_.DatabaseName) return;
  CheckInactive();
  // A closed dataset can still hold a database through another flag.
  if (link_.Database() != nullptr) DatabaseError(SDatabaseOpen, this);
  link_.DatabaseName = std::string(Value);
  DataEvent(dePropertyChange, 0);
}

void TTesselDBDataSet::SetSessionName(std::string_view Value) {
  if (ComponentState().Contains(csLoading)) {
    link_.SessionName = std::string(Value);
    return;
  }
  CheckInactive();
  link_.SessionName = std::string(Value);
  DataEvent(dePropertyChange, 0);
}

TTesselSession& TTesselDBDataSet::DBSession() const {
  if (link_.Database() != nullptr && link_.Database()->Session() != nullptr) {
    return *link_.Database()->Session();
  }
  return Sessions().GetSession(link_.SessionName);
}

void TTesselDBDataSet::SetDBFlag(TDBFlag Flag, bool Value) {
  // Only setting is skipped; clearing still reaches link_, so a flag set before a directory was
  // given can be dropped.
  if (Value && !UsesDatabase()) return;
  link_.SetDBFlag(Flag, Value);
}

TDataDirectory* TTesselDBDataSet::GetDirectory() {
  if (TDataDirectory* given = TTesselDataSet::GetDirectory()) return given;
  return link_.Database() != nullptr ? link_.Database()->DirectoryHandle() : nullptr;
}

std::function<bool(bool)> TTesselDBDataSet::PasswordHandler() {
  if (link_.Database() == nullptr || link_.Database()->Session() == nullptr) return {};
  return link_.Database()->Session()->PasswordHandler();
}

void TTesselDBDataSet::OpenCursor(bool infoQuery) {
  SetDBFlag(TDBFlag::CursorOpen, true);
  if (link_.Database() == nullptr || link_.Database()->Session() == nullptr) {
    TTesselDataSet::OpenCursor(infoQuery);
    return;
  }
  // The lock needs the session of the database that the flag has just taken, and it spans the
  // whole base open.
  TSessionLock lock(*link_.Database()->Session());
  TTesselDataSet::OpenCursor(infoQuery);
}

void TTesselDBDataSet::CloseCursor() {
  // The cursor closes while the database is still held; clearing the flag first could let it go
  // too early.
  TTesselDataSet::CloseCursor();
  SetDBFlag(TDBFlag::CursorOpen, false);
}

TTesselDBDataSet::TDBFlagHold::TDBFlagHold(TTesselDBDataSet& DataSet, TDBFlag Flag)
    : dataSet_(DataSet), flag_(Flag), taken_(!DataSet.HasDBFlag(Flag)) {
  if (taken_) DataSet.SetDBFlag(Flag, true);
}

TTesselDBDataSet::TDBFlagHold::~TDBFlagHold() {
  // With nested holds of one flag, only the outermost found it unset, so only that one clears it.
  if (!taken_) return;
  try {
    dataSet_.SetDBFlag(flag_, false);
  } catch (...) {
    // Letting go of the database must not hide the work's own outcome.
  }
}

}  // namespace norvik
