#pragma once

// A child process for multi-process tests, driven step by step over pipes.
//
// The child runs Body with a channel to the parent; both sides exchange short
// text lines, so a test can say "lock now", wait for "locked", try its own
// operation, then say "release". No sleeps are needed: each side blocks on
// the other's next line. GoogleTest assertions do not work in the child; the
// child reports what it saw as lines and the parent asserts on them.

#include <functional>
#include <string>

namespace norvik::test {

class StepChannel {
 public:
  StepChannel(int ReadFd, int WriteFd) : readFd_(ReadFd), writeFd_(WriteFd) {}
  void Send(const std::string& Line);
  // The next line from the other side; "" when the other side has gone.
  std::string Receive();

 private:
  int readFd_;
  int writeFd_;
};

class ForkedProcess {
 public:
  // Forks; the child runs Body and exits (status 0, or 1 when Body threw).
  explicit ForkedProcess(std::function<void(StepChannel&)> Body);
  ~ForkedProcess();
  ForkedProcess(const ForkedProcess&) = delete;
  ForkedProcess& operator=(const ForkedProcess&) = delete;

  void Send(const std::string& Line) { channel_.Send(Line); }
  std::string Receive() { return channel_.Receive(); }
  // Sends Line and returns the child's answer.
  std::string Ask(const std::string& Line);
  // Waits for the child; its exit status (-1 when it did not exit normally).
  int Wait();

 private:
  int pid_ = -1;
  int readFd_ = -1;
  int writeFd_ = -1;
  StepChannel channel_{-1, -1};
  int exitStatus_ = -1;
};

}  // namespace norvik::test
