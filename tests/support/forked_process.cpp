/*
 * Forks a child joined to its parent by two pipes, one for each direction, and passes text lines
 * over them, each ended by a newline. Each side closes the ends it does not use, so a blocked
 * reader gets end of file once the other side has gone.
 */
#include "support/forked_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace norvik::test {

void StepChannel::Send(const std::string& Line) {
  const std::string text = Line + "\n";
  std::size_t done = 0;
  // A write may take only part of the text or be interrupted by a signal, so the loop goes on from
  // done.
  while (done < text.size()) {
    const ssize_t n = ::write(writeFd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::string StepChannel::Receive() {
  std::string line;
  char c = 0;
  for (;;) {
    // One byte per read, so that nothing after the newline is taken from the next call.
    const ssize_t n = ::read(readFd_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') return line;
    line += c;
  }
}

ForkedProcess::ForkedProcess(std::function<void(StepChannel&)> Body) {
  int toChild[2];
  int toParent[2];
  if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::close(toChild[1]);
    ::close(toParent[0]);
    StepChannel channel(toChild[0], toParent[1]);
    int status = 0;
    try {
      Body(channel);
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  ::close(toChild[0]);
  ::close(toParent[1]);
  channel_ = StepChannel(toParent[0], toChild[1]);
  readFd_ = toParent[0];
  writeFd_ = toChild[1];
}

ForkedProcess::~ForkedProcess() {
  Wait();
}

std::string ForkedProcess::Ask(const std::string& Line) {
  Send(Line);
  return Receive();
}

int ForkedProcess::Wait() {
  if (pid_ <= 0) return exitStatus_;
  // Closing this end first gives a child blocked in Receive an empty line; waiting before that
  // could block both sides.
  if (writeFd_ >= 0) ::close(writeFd_);
  writeFd_ = -1;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  if (readFd_ >= 0) ::close(readFd_);
  readFd_ = -1;
  pid_ = -1;
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exitStatus_;
}

}  // namespace norvik::test
