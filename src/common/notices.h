#pragma once

// The few message boxes that the Qt-free helpers show (a number that does not
// read, "Invalid Date.", a date mask that is not understood). The helpers hand
// the text to the installed sink; the program installs one that shows message
// boxes, tests one that records the texts. Without a sink the text goes to
// standard error.

#include <cstdint>
#include <functional>
#include <string>

namespace norvik {

enum class TNoticeKind : std::uint8_t {
  Warning,  // a warning box with an OK button
  Message,  // a plain message box
};

using TNoticeSink = std::function<void(TNoticeKind Kind, const std::string& Text)>;

void ShowNotice(TNoticeKind Kind, const std::string& Text);

// Installs a sink for its lifetime and puts the previous one back afterwards.
class TNoticeSinkScope {
 public:
  explicit TNoticeSinkScope(TNoticeSink sink);
  ~TNoticeSinkScope();
  TNoticeSinkScope(const TNoticeSinkScope&) = delete;
  TNoticeSinkScope& operator=(const TNoticeSinkScope&) = delete;

 private:
  TNoticeSink previous_;
};

}  // namespace norvik
