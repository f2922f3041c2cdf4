// Until the SDL2 backend names the encoder where it lives.
#pragma once

#include "shared/text_encoding.h"

namespace w32layer::core {
using w32layer::ToUtf8;
}  // namespace w32layer::core
