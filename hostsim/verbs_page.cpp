// Verbs for the plugin's settings page.

#include "script.h"

namespace corvex::sim {

std::span<const Verb> pageVerbs() { return {}; }

} // namespace corvex::sim
