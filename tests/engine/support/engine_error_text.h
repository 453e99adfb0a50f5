#pragma once

// The engine error an action raises, as the tests compare it.

#include <functional>
#include <string>

namespace norvik::test {

// Runs Action and returns "<code>: <engine error text>", or "no error".
std::string EngineErrorText(const std::function<void()>& Action);

}  // namespace norvik::test
