/*
 * Hands each notice to one process-wide sink, or to standard error when none is installed. Scopes
 * exchange that sink and must end in reverse order of creation.
 */
#include "common/notices.h"

#include <cstdio>
#include <utility>

namespace norvik {

namespace {

TNoticeSink& Sink() {
  static TNoticeSink sink;
  return sink;
}

}  // namespace

void ShowNotice(TNoticeKind Kind, const std::string& Text) {
  if (Sink()) {
    Sink()(Kind, Text);
    return;
  }
  std::fprintf(stderr, "%s\n", Text.c_str());
}

TNoticeSinkScope::TNoticeSinkScope(TNoticeSink sink) : previous_(std::move(Sink())) {
  Sink() = std::move(sink);
}

TNoticeSinkScope::~TNoticeSinkScope() { Sink() = std::move(previous_); }

}  // namespace norvik
