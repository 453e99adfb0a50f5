// Switches a `perf record --control` started with its events disabled on
// and off around the part of a benchmark to be profiled.
// NORVIK_BENCH_PERF_CONTROL and NORVIK_BENCH_PERF_ACK name its control and
// acknowledgement FIFOs; without them the switch does nothing.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace norvik::bench {

// The profiler's switch, when a perf record is listening (else nothing).
class TPerfSwitch {
 public:
  TPerfSwitch() {
    const char* control = std::getenv("NORVIK_BENCH_PERF_CONTROL");
    const char* ack = std::getenv("NORVIK_BENCH_PERF_ACK");
    if (control == nullptr || ack == nullptr) return;
    control_ = ::open(control, O_WRONLY);
    ack_ = ::open(ack, O_RDONLY);
  }
  ~TPerfSwitch() {
    if (control_ >= 0) ::close(control_);
    if (ack_ >= 0) ::close(ack_);
  }
  TPerfSwitch(const TPerfSwitch&) = delete;
  TPerfSwitch& operator=(const TPerfSwitch&) = delete;
  bool Active() const { return control_ >= 0 && ack_ >= 0; }
  void Enable() { Send("enable\n"); }
  void Disable() { Send("disable\n"); }

 private:
  void Send(const std::string& Command) {
    if (!Active()) return;
    if (::write(control_, Command.data(), Command.size()) < 0) return;
    char reply[16];
    if (::read(ack_, reply, sizeof reply) < 0) return;
  }
  int control_ = -1;
  int ack_ = -1;
};

}  // namespace norvik::bench
