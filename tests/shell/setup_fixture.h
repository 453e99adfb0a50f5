#pragma once

// Another workstation drawing document numbers, for the setup dialog's tests.

#include <exception>
#include <string>

#include "common/counters.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "support/forked_process.h"

namespace norvik::test {

// Run in a forked process: waits for "go", draws Count numbers of Key from
// the ID folder, releases the last one and sends it back (or the error).
inline void DrawAndRelease(StepChannel& Channel, const std::string& Folder, const std::string& Key,
                           int Count) {
  TDataSession session;
  session.LockRetryCount = 1;
  session.LockWaitTime = 1;
  TDataDirectory* directory = session.OpenDirectory("ID", Folder);
  std::string report;
  {
    TCTable table(nullptr);
    table.SetDataDirectory(directory);
    table.SetTableName("ID.DB");
    if (Channel.Receive() != "go") return;
    try {
      std::string last;
      for (int i = 0; i < Count; ++i) last = ufGetNextNo(table, Key);
      ufSalvageLastNo("SET", table, Key, last);
      report = last;
    } catch (const std::exception& error) {
      report = std::string("error: ") + error.what();
    }
  }
  session.CloseDirectory(directory);
  Channel.Send(report);
}

}  // namespace norvik::test
