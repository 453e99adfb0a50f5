#pragma once

// Counts the beeps and keeps the wave files played while it lives.

#include <string>
#include <vector>

#include "common/forms/system_helpers.h"

namespace norvik::test {

class RecordingSound : public TSoundOutput {
 public:
  RecordingSound() : scope_(*this) {}
  void Beep() override { ++beeps; }
  void PlayWave(const std::string& FileName, TSoundMode Mode) override {
    waves.push_back(FileName);
    modes.push_back(Mode);
  }
  int beeps = 0;
  std::vector<std::string> waves;
  std::vector<TSoundMode> modes;

 private:
  TSoundOutputScope scope_;
};

}  // namespace norvik::test
