#include "app/prompts.h"

namespace app {

Prompts::~Prompts() = default;

}  // namespace app
