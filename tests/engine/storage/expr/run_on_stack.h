#pragma once

// Runs a piece of a test on a thread with a small stack, so that the test
// shows that an operation does not need stack in proportion to its input
// (a long list or chain walked by recursion overflows there at once).

#include <gtest/gtest.h>
#include <pthread.h>

#include <exception>
#include <functional>
#include <string>

namespace norvik::expr_test {

// Runs Action on a thread whose stack is StackBytes, so that a test can show
// how much room an operation leaves on a normal stack.
inline void RunOnStack(std::size_t StackBytes, const std::function<void()>& Action) {
  struct TJob {
    const std::function<void()>* Action;
    std::string Failure;
  } Job{&Action, {}};
  pthread_attr_t Attributes;
  ASSERT_EQ(pthread_attr_init(&Attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&Attributes, StackBytes), 0);
  pthread_t Thread;
  const auto Body = [](void* Argument) -> void* {
    auto* Running = static_cast<TJob*>(Argument);
    try {
      (*Running->Action)();
    } catch (const std::exception& Error) {
      Running->Failure = Error.what();
    } catch (...) {
      Running->Failure = "unknown exception";
    }
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&Thread, &Attributes, Body, &Job), 0);
  pthread_join(Thread, nullptr);
  pthread_attr_destroy(&Attributes);
  EXPECT_EQ(Job.Failure, "");
}

}  // namespace norvik::expr_test
