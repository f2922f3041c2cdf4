#pragma once

#include "core/layer_state.h"

namespace w32layer::core {

// By name (case-insensitive) or atom; nullptr when none is registered.
std::shared_ptr<WindowClass> LookUpClass(LPCWSTR name);

}  // namespace w32layer::core
